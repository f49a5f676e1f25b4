// "Show Bookmarks" hands the folder to the file manager as one argument, never through a
// shell: a folder whose name reads as shell commands is passed whole and runs nothing.

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "app/FolderShow.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitUntil.h"

namespace {

TEST(FolderShow, TheFolderIsOneArgumentAndNoShellRunsIt)
{
    TempDir dir;
    std::string record = dir.File("record");
    std::string opener = dir.File("opener");
    // The stand-in file manager writes its argument count and each argument on a line.
    ASSERT_TRUE(WriteTestFile(opener, "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" +
                                          record + ".part'\nmv '" + record + ".part' '" + record + "'\n"));
    ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
    std::string folder = dir.File("Book marks; touch pwned $(touch pwned2)`touch pwned3`");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);

    char cwd[4096] = "";
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    status_t shown = ShowFolderInFileManager(folder.c_str(), opener.c_str());
    bool recorded = WaitUntil([&] { return !ReadTestFile(record).empty(); });
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(shown, Z_OK);
    ASSERT_TRUE(recorded) << "the file manager never started";
    EXPECT_EQ(ReadTestFile(record), "1\n" + folder + "\n");
    for (const char* name : {"pwned", "pwned2", "pwned3"})
        EXPECT_NE(access(dir.File(name).c_str(), F_OK), 0) << name << " was made: a shell ran the folder's name";

    EXPECT_EQ(ShowFolderInFileManager(folder.c_str(), dir.File("no such opener").c_str()), Z_ENTRY_NOT_FOUND);
    EXPECT_EQ(ShowFolderInFileManager("", opener.c_str()), Z_BAD_VALUE);
}

}  // namespace
