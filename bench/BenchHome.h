#pragma once
// A private KIRAVO_HOME for a benchmark program, so that settings and the attribute store's
// records land in a folder of their own, removed when the program ends.

#include <stdlib.h>

#include <filesystem>
#include <string>

// The folder, or an empty path when none could be made. Never destroyed, so that it is still
// there when the folder is removed at exit.
inline const std::string& BenchHome()
{
    static const std::string& home = *[] {
        char pattern[] = "/tmp/kiravo-bench-XXXXXX";
        auto* made = new std::string(mkdtemp(pattern) ? pattern : "");
        setenv("KIRAVO_HOME", made->c_str(), 1);
        atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(BenchHome(), ignored);
        });
        return made;
    }();
    return home;
}
