// The main of every test binary: gives the run a private KIRAVO_HOME so no test ever reads
// or writes the user's settings, and removes it afterwards.

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const std::string& root = TestRunRoot();
    std::filesystem::create_directories(root + "/home");
    setenv("KIRAVO_HOME", (root + "/home").c_str(), 1);
    setenv("KIRAVO_DISPLAY", "offscreen", 0);
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}
