/*
 * Checks a BufferedStore laid over another store in its two modes: holding a small file wholly in
 * memory, or passing requests through to the file. A test calls Over to write a temporary file and
 * wrap it, opens the store, then uses Mapped to copy out a range for comparison. Open's result
 * tells the modes apart: the number of bytes loaded, 0 when nothing was loaded, or a negative
 * value on failure. The fixture owns the store, so the pointer from Over lasts until the next Over
 * call or the end of the test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "foundation/BucketStore.h"
#include "foundation/BufferedStore.h"
#include "foundation/ZFileStore.h"
#include "tests/support/TempHome.h"

namespace {

std::string Pattern(size_t size)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; i++)
        text[i] = char('a' + i % 26);
    return text;
}

class BufferedStoreTest : public testing::Test {
protected:
    // A buffered store over a file store of a new file holding `contents`.
    BufferedStore* Over(const std::string& contents)
    {
        mPath = mDir.File("data");
        EXPECT_TRUE(WriteTestFile(mPath, contents));
        mStore = std::make_unique<BufferedStore>(new ZFileStore(ZEntry(mPath.c_str())));
        return mStore.get();
    }

    // Copies the range into a string before releasing it, so the result outlives the mapping. A
    // refused range comes back as the text "<null>", which lets callers compare both outcomes with
    // a plain string check.
    std::string Mapped(long offset, long size)
    {
        const char* data = static_cast<const char*>(mStore->GetData(offset, size));
        std::string text = data ? std::string(data, size_t(size)) : "<null>";
        mStore->ReleaseData(const_cast<char*>(data), size);
        return text;
    }

    TempDir mDir;
    std::string mPath;
    std::unique_ptr<BufferedStore> mStore;
};

TEST_F(BufferedStoreTest, HoldsAFileOfUpTo32767BytesInMemory)
{
    // 32767 bytes is the largest size held in memory; the next test uses 32768 to pin the other
    // side of the limit.
    std::string contents = Pattern(32767);
    BufferedStore* store = Over(contents);
    EXPECT_EQ(32767, store->Open(ReadAll::Yes));
    EXPECT_EQ(nullptr, store->GetFile()) << "the source is let go";
    // With the source released and the name removed, the length and bytes checked below have to
    // come from memory.
    ASSERT_EQ(0, unlink(mPath.c_str()));
    EXPECT_EQ(32767, store->GetLength());
    EXPECT_EQ(kStoreComplete, store->GetStatus());
    EXPECT_EQ(contents, Mapped(0, 32767));
    EXPECT_EQ(contents.substr(1000, 10), Mapped(1000, 10));
}

TEST_F(BufferedStoreTest, PassesALongerFileThrough)
{
    std::string contents = Pattern(32768);
    BufferedStore* store = Over(contents);
    EXPECT_EQ(0, store->Open(ReadAll::Yes));
    EXPECT_NE(nullptr, store->GetFile());
    EXPECT_EQ(kStoreComplete, store->GetStatus());
    // 30000 + 2768 = 32768, so this range ends exactly at the last byte of the file.
    EXPECT_EQ(contents.substr(30000, 2768), Mapped(30000, 2768));
    EXPECT_EQ(contents.substr(5, 3), Mapped(5, 3));
}

// A cached copy's store is closed once the copy is complete; a revisit still reads it.
TEST_F(BufferedStoreTest, ALongerFileIsStillReadAfterItsStoreWasClosed)
{
    std::string contents = Pattern(40000);
    BufferedStore* store = Over(contents);
    ASSERT_EQ(0, store->Open(ReadAll::Yes));
    EXPECT_EQ(0, store->Close());
    EXPECT_EQ(40000, store->GetLength());
    EXPECT_EQ(contents, Mapped(0, 40000));
    EXPECT_EQ(contents.substr(39990, 10), Mapped(39990, 10));
}

TEST_F(BufferedStoreTest, PassesThroughWhenNotAskedToReadAll)
{
    BufferedStore* store = Over("small");
    EXPECT_EQ(0, store->Open(ReadAll::No));
    EXPECT_NE(nullptr, store->GetFile());
    EXPECT_EQ("mall", Mapped(1, 4));
}

TEST_F(BufferedStoreTest, SeekInMemoryStopsAtTheEnd)
{
    BufferedStore* store = Over("0123456789");
    ASSERT_EQ(10, store->Open(ReadAll::Yes));
    // In memory, Seek returns 0 rather than the new position, and the position is clamped to 0..10
    // here: 1000000 becomes 10 and -5 becomes 0.
    EXPECT_EQ(0, store->Seek(1000000));
    EXPECT_EQ(10, store->GetPos());
    EXPECT_EQ(0, store->Seek(-5));
    EXPECT_EQ(0, store->GetPos());
}

TEST_F(BufferedStoreTest, ReadsInMemoryFromThePositionAndIsNotWritten)
{
    BufferedStore* store = Over("0123456789");
    ASSERT_EQ(10, store->Open(ReadAll::Yes));
    char buffer[16] = {};
    ASSERT_EQ(0, store->Seek(6));
    // From position 6 of 10 just 4 bytes remain, although 16 were asked for. The zeroed buffer
    // terminates them for the string comparison.
    EXPECT_EQ(4, store->Read(buffer, sizeof(buffer)));
    EXPECT_STREQ("6789", buffer);
    EXPECT_EQ(0, store->Read(buffer, sizeof(buffer)));
    // A write is swallowed with result 0, not reported as an error, and the length stays 10.
    EXPECT_EQ(0, store->Write("xyz", 3));
    EXPECT_EQ(10, store->GetLength());
}

TEST_F(BufferedStoreTest, AnEmptyStoreMapsNothing)
{
    BufferedStore store(new BucketStore);
    EXPECT_EQ(0, store.Open(ReadAll::Yes));
    EXPECT_EQ(nullptr, store.GetData(0, 0));
    EXPECT_EQ(0, store.GetLength());
}

TEST_F(BufferedStoreTest, RefusesRangesOutsideTheStore)
{
    BufferedStore* store = Over(Pattern(40000));
    ASSERT_EQ(0, store->Open(ReadAll::Yes));
    // 39990 + 11 is one byte past the end of 40000. The whole range is refused instead of being
    // shortened; 10 bytes from the same offset are granted below.
    EXPECT_EQ("<null>", Mapped(39990, 11));
    EXPECT_EQ("<null>", Mapped(-1, 5));
    EXPECT_EQ(Pattern(40000).substr(39990, 10), Mapped(39990, 10));
}

TEST_F(BufferedStoreTest, AFileCutShortBeforeReadingIsAFailureNotGarbage)
{
    BufferedStore* store = Over(Pattern(100));
    // The file shrinks from 100 to 60 bytes after the store was built on it. Open has to fail, and
    // not even the 60 bytes that still exist may be handed out.
    ASSERT_TRUE(WriteTestFile(mPath, Pattern(60)));
    EXPECT_LT(store->Open(ReadAll::Yes), 0);
    EXPECT_EQ(kStoreFailed, store->GetStatus());
    EXPECT_EQ(0, store->GetLength());
    EXPECT_EQ("<null>", Mapped(0, 60));
}

TEST_F(BufferedStoreTest, ALongFileCutShortMapsOnlyWholeRanges)
{
    std::string contents = Pattern(40000);
    BufferedStore* store = Over(contents);
    // 35000 bytes are still over the in-memory limit, so Open succeeds in pass-through mode and
    // the shortage shows up per range.
    ASSERT_TRUE(WriteTestFile(mPath, contents.substr(0, 35000)));
    ASSERT_EQ(0, store->Open(ReadAll::Yes));
    // 34990 + 20 = 35010 lies 10 bytes past the new end, so the request gives null rather than a
    // partly filled buffer.
    EXPECT_EQ("<null>", Mapped(34990, 20));
    EXPECT_EQ(contents.substr(100, 50), Mapped(100, 50));
}

TEST_F(BufferedStoreTest, AMissingFileHoldsNothing)
{
    // Built directly because Over would create the file.
    mStore = std::make_unique<BufferedStore>(new ZFileStore(ZEntry(mDir.File("missing").c_str())));
    EXPECT_LT(mStore->Open(ReadAll::Yes), 0);
    EXPECT_EQ(nullptr, mStore->GetFile());
    EXPECT_EQ(nullptr, mStore->GetData(0, 1));
}

}  // namespace
