#pragma once
// Temporary folders for tests: every test run gets a fresh KIRAVO_HOME (set by the shared
// main), and a test that needs a folder of its own makes a TempDir.

#include <string>

class TempDir {
public:
    // A new empty folder under the run's temporary root; removed with everything in it when
    // the object goes away.
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return mPath; }
    std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// The root folder of this test run (also KIRAVO_HOME unless the environment set one).
const std::string& TestRunRoot();

// Writes a whole file; returns false on any failure.
bool WriteTestFile(const std::string& path, const std::string& contents);
// Reads a whole file; empty when it cannot be read.
std::string ReadTestFile(const std::string& path);
