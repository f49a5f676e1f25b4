/*
 * Checks ZFileStore, which reads and writes a named file through a current position, against real
 * files in a temporary directory. Each test builds a store on a path, and several then look at the
 * file by another route, such as ReadTestFile, access or a ZNode, to confirm that the effect
 * reached the disk. Reads and writes work right after construction without a call to Open; after
 * Close, Open is needed before the file can be read again. Failures are negative, while a store
 * with no open file answers reads and writes with 0.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "foundation/ZFileStore.h"
#include "tests/support/TempHome.h"
#include "zel/storage/StorageDefs.h"
#include "zel/storage/ZNode.h"
#include "zel/support/TypeConstants.h"

namespace {

class ZFileStoreTest : public testing::Test {
protected:
    std::string MakeFile(const std::string& name, const std::string& contents)
    {
        std::string path = mDir.File(name);
        EXPECT_TRUE(WriteTestFile(path, contents));
        return path;
    }

    TempDir mDir;
};

TEST_F(ZFileStoreTest, ReadsWritesAndSeeksInTheFile)
{
    std::string path = MakeFile("data", "0123456789");
    ZFileStore store{ZEntry(path.c_str())};
    EXPECT_EQ(kStoreOpening, store.GetStatus());
    EXPECT_EQ(10, store.GetLength());

    char buffer[8] = {};
    EXPECT_EQ(4, store.Read(buffer, 4));
    EXPECT_STREQ("0123", buffer);
    EXPECT_EQ(4, store.GetPos());
    // Seek returns the new position here. Without this step the write would land at offset 4, just
    // after the bytes read, and overwrite "456" instead of extending the file.
    EXPECT_EQ(10, store.Seek(10));
    EXPECT_EQ(3, store.Write("abc", 3));
    EXPECT_EQ(13, store.GetLength());
    EXPECT_EQ("0123456789abc", ReadTestFile(path));
}

TEST_F(ZFileStoreTest, IsNeverMapped)
{
    std::string path = MakeFile("data", "0123456789");
    ZFileStore store{ZEntry(path.c_str())};
    EXPECT_EQ(nullptr, store.GetData(0, 4));
}

TEST_F(ZFileStoreTest, AClosedStoreReportsTheLengthItHadAtClose)
{
    std::string path = MakeFile("data", "0123456789");
    ZFileStore store{ZEntry(path.c_str())};
    EXPECT_EQ(0, store.Close());
    // The file now holds 25 bytes, but the closed store keeps answering 10, the length at Close,
    // until Open below picks up the new one.
    ASSERT_TRUE(WriteTestFile(path, "a longer text than before"));
    EXPECT_EQ(10, store.GetLength());

    char buffer[4];
    EXPECT_EQ(0, store.Read(buffer, 4)) << "no file is open";
    EXPECT_EQ(0, store.Open(ReadAll::No));
    EXPECT_EQ(25, store.GetLength());
}

TEST_F(ZFileStoreTest, NeverCreatesAMissingFile)
{
    std::string path = mDir.File("missing");
    ZFileStore store{ZEntry(path.c_str())};
    EXPECT_LT(store.Open(ReadAll::No), 0);
    // Writing without an open file gives 0, not an error, so the file's absence is checked
    // separately at the end.
    EXPECT_EQ(0, store.Write("abc", 3));
    EXPECT_EQ(0, store.GetLength());
    EXPECT_NE(0, access(path.c_str(), F_OK));
}

// A file the user may read but not write (a page in a shared folder) is still read.
TEST_F(ZFileStoreTest, AFileThatCannotBeWrittenIsRead)
{
    std::string path = MakeFile("read-only", "kept");
    ASSERT_EQ(0, chmod(path.c_str(), 0444));
    // A superuser passes this check despite mode 0444, and the test would then prove nothing about
    // unwritable files.
    if (access(path.c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user may write any file";
    ZFileStore store{ZEntry(path.c_str())};
    EXPECT_EQ(0, store.Open(ReadAll::No));
    char buffer[4];
    EXPECT_EQ(4, store.Read(buffer, 4));
    // The buffer has room for the 4 bytes and no terminator, so it must be compared by length.
    EXPECT_EQ(0, memcmp(buffer, "kept", 4));
}

TEST_F(ZFileStoreTest, ReportsAFailedWriteAsAFailure)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    // On Linux this device accepts being opened for writing but fails writes as if the disk were
    // full.
    ZFileStore store{ZEntry("/dev/full")};
    EXPECT_LT(store.Write("abc", 3), 0);
}

TEST_F(ZFileStoreTest, FlushRecordsTheStatusAndKeepsTheFileOpen)
{
    std::string path = MakeFile("data", "abc");
    ZFileStore store{ZEntry(path.c_str())};
    store.Flush(kStoreComplete);
    EXPECT_EQ(kStoreComplete, store.GetStatus());
    // Reading after Flush shows that recording a final status does not close the file.
    char buffer[4] = {};
    EXPECT_EQ(3, store.Read(buffer, 3));
}

TEST_F(ZFileStoreTest, DeleteRemovesTheFile)
{
    std::string path = MakeFile("data", "abc");
    ZFileStore store{ZEntry(path.c_str())};
    EXPECT_EQ(0, store.Delete());
    EXPECT_NE(0, access(path.c_str(), F_OK));
}

TEST_F(ZFileStoreTest, KeepsTypeAndSourceURLInTheFilesAttributes)
{
    std::string path = MakeFile("page", "<html>");
    ZFileStore store{ZEntry(path.c_str())};
    ASSERT_EQ(Z_OK, store.SetType("text/html"));
    char type[Z_MIME_TYPE_LENGTH] = {};
    ASSERT_EQ(Z_OK, store.GetType(type));
    EXPECT_STREQ("text/html", type);

    ASSERT_EQ(Z_OK, store.SetSourceURL("http://example.com/a"));
    // A separate node reads the attribute from the file itself, so a value merely remembered by
    // the store would not pass.
    ZNode node(path.c_str());
    char url[64] = {};
    attr_info info;
    ASSERT_EQ(Z_OK, node.GetAttrInfo("META:url", &info));
    EXPECT_EQ(Z_STRING_TYPE, info.type);
    // The URL has 20 characters, and the stored terminator makes 21.
    EXPECT_EQ(21, info.size) << "the URL with its NUL";
    EXPECT_EQ(21, node.ReadAttr("META:url", Z_STRING_TYPE, 0, url, sizeof(url)));
    EXPECT_STREQ("http://example.com/a", url);
}

TEST_F(ZFileStoreTest, NamesItsFileByAFileURL)
{
    std::string path = MakeFile("my page.html", "x");
    ZFileStore store{ZEntry(path.c_str())};
    ZString url;
    store.GetURL(url);
    // Just the two ends are checked because the temporary directory between them differs from run
    // to run. The space in the name must arrive as %20.
    EXPECT_TRUE(url.StartsWith("file://")) << url.String();
    EXPECT_TRUE(url.EndsWith("/my%20page.html")) << url.String();
}

}  // namespace
