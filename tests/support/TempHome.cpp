/*
 * Gives a test run one unique root folder, made on the first call of TestRunRoot(), and numbered
 * folders below it for single tests. Each TempDir takes the next number, so dir0 is followed by
 * dir1, and deletes its folder when it goes away.
 */
#include "tests/support/TempHome.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string MakeRoot()
{
    // mkdtemp() writes the unique name over the six X characters, so it needs a writable string of
    // our own.
    std::string pattern = (fs::temp_directory_path() / "kiravo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        abort();
    return pattern;
}

// Atomic, so that folders made from several threads still get different numbers.
std::atomic<int> sNextTempDir{0};

}  // namespace

const std::string& TestRunRoot()
{
    static const std::string root = MakeRoot();
    return root;
}

TempDir::TempDir()
{
    mPath = TestRunRoot() + "/dir" + std::to_string(sNextTempDir.fetch_add(1));
    fs::create_directories(mPath);
}

TempDir::~TempDir()
{
    // Passing an error code keeps remove_all() from reporting a failed removal by an exception,
    // which must not leave a destructor.
    std::error_code ignored;
    fs::remove_all(mPath, ignored);
}

bool WriteTestFile(const std::string& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    return bool(out.flush());
}

std::string ReadTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}
