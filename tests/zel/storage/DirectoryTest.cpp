/*
 * Checks how ZDirectory opens folders, lists and counts their entries, finds names, and creates
 * files and folders, all inside the fixture's temporary folder. A listing is a position kept in
 * the directory object: it moves forward with each entry or ref read, stays at its end with
 * Z_ENTRY_NOT_FOUND, and starts over after Rewind. The creation tests also hold the library to
 * private folders, mode 0700 whatever the caller asks for.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/zel/storage/StorageTestSupport.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZPath.h"

namespace {

class ZDirectoryTest : public StorageTest {
protected:
    // Reads on from the current position and leaves the listing at its end, so a caller that wants
    // all names again must rewind first. The set makes the result independent of the order in
    // which the file system returns entries.
    std::set<std::string> ListNames(ZDirectory& dir)
    {
        std::set<std::string> names;
        ZEntry entry;
        while (dir.GetNextEntry(&entry) == Z_OK) {
            char name[Z_FILE_NAME_LENGTH];
            entry.GetName(name);
            names.insert(name);
        }
        return names;
    }
};

TEST_F(ZDirectoryTest, ListsEntriesWithoutDots)
{
    MakeFile("a");
    MakeFile("b");
    ASSERT_EQ(mkdir(Path("c").c_str(), 0700), 0);
    ZDirectory dir(mDir.Path().c_str());
    ASSERT_EQ(dir.InitCheck(), Z_OK);
    // Two files and a folder; counting "." and ".." would give 5.
    EXPECT_EQ(dir.CountEntries(), 3);
    EXPECT_EQ(ListNames(dir), (std::set<std::string>{"a", "b", "c"}));
    ZEntry entry;
    EXPECT_EQ(dir.GetNextEntry(&entry), Z_ENTRY_NOT_FOUND);
    ASSERT_EQ(dir.Rewind(), Z_OK);
    EXPECT_EQ(ListNames(dir).size(), 3u);

    ASSERT_EQ(dir.Rewind(), Z_OK);
    std::set<std::string> refNames;
    entry_ref ref;
    while (dir.GetNextRef(&ref) == Z_OK) {
        refNames.insert(ref.name);
        // Turning each ref back into an entry shows that it carries a usable folder as well as the
        // name.
        EXPECT_TRUE(ZEntry(&ref).Exists()) << ref.name;
    }
    EXPECT_EQ(refNames.size(), 3u);
}

TEST_F(ZDirectoryTest, CountingLeavesTheListingAlone)
{
    MakeFile("a");
    MakeFile("b");
    ZDirectory dir(mDir.Path().c_str());
    ZEntry entry;
    ASSERT_EQ(dir.GetNextEntry(&entry), Z_OK);
    // One of the two entries is already read. The count still covers both, and exactly one is left
    // to read afterwards.
    EXPECT_EQ(dir.CountEntries(), 2);
    EXPECT_EQ(dir.GetNextEntry(&entry), Z_OK);
    EXPECT_EQ(dir.GetNextEntry(&entry), Z_ENTRY_NOT_FOUND);
}

TEST_F(ZDirectoryTest, OnlyFoldersOpen)
{
    MakeFile("file");
    EXPECT_EQ(ZDirectory(Path("file").c_str()).InitCheck(), Z_NOT_A_DIRECTORY);
    EXPECT_EQ(ZDirectory(Path("missing").c_str()).InitCheck(), Z_ENTRY_NOT_FOUND);
}

TEST_F(ZDirectoryTest, OpensByNodeOnceSeen)
{
    ZDirectory dir(mDir.Path().c_str());
    node_ref node;
    ASSERT_EQ(dir.GetNodeRef(&node), Z_OK);
    // A node_ref holds numbers and no path, so this works only because the library has already met
    // the folder through dir. The pair 1, 1 below was never met and is not found.
    ZDirectory again(&node);
    ASSERT_EQ(again.InitCheck(), Z_OK);
    ZPath path;
    ASSERT_EQ(again.GetPath(&path), Z_OK);
    EXPECT_STREQ(path.Path(), mDir.Path().c_str());
    node_ref never(1, 1);
    EXPECT_EQ(ZDirectory(&never).InitCheck(), Z_ENTRY_NOT_FOUND);
}

TEST_F(ZDirectoryTest, EqualWhenOpenOnTheSameFolder)
{
    ASSERT_EQ(mkdir(Path("real").c_str(), 0700), 0);
    ASSERT_EQ(symlink("real", Path("link").c_str()), 0);
    ZDirectory real(Path("real").c_str());
    // Opening through the link reaches the folder behind it, so equality is about the folder and
    // not the path used.
    EXPECT_TRUE(real == ZDirectory(Path("link").c_str()));
    EXPECT_TRUE(real != ZDirectory(mDir.Path().c_str()));
    // Unset directories stand for no folder and do not even equal each other.
    EXPECT_TRUE(ZDirectory() != ZDirectory());
}

TEST_F(ZDirectoryTest, FindsAndContainsEntries)
{
    MakeFile("a");
    ZDirectory dir(mDir.Path().c_str());
    EXPECT_TRUE(dir.Contains("a"));
    // A full path is accepted as well as a name relative to the folder.
    EXPECT_TRUE(dir.Contains(Path("a").c_str()));
    EXPECT_FALSE(dir.Contains("b"));
    ZEntry entry;
    EXPECT_EQ(dir.FindEntry("a", &entry), Z_OK);
    EXPECT_EQ(entry, ZEntry(Path("a").c_str()));
    EXPECT_EQ(dir.FindEntry("b", &entry), Z_ENTRY_NOT_FOUND);
}

TEST_F(ZDirectoryTest, CreatesFilesAndFolders)
{
    ZDirectory dir(mDir.Path().c_str());
    ZFile file;
    ASSERT_EQ(dir.CreateFile("new", &file), Z_OK);
    EXPECT_EQ(file.Write("x", 1), 1);
    EXPECT_EQ(dir.CreateFile("new", &file, ZCreateMode::FailIfExists), Z_FILE_EXISTS);
    // Without FailIfExists an existing file is opened and emptied: the "x" written above is gone.
    ASSERT_EQ(dir.CreateFile("new", &file), Z_OK);
    EXPECT_EQ(ReadTestFile(Path("new")), "");

    ZDirectory sub;
    ASSERT_EQ(dir.CreateDirectory("sub", &sub), Z_OK);
    EXPECT_EQ(sub.InitCheck(), Z_OK);
    // The name is already taken, so this fails, unlike create_directory, which accepts an existing
    // folder.
    EXPECT_EQ(dir.CreateDirectory("sub", nullptr), Z_FILE_EXISTS);
    struct stat st;
    ASSERT_EQ(stat(Path("sub").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(ZDirectoryTest, CreateDirectoryMakesPrivateFoldersAllTheWay)
{
    // Whatever mode is asked (a mode without search permission included), folders are 0700.
    for (mode_t asked : {mode_t(0777), mode_t(0666), mode_t(0755)}) {
        // The mode in the name gives each round its own tree, so the folders are always newly
        // made: 0777 is 511 in decimal and gives "m511/x/y".
        std::string path = Path("m" + std::to_string(asked) + "/x/y");
        ASSERT_EQ(create_directory(path.c_str(), asked), Z_OK);
        // Cutting the two characters "/y" gives the parent folder, so one made on the way is
        // checked as well as the last.
        for (std::string part : {path, path.substr(0, path.size() - 2)}) {
            struct stat st;
            ASSERT_EQ(stat(part.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0700u) << part;
        }
        EXPECT_EQ(create_directory(path.c_str(), asked), Z_OK);
    }
    MakeFile("plain");
    // A plain file is refused both as the last part of the path and in the middle of it.
    EXPECT_EQ(create_directory(Path("plain").c_str(), 0700), Z_NOT_A_DIRECTORY);
    EXPECT_EQ(create_directory(Path("plain/below").c_str(), 0700), Z_NOT_A_DIRECTORY);
}

}  // namespace
