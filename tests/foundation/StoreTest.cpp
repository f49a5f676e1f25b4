/*
 * Checks BucketStore, a store that keeps appended bytes in memory and hands out pointers into
 * them. Tests fill a store with Write, which returns 0 on success and a negative value on failure,
 * then read back through Mapped or compare GetData pointers directly. Bytes already held must
 * survive rejected writes, failed growth and Flush.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "foundation/BucketStore.h"

namespace {

// Copies the bytes before releasing the range, and turns a null mapping into "<null>" so that a
// refusal fails a text comparison visibly.
std::string Mapped(Store& store, long offset, long length)
{
    const char* data = static_cast<const char*>(store.GetData(offset, length));
    std::string text = data ? std::string(data, size_t(length)) : "<null>";
    store.ReleaseData(const_cast<char*>(data), length);
    return text;
}

TEST(BucketStoreTest, StartsOpeningAndEmpty)
{
    BucketStore store;
    EXPECT_EQ(kStoreOpening, store.GetStatus());
    EXPECT_EQ(0, store.GetLength());
    // An empty store maps nothing even for zero bytes, whereas a filled one accepts the empty
    // range at its very end, as the range table below shows.
    EXPECT_EQ(nullptr, store.GetData(0, 0));
}

TEST(BucketStoreTest, WriteWithoutBytesChangesNothing)
{
    BucketStore store;
    ASSERT_EQ(0, store.Write("abc", 3));
    // A null pointer with a non-zero length, and a valid pointer with length 0, both count as
    // nothing to write and return success.
    EXPECT_EQ(0, store.Write(nullptr, 5));
    EXPECT_EQ(0, store.Write("xyz", 0));
    EXPECT_EQ(3, store.GetLength());
    EXPECT_EQ("abc", Mapped(store, 0, 3));
}

TEST(BucketStoreTest, AppendsAcrossGrowthStepsAndMapsInPlace)
{
    // The small argument makes 5 and then 6 bytes outgrow it, so the text has to survive the
    // buffer being enlarged between and during writes.
    BucketStore store(4);
    ASSERT_EQ(0, store.Write("hello", 5));
    ASSERT_EQ(0, store.Write(" world", 6));
    EXPECT_EQ(11, store.GetLength());
    EXPECT_EQ("hello world", Mapped(store, 0, 11));
    EXPECT_EQ("world", Mapped(store, 6, 5));
    // If byte 6 lies exactly 6 addresses after byte 0, both pointers lead into one contiguous
    // buffer.
    EXPECT_EQ(store.GetData(0, 1), static_cast<char*>(store.GetData(6, 1)) - 6) << "mapped in place, not copied";
}

TEST(BucketStoreTest, RefusesRangesOutsideTheBytesHeld)
{
    BucketStore store;
    ASSERT_EQ(0, store.Write("0123456789", 10));
    struct Case {
        long offset;
        long length;
        bool mapped;
    };
    // A range is valid when both numbers are non-negative and offset plus length is at most 10:
    // {9, 1} ends at 10 and passes, {9, 2} ends at 11 and fails.
    const Case cases[] = {
        {0, 10, true}, {10, 0, true}, {9, 1, true}, {9, 2, false}, {11, 0, false}, {-1, 1, false}, {0, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mapped, store.GetData(c.offset, c.length) != nullptr) << c.offset << "+" << c.length;
}

TEST(BucketStoreTest, ReportsAFailedGrowthAsAFailure)
{
    BucketStore store;
    ASSERT_EQ(0, store.Write("abc", 3));
    char byte = 'x';
    // Larger than any store may hold: the buffer refuses to grow before it reads a byte.
    EXPECT_LT(store.Write(&byte, long(INT32_MAX) - 1), 0);
    // A failed write must be all or nothing: the earlier three bytes and the length stay as they
    // were.
    EXPECT_EQ(3, store.GetLength());
    EXPECT_EQ("abc", Mapped(store, 0, 3));
}

TEST(BucketStoreTest, FlushKeepsTheBytesAndRecordsTheStatus)
{
    for (StoreStatus status : {kStoreComplete, kStoreAborted, kStoreFailed}) {
        BucketStore store;
        ASSERT_EQ(0, store.Write("data", 4));
        store.Flush(status);
        EXPECT_EQ(status, store.GetStatus());
        EXPECT_EQ("data", Mapped(store, 0, 4));
    }
}

}  // namespace
