/*
 * Checks ZEntry as the name of a place in the file system, which may or may not hold something.
 * Entries are made from paths and refs, and converting between entry, ref and path has to lead
 * back to the same place. A successful rename or move acts on the disk, and after a rename the
 * same object stands for the new name. Links are taken as themselves unless traversal is asked
 * for. Files and folders are made in the fixture's temporary folder.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/zel/storage/StorageTestSupport.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZPath.h"

namespace {

class ZEntryTest : public StorageTest {};

TEST_F(ZEntryTest, NamesAnEntryWhetherOrNotItExists)
{
    ZEntry missing(Path("missing").c_str());
    // InitCheck says only that the entry names a place; whether something is there is for Exists
    // and GetStat to tell.
    EXPECT_EQ(missing.InitCheck(), Z_OK);
    EXPECT_FALSE(missing.Exists());
    struct stat st;
    EXPECT_EQ(missing.GetStat(&st), Z_ENTRY_NOT_FOUND);

    ZEntry file(MakeFile("present", "abc").c_str());
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(file.IsFile());
    EXPECT_FALSE(file.IsDirectory());
    off_t_z size = 0;
    EXPECT_EQ(file.GetSize(&size), Z_OK);
    EXPECT_EQ(size, 3);
    char name[Z_FILE_NAME_LENGTH];
    EXPECT_EQ(file.GetName(name), Z_OK);
    EXPECT_STREQ(name, "present");
}

TEST_F(ZEntryTest, AnUnsetEntryAnswersNoInit)
{
    ZEntry entry;
    entry_ref ref;
    EXPECT_EQ(entry.InitCheck(), Z_NO_INIT);
    EXPECT_EQ(entry.GetRef(&ref), Z_NO_INIT);
    EXPECT_EQ(entry.Remove(), Z_NO_INIT);
    EXPECT_FALSE(entry.Exists());
    // The cast picks the overload that takes a path. A null path is a bad argument, which is
    // reported differently from an entry that was never set.
    EXPECT_EQ(entry.SetTo(static_cast<const char*>(nullptr)), Z_BAD_VALUE);
}

TEST_F(ZEntryTest, RefsLeadBackToTheSameEntry)
{
    ZEntry file(MakeFile("doc.html").c_str());
    entry_ref ref;
    ASSERT_EQ(file.GetRef(&ref), Z_OK);
    EXPECT_STREQ(ref.name, "doc.html");
    struct stat folder;
    ASSERT_EQ(stat(mDir.Path().c_str(), &folder), 0);
    // A ref holds the device and node number of the parent folder plus the last name, not the
    // file's own node.
    EXPECT_EQ(ref.device, int64(folder.st_dev));
    EXPECT_EQ(ref.directory, int64(folder.st_ino));

    ZEntry back(&ref);
    ASSERT_EQ(back.InitCheck(), Z_OK);
    EXPECT_EQ(back, file);
    ZPath path(&ref);
    EXPECT_EQ(path, ZPath(Path("doc.html").c_str()));

    // The root has no parent folder or last name to build a ref from, yet its ref must still lead
    // back to "/".
    ZEntry root("/");
    ASSERT_EQ(root.GetRef(&ref), Z_OK);
    EXPECT_EQ(ZPath(&ref), ZPath("/"));
}

TEST_F(ZEntryTest, RefsToUnknownFoldersOrBadNamesAreRefused)
{
    entry_ref unknown(12345, 987654321, "x");
    EXPECT_EQ(ZEntry(&unknown).InitCheck(), Z_ENTRY_NOT_FOUND);
    ZEntry folder(mDir.Path().c_str());
    entry_ref ref;
    // The file need not exist for this. The ref gets a known folder, so in the loop only the name
    // can be at fault.
    ASSERT_EQ(ZEntry(Path("x").c_str()).GetRef(&ref), Z_OK);
    // A ref's name must be one plain entry inside its folder: ".." and "a/b" would lead out of it
    // or deeper, and an empty name stands for nothing.
    for (const char* bad : {"..", "a/b", ""}) {
        ref.set_name(bad);
        EXPECT_EQ(ZEntry(&ref).InitCheck(), Z_BAD_VALUE) << bad;
    }
}

TEST_F(ZEntryTest, ParentsAndPaths)
{
    // "a" is never created, so the parent has to come from the path and not from the file.
    ZEntry entry(Path("a").c_str());
    ZEntry parent;
    ASSERT_EQ(entry.GetParent(&parent), Z_OK);
    ZPath parentPath;
    ASSERT_EQ(parent.GetPath(&parentPath), Z_OK);
    EXPECT_STREQ(parentPath.Path(), mDir.Path().c_str());
    ZDirectory parentDir;
    ASSERT_EQ(entry.GetParent(&parentDir), Z_OK);
    EXPECT_EQ(parentDir.InitCheck(), Z_OK);
    EXPECT_EQ(ZEntry("/").GetParent(&parent), Z_ENTRY_NOT_FOUND);
}

TEST_F(ZEntryTest, RenameKeepsOrReplacesAsAsked)
{
    ZEntry entry(MakeFile("old", "mine").c_str());
    MakeFile("taken", "theirs");

    // Without ZClobber::Yes a taken name is refused, and both files keep their place and contents.
    EXPECT_EQ(entry.Rename("taken"), Z_FILE_EXISTS);
    EXPECT_EQ(ReadTestFile(Path("taken")), "theirs");
    EXPECT_TRUE(entry.Exists());

    ASSERT_EQ(entry.Rename("new"), Z_OK);
    EXPECT_FALSE(ZEntry(Path("old").c_str()).Exists());
    // The object now stands for the new name, which is why the next rename can go on from it.
    EXPECT_EQ(entry, ZEntry(Path("new").c_str()));

    ASSERT_EQ(entry.Rename("taken", ZClobber::Yes), Z_OK);
    EXPECT_EQ(ReadTestFile(Path("taken")), "mine");
}

TEST_F(ZEntryTest, MoveToAnotherFolder)
{
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0700), 0);
    ZDirectory sub(Path("sub").c_str());
    ZEntry entry(MakeFile("file", "x").c_str());
    ASSERT_EQ(entry.MoveTo(&sub), Z_OK);
    EXPECT_EQ(ReadTestFile(Path("sub/file")), "x");
    // The first file has left this folder, so its name is free here again but taken in sub, and
    // the plain move has to fail.
    ZEntry other(MakeFile("file", "y").c_str());
    EXPECT_EQ(other.MoveTo(&sub), Z_FILE_EXISTS);
    // The refused move left the file where it was, so the same entry can be moved under another
    // name.
    ASSERT_EQ(other.MoveTo(&sub, "renamed"), Z_OK);
    EXPECT_EQ(ReadTestFile(Path("sub/renamed")), "y");
}

TEST_F(ZEntryTest, RemoveFilesLinksAndEmptyFolders)
{
    ZEntry file(MakeFile("file").c_str());
    ASSERT_EQ(symlink("file", Path("link").c_str()), 0);
    ZEntry link(Path("link").c_str());
    EXPECT_TRUE(link.IsSymLink());
    // Removes the link itself; the file it points to stays, as the next check shows.
    ASSERT_EQ(link.Remove(), Z_OK);
    EXPECT_TRUE(file.Exists());
    ASSERT_EQ(file.Remove(), Z_OK);
    EXPECT_FALSE(file.Exists());
    EXPECT_EQ(file.Remove(), Z_ENTRY_NOT_FOUND);

    ASSERT_EQ(mkdir(Path("full").c_str(), 0700), 0);
    MakeFile("full/inside");
    ZEntry full(Path("full").c_str());
    // Removal does not empty a folder first, so the file inside has to go before the same call
    // succeeds.
    EXPECT_EQ(full.Remove(), Z_DIRECTORY_NOT_EMPTY);
    ASSERT_EQ(ZEntry(Path("full/inside").c_str()).Remove(), Z_OK);
    EXPECT_EQ(full.Remove(), Z_OK);
}

TEST_F(ZEntryTest, TraversingFollowsLinksToTheirTarget)
{
    MakeFile("target");
    ASSERT_EQ(symlink("target", Path("link").c_str()), 0);
    ZEntry plain(Path("link").c_str());
    // Traversal resolves the link when the entry is set, so this entry equals one made from the
    // target's own path.
    ZEntry followed(Path("link").c_str(), ZTraverse::Yes);
    EXPECT_TRUE(plain.IsSymLink());
    EXPECT_TRUE(followed.IsFile());
    EXPECT_EQ(followed, ZEntry(Path("target").c_str()));
}

TEST_F(ZEntryTest, ModificationTime)
{
    ZEntry entry(MakeFile("file").c_str());
    ASSERT_EQ(entry.SetModificationTime(1000000000), Z_OK);
    time_t mtime = 0;
    ASSERT_EQ(entry.GetModificationTime(&mtime), Z_OK);
    EXPECT_EQ(mtime, 1000000000);
}

}  // namespace
