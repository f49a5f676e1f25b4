/*
 * Checks files that are written in a staging folder and moved to their destination by a commit. A
 * test sets the destination, writes contents or attributes through the staged file and commits;
 * until then nothing may show in the destination folder. Dropping the object without a commit must
 * clean up after it. The staging folder has to be on the destination's file system, because a
 * rename cannot cross from one to another.
 */
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/zel/storage/StorageTestSupport.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZPath.h"
#include "zel/storage/ZStagedFile.h"

namespace {

class StagedFileTest : public StorageTest {
protected:
    std::string StagingFolder()
    {
        ZPath settings;
        find_directory(Z_USER_SETTINGS_DIRECTORY, &settings);
        return std::string(settings.Path()) + "/zel/staging";
    }
};

TEST_F(StagedFileTest, TheFileAppearsWholeOnlyWhenCommitted)
{
    std::string target = Path("index");
    ZStagedFile staged;
    ASSERT_EQ(staged.SetTo(target.c_str()), Z_OK);
    ASSERT_EQ(staged.WriteAll("complete contents", 17), Z_OK);
    EXPECT_FALSE(ZEntry(target.c_str()).Exists());
    // Not even a temporary name may appear beside the destination.
    EXPECT_EQ(ZDirectory(mDir.Path().c_str()).CountEntries(), 0);
    ASSERT_EQ(staged.Commit(ZClobber::No), Z_OK);
    EXPECT_EQ(ReadTestFile(target), "complete contents");
    EXPECT_EQ(ZDirectory(StagingFolder().c_str()).CountEntries(), 0);
}

TEST_F(StagedFileTest, StagesInAPrivateFolderOnTheSameFileSystem)
{
    ZStagedFile staged;
    ASSERT_EQ(staged.SetTo(Path("secret").c_str(), 0600), Z_OK);
    struct stat folder, file, destination;
    ASSERT_EQ(stat(StagingFolder().c_str(), &folder), 0);
    // The mask 07777 also covers the set-id and sticky bits, so the folder's mode must be exactly
    // 0700.
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    ASSERT_EQ(staged.File()->GetStat(&file), Z_OK);
    EXPECT_EQ(file.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(mDir.Path().c_str(), &destination), 0);
    EXPECT_EQ(file.st_dev, destination.st_dev);
    EXPECT_EQ(ZDirectory(StagingFolder().c_str()).CountEntries(), 1);
}

TEST_F(StagedFileTest, ReplacesOnlyWhenAllowed)
{
    std::string target = MakeFile("existing", "old");
    ZStagedFile staged;
    ASSERT_EQ(staged.SetTo(target.c_str()), Z_OK);
    ASSERT_EQ(staged.WriteAll("new", 3), Z_OK);
    // A refused commit keeps the staged contents, so the same object can commit again with
    // ZClobber::Yes. After that success it is spent, and a third commit gives Z_NO_INIT.
    EXPECT_EQ(staged.Commit(ZClobber::No), Z_FILE_EXISTS);
    EXPECT_EQ(ReadTestFile(target), "old");
    ASSERT_EQ(staged.Commit(ZClobber::Yes), Z_OK);
    EXPECT_EQ(ReadTestFile(target), "new");
    EXPECT_EQ(staged.Commit(ZClobber::Yes), Z_NO_INIT);
}

TEST_F(StagedFileTest, AnUncommittedFileLeavesNothing)
{
    {
        ZStagedFile staged;
        ASSERT_EQ(staged.SetTo(Path("never").c_str()), Z_OK);
        ASSERT_EQ(staged.WriteAll("x", 1), Z_OK);
        // The attribute may live in a record outside the staged file, so dropping the file has to
        // cope with that as well.
        ASSERT_EQ(staged.File()->WriteAttr("note", 'CSTR', 0, "n", 2), 2);
    }
    EXPECT_FALSE(ZEntry(Path("never").c_str()).Exists());
    EXPECT_EQ(ZDirectory(StagingFolder().c_str()).CountEntries(), 0);
}

TEST_F(StagedFileTest, AttributesWrittenWhileStagedArrive)
{
    for (AttrStoreMode mode : {AttrStoreMode::Automatic, AttrStoreMode::SidecarOnly}) {
        // Declared before the staged file and the node, so it is destroyed after them and they
        // work under one mode throughout.
        ScopedAttrStoreMode scoped(mode);
        // Two names, because ZClobber::No would refuse the second round if the first had already
        // made the file.
        std::string target = Path(mode == AttrStoreMode::Automatic ? "a" : "b");
        ZStagedFile staged;
        ASSERT_EQ(staged.SetTo(target.c_str()), Z_OK);
        ASSERT_EQ(staged.File()->WriteAttr("META:url", 'CSTR', 0, "u", 2), 2);
        ASSERT_EQ(staged.Commit(ZClobber::No), Z_OK);
        ZNode node(target.c_str());
        attr_info info;
        EXPECT_EQ(node.GetAttrInfo("META:url", &info), Z_OK);
    }
}

TEST_F(StagedFileTest, BadDestinations)
{
    ZStagedFile staged;
    EXPECT_EQ(staged.SetTo(Path("missing/file").c_str()), Z_ENTRY_NOT_FOUND);
    EXPECT_EQ(staged.SetTo(nullptr), Z_BAD_VALUE);
    // The root has no leaf that could name a new file.
    EXPECT_EQ(staged.SetTo("/"), Z_BAD_VALUE);
    EXPECT_EQ(staged.WriteAll("x", 1), Z_BAD_VALUE);
}

TEST_F(StagedFileTest, AnotherFileSystemGetsAStagingFolderOfItsOwn)
{
    struct statfs shm;
    struct stat here, there;
    // Needs a second file system that is present, writable and on another device than the test
    // folder; otherwise the test is skipped.
    if (statfs("/dev/shm", &shm) != 0 || access("/dev/shm", W_OK) != 0 || stat("/dev/shm", &there) != 0 ||
        stat(mDir.Path().c_str(), &here) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second writable file system";
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char pattern[] = "/dev/shm/zel-staged-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    std::string target = folder + "/file";
    {
        ZStagedFile staged;
        ASSERT_EQ(staged.SetTo(target.c_str()), Z_OK);
        struct stat file;
        ASSERT_EQ(staged.File()->GetStat(&file), Z_OK);
        EXPECT_EQ(file.st_dev, there.st_dev);
        // Here the staging folder lies inside the destination folder, since the one under the
        // settings is on another device.
        EXPECT_TRUE(ZEntry((folder + "/.zel-staging").c_str()).IsDirectory());
        ASSERT_EQ(staged.Commit(ZClobber::No), Z_OK);
    }
    EXPECT_TRUE(ZEntry(target.c_str()).Exists());
    // Cleaned up by hand, as the fixture's folder does not cover this one. The order matters:
    // rmdir removes empty folders only.
    unlink(target.c_str());
    rmdir((folder + "/.zel-staging").c_str());
    rmdir(folder.c_str());
}

}  // namespace
