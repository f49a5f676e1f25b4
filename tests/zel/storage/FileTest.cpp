/*
 * Exercises ZFile on real files in a test folder: what combinations of open flags do to a missing
 * or an existing file, and what reading, writing, seeking and resizing return. The tests build
 * paths with Path() and MakeFile(), act through a ZFile and often compare the bytes on disk with
 * ReadTestFile(), so that the object's own answers are checked from outside. Failures show up as
 * status codes from InitCheck() and the calls themselves, or as negative byte counts.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "tests/zel/storage/StorageTestSupport.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZFile.h"

namespace {

class ZFileTest : public StorageTest {};

struct OpenCase {
    const char* name;
    bool exists;
    uint32 mode;
    status_t status;
    const char* contentsAfter;  // null: the file does not exist afterwards
};

TEST_F(ZFileTest, OpenModes)
{
    const OpenCase cases[] = {
        {"read missing", false, Z_READ_ONLY, Z_ENTRY_NOT_FOUND, nullptr},
        {"read existing", true, Z_READ_ONLY, Z_OK, "old"},
        {"erase without write access keeps", true, Z_READ_ONLY | Z_ERASE_FILE, Z_OK, "old"},
        {"create missing", false, Z_WRITE_ONLY | Z_CREATE_FILE, Z_OK, ""},
        {"create keeps existing", true, Z_READ_WRITE | Z_CREATE_FILE, Z_OK, "old"},
        {"create and erase", true, Z_WRITE_ONLY | Z_CREATE_FILE | Z_ERASE_FILE, Z_OK, ""},
        {"fail if exists", true, Z_READ_WRITE | Z_CREATE_FILE | Z_FAIL_IF_EXISTS, Z_FILE_EXISTS, "old"},
        {"fail if exists, missing", false, Z_READ_WRITE | Z_CREATE_FILE | Z_FAIL_IF_EXISTS, Z_OK, ""},
        {"fail if exists without create", true, Z_READ_WRITE | Z_FAIL_IF_EXISTS, Z_OK, "old"},
    };
    int index = 0;
    for (const OpenCase& c : cases) {
        // Each case gets a fresh name, case0, case1 and so on, so that no case sees a file left by
        // an earlier one.
        std::string path = Path("case" + std::to_string(index++));
        // MakeFile() takes a name relative to the test folder, so the folder's path and the slash
        // are cut off: with a folder "/t/d" of 4 characters, substr(5) turns "/t/d/case1" into
        // "case1".
        if (c.exists)
            MakeFile(path.substr(mDir.Path().size() + 1), "old");
        ZFile file(path.c_str(), c.mode);
        EXPECT_EQ(file.InitCheck(), c.status) << c.name;
        // The ZFile is still open here, so creating and erasing must already have happened in its
        // constructor.
        if (c.contentsAfter)
            EXPECT_EQ(ReadTestFile(path), c.contentsAfter) << c.name;
        else
            EXPECT_FALSE(ZEntry(path.c_str()).Exists()) << c.name;
    }
}

TEST_F(ZFileTest, AccessFollowsTheMode)
{
    MakeFile("file", "abc");
    ZFile reader(Path("file").c_str(), Z_READ_ONLY);
    EXPECT_TRUE(reader.IsReadable());
    EXPECT_FALSE(reader.IsWritable());
    // Only the sign is checked: a refused transfer must be negative, since 0 would read as end of
    // file.
    EXPECT_LT(reader.Write("x", 1), 0);
    ZFile writer(Path("file").c_str(), Z_WRITE_ONLY);
    EXPECT_TRUE(writer.IsWritable());
    EXPECT_FALSE(writer.IsReadable());
    char buffer[4];
    EXPECT_LT(writer.Read(buffer, sizeof(buffer)), 0);
}

TEST_F(ZFileTest, ReadWriteSeekAndSize)
{
    ZFile file(Path("data").c_str(), Z_READ_WRITE | Z_CREATE_FILE);
    ASSERT_EQ(file.InitCheck(), Z_OK);
    EXPECT_EQ(file.Write("hello world", 11), 11);
    EXPECT_EQ(file.Position(), 11);
    EXPECT_EQ(file.Seek(6, SEEK_SET), 6);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 5), 5);
    EXPECT_STREQ(buffer, "world");
    // The seek to 6 and the 5 bytes read put the position at 11, the end, so the next read returns
    // 0 rather than an error.
    EXPECT_EQ(file.Read(buffer, 5), 0);
    // WriteAt() and ReadAt() work at the offset they are given and leave the file position alone,
    // which is why it is still 11 below.
    EXPECT_EQ(file.WriteAt(0, "J", 1), 1);
    EXPECT_EQ(file.ReadAt(0, buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "Jello");
    EXPECT_EQ(file.Position(), 11);
    // The end is at 11, so three back gives 8.
    EXPECT_EQ(file.Seek(-3, SEEK_END), 8);
    EXPECT_EQ(file.Seek(0, 42), Z_BAD_VALUE);
    EXPECT_EQ(file.Seek(-100, SEEK_SET), Z_BAD_VALUE);
    EXPECT_EQ(file.ReadAt(-1, buffer, 1), Z_BAD_VALUE);

    EXPECT_EQ(file.SetSize(4), Z_OK);
    off_t_z size = 0;
    EXPECT_EQ(file.GetSize(&size), Z_OK);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(ReadTestFile(Path("data")), "Jell");
}

TEST_F(ZFileTest, OpenAtEndAppends)
{
    MakeFile("log", "one\n");
    ZFile file(Path("log").c_str(), Z_WRITE_ONLY | Z_OPEN_AT_END);
    ASSERT_EQ(file.InitCheck(), Z_OK);
    // The position is moved to the start on purpose: the write must still land after "one\n" and
    // not over it.
    file.Seek(0, SEEK_SET);
    EXPECT_EQ(file.Write("two\n", 4), 4);
    EXPECT_EQ(ReadTestFile(Path("log")), "one\ntwo\n");
}

TEST_F(ZFileTest, FoldersAreNotFiles)
{
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
    ZFile file(Path("folder").c_str(), Z_READ_ONLY);
    EXPECT_EQ(file.InitCheck(), Z_IS_A_DIRECTORY);
    // The flags that create and erase must not change the answer for a folder.
    EXPECT_EQ(file.SetTo(Path("folder").c_str(), Z_READ_WRITE | Z_CREATE_FILE | Z_ERASE_FILE), Z_IS_A_DIRECTORY);
    char buffer[1];
    // Reading after a failed open returns the status of that open.
    EXPECT_EQ(file.Read(buffer, 1), Z_IS_A_DIRECTORY);
}

TEST_F(ZFileTest, OpensByRefEntryAndFolder)
{
    MakeFile("file", "payload");
    ZEntry entry(Path("file").c_str());
    entry_ref ref;
    ASSERT_EQ(entry.GetRef(&ref), Z_OK);
    ZDirectory dir(mDir.Path().c_str());
    ZFile byRef(&ref, Z_READ_ONLY);
    ZFile byEntry(&entry, Z_READ_ONLY);
    ZFile byFolder(&dir, "file", Z_READ_ONLY);
    for (ZFile* file : {&byRef, &byEntry, &byFolder}) {
        // Eight zeroed bytes hold the 7 letters of "payload" and leave the NUL that the string
        // comparison needs.
        char buffer[8] = {};
        ASSERT_EQ(file->InitCheck(), Z_OK);
        EXPECT_EQ(file->ReadAt(0, buffer, 7), 7);
        EXPECT_STREQ(buffer, "payload");
    }
}

TEST_F(ZFileTest, IsAPositionStream)
{
    ZFile file(Path("stream").c_str(), Z_READ_WRITE | Z_CREATE_FILE);
    ZPositionIO* stream = &file;
    EXPECT_EQ(stream->Write("abc", 3), 3);
    EXPECT_EQ(stream->Seek(1, SEEK_SET), 1);
    char buffer[2];
    EXPECT_EQ(stream->Read(buffer, 2), 2);
    EXPECT_EQ(memcmp(buffer, "bc", 2), 0);
}

TEST_F(ZFileTest, OpeningAFifoDoesNotWait)
{
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // A blocking open of a FIFO for reading waits for a writer, and there is none here, so such an
    // open would hang the test instead of failing it.
    ZFile file(Path("fifo").c_str(), Z_READ_ONLY);
    EXPECT_EQ(file.InitCheck(), Z_OK);
}

}  // namespace
