/*
 * Exercises a growable byte buffer that is filled by appending and grows in whole steps of a
 * chosen size. Each test appends with AddData and then checks the capacity, the count and the
 * bytes held. A refused or empty append has to leave all three as they were. Trim and Reset give
 * memory back, and the bucket must still accept data afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Bucket.h"

namespace {

// A bucket without a buffer returns null data, which std::string must not be given even with a
// length of zero, so an empty literal takes its place.
std::string Contents(const CBucket& bucket)
{
    return std::string(bucket.GetData() ? bucket.GetData() : "", size_t(bucket.GetCount()));
}

TEST(CBucketTest, GrowsByWholeSteps)
{
    struct Case {
        const char* name;
        long step;  // 0: the default constructor
        std::vector<long> adds;
        int32 capacity;
        int32 count;
    };
    // Growth adds the fewest whole steps that hold the bytes which do not fit. With a step of 100,
    // a full 100-byte buffer given 250 more needs three further steps, hence 400.
    const Case cases[] = {
        {"one byte takes a whole default step", 0, {1}, 16384, 1},
        {"a further full step adds one step", 0, {1, 16384}, 32768, 16385},
        {"exactly one step", 0, {16384}, 16384, 16384},
        {"several steps at once", 100, {250}, 300, 250},
        {"fits without growing", 100, {30, 70}, 100, 100},
        {"a step below 1 is the default", -5, {1}, 16384, 1},
        {"steps of one byte", 1, {3, 2}, 5, 5},
        {"the steps the new bytes need", 100, {100, 250}, 400, 350},
        {"one byte more takes one step more", 100, {300, 1}, 400, 301},
    };
    std::vector<char> source(40000, 'x');
    for (const Case& c : cases) {
        // Zero picks the default constructor, so the -5 case is the one that passes an unusable
        // step to the other constructor.
        CBucket bucket = c.step == 0 ? CBucket() : CBucket(c.step);
        for (long n : c.adds)
            EXPECT_TRUE(bucket.AddData(source.data(), n)) << c.name;
        EXPECT_EQ(bucket.GetCapacity(), c.capacity) << c.name;
        EXPECT_EQ(bucket.GetCount(), c.count) << c.name;
    }
}

// One long word arriving a piece at a time: the buffer never holds more than one step
// beyond its bytes, and the bytes stay whole.
TEST(CBucketTest, LongRunOfSmallAppendsKeepsWithinOneStep)
{
    CBucket bucket;
    std::vector<char> piece(1024, 'w');
    for (int i = 0; i < 8 * 1024; i++) {
        ASSERT_TRUE(bucket.AddData(piece.data(), long(piece.size())));
        ASSERT_LT(bucket.GetCapacity() - bucket.GetCount(), 16384) << i;
        ASSERT_EQ(bucket.GetCapacity() % 16384, 0) << i;
    }
    // 8192 pieces of 1024 bytes are exactly 512 default steps, so the last append ends with no
    // slack.
    EXPECT_EQ(bucket.GetCount(), 8 * 1024 * 1024);
    EXPECT_EQ(bucket.GetData()[8 * 1024 * 1024 - 1], 'w');
}

TEST(CBucketTest, KeepsTheBytesInOrderAcrossGrowth)
{
    // With a step of 4 the capacity goes 4, 8, 12, 24 over these pieces, so every non-empty one
    // moves the bytes. The empty piece adds nothing.
    CBucket bucket(4);
    std::string expected;
    for (const char* piece : {"abc", "defgh", "", "ij", "klmnopqrstu"}) {
        ASSERT_TRUE(bucket.AddData(piece, long(strlen(piece))));
        expected += piece;
    }
    EXPECT_EQ(Contents(bucket), expected);
}

TEST(CBucketTest, NothingToAddSucceedsAndChangesNothing)
{
    CBucket bucket;
    EXPECT_TRUE(bucket.AddData("abc", 0));
    EXPECT_TRUE(bucket.AddData("abc", -3));
    // A null source counts as nothing to add even when the length is positive.
    EXPECT_TRUE(bucket.AddData(nullptr, 10));
    EXPECT_EQ(bucket.GetData(), nullptr);
    EXPECT_EQ(bucket.GetCapacity(), 0);
    EXPECT_EQ(bucket.GetCount(), 0);
}

TEST(CBucketTest, SizesBeyond32BitsFailAndChangeNothing)
{
    struct Case {
        const char* name;
        long step;
        long n;
    };
    // One byte is already held when these are added. INT32_MAX - 1 more makes a count of
    // INT32_MAX, which fits, but rounding up to whole steps gives 2^31, which does not. The values
    // need a long wider than 32 bits; in a 32-bit long the last one would be -1 and count as
    // nothing to add.
    const Case cases[] = {
        {"the largest long", 16384, LONG_MAX},
        {"one past the largest count", 16384, long(INT32_MAX)},
        {"a count that fits but whose whole steps do not", 16384, long(INT32_MAX) - 1},
        {"a negative count made positive by wrapping", 16384, long(UINT32_MAX)},
    };
    const char byte = 'a';
    for (const Case& c : cases) {
        CBucket bucket(c.step);
        ASSERT_TRUE(bucket.AddData(&byte, 1));
        const char* data = bucket.GetData();
        // Fails before any byte is read, so the single source byte is enough.
        EXPECT_FALSE(bucket.AddData(&byte, c.n)) << c.name;
        EXPECT_EQ(bucket.GetData(), data) << c.name;
        EXPECT_EQ(bucket.GetCapacity(), 16384) << c.name;
        EXPECT_EQ(Contents(bucket), "a") << c.name;
    }
}

TEST(CBucketTest, AppendsItsOwnBytesWhileMoving)
{
    CBucket bucket(4);
    ASSERT_TRUE(bucket.AddData("abcd", 4));
    // The buffer is full, so this append has to grow while its source lies in the old buffer. The
    // bytes must be copied before that buffer is released.
    ASSERT_TRUE(bucket.AddData(bucket.GetData(), 4));
    // Offset 2 in "abcdabcd" gives "cda", and 8 + 3 bytes again exceed the capacity of 8.
    ASSERT_TRUE(bucket.AddData(bucket.GetData() + 2, 3));
    EXPECT_EQ(Contents(bucket), "abcdabcdcda");
}

TEST(CBucketTest, TrimShrinksToTheHeldBytes)
{
    CBucket bucket(100);
    ASSERT_TRUE(bucket.AddData("hello", 5));
    bucket.Trim();
    EXPECT_EQ(bucket.GetCapacity(), 5);
    EXPECT_EQ(Contents(bucket), "hello");
    ASSERT_TRUE(bucket.AddData("!", 1));
    // Growth adds a step to the trimmed size, 5 + 100, so after Trim the capacity need not be a
    // multiple of the step.
    EXPECT_EQ(bucket.GetCapacity(), 105);
    EXPECT_EQ(Contents(bucket), "hello!");
}

TEST(CBucketTest, TrimWithoutABufferOrSlackChangesNothing)
{
    CBucket empty;
    empty.Trim();
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_EQ(empty.GetCapacity(), 0);

    CBucket full(3);
    ASSERT_TRUE(full.AddData("abc", 3));
    const char* data = full.GetData();
    full.Trim();
    // With no slack the buffer stays at its address, so pointers into it remain valid.
    EXPECT_EQ(full.GetData(), data);
    EXPECT_EQ(full.GetCapacity(), 3);
}

TEST(CBucketTest, ResetEmptiesAndTheBucketStaysUsable)
{
    CBucket bucket;
    ASSERT_TRUE(bucket.AddData("abc", 3));
    bucket.Reset();
    EXPECT_EQ(bucket.GetData(), nullptr);
    EXPECT_EQ(bucket.GetCapacity(), 0);
    EXPECT_EQ(bucket.GetCount(), 0);
    ASSERT_TRUE(bucket.AddData("xy", 2));
    EXPECT_EQ(Contents(bucket), "xy");
    EXPECT_EQ(bucket.GetCapacity(), 16384);
}

TEST(CBucketTest, ChunkSizeAppliesToTheNextGrowth)
{
    CBucket bucket;
    bucket.SetChunkSize(10);
    ASSERT_TRUE(bucket.AddData("abc", 3));
    EXPECT_EQ(bucket.GetCapacity(), 10);
    bucket.SetChunkSize(0);
    // The new step leaves the 10-byte buffer alone until 3 + 8 = 11 bytes no longer fit. Zero
    // stands for the default step, so 16384 is added.
    ASSERT_TRUE(bucket.AddData("12345678", 8));
    EXPECT_EQ(bucket.GetCapacity(), 10 + 16384);
}

}  // namespace
