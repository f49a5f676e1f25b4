/*
 * Exercises an array that grows in chained blocks of a fixed number of elements, where indexing
 * alone creates whatever blocks are needed. The tests cover zeroed new elements, values kept
 * across blocks, and the destruction of the whole chain.
 */
#include <gtest/gtest.h>

#include "foundation/CArray.h"
#include "zel/support/ZString.h"

namespace {

struct Record {
    int number;
    double ratio;
    char name[8];
    void* pointer;
};

// Counts the elements alive, to see that every block's elements are destroyed.
struct Tracked {
    Tracked() { ++sAlive; }
    ~Tracked() { --sAlive; }
    static inline int sAlive = 0;
};

TEST(CArrayTest, AnIndexInAFurtherBlockCreatesTheBlocksBeforeItZeroed)
{
    CArray<long, 64> array;
    // With 64 elements a block, index 130 lies in the third, which spans 128 to 191. Reading it is
    // enough to create the second and third blocks.
    EXPECT_EQ(array[130], 0);
    array[130] = 7;
    array[64] = 5;
    EXPECT_EQ(array[130], 7);
    EXPECT_EQ(array[64], 5);
    for (int i : {0, 63, 65, 128, 129, 131, 191})
        EXPECT_EQ(array[i], 0) << i;
}

TEST(CArrayTest, ElementsKeepTheirValuesAcrossBlocks)
{
    CArray<char, 64> types;
    for (int i = 0; i < 300; ++i)
        types[i] = char('a' + i % 26);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(types[i], char('a' + i % 26)) << i;
}

TEST(CArrayTest, StringElementsStartEmptyAndOwnTheirText)
{
    CArray<ZString, 64> names;
    EXPECT_TRUE(names[0].IsEmpty());
    EXPECT_STREQ(names[200].String(), "");
    names[3] = "index.html";
    names[70] = "images";
    names[200].SetTo('x', 1000);
    EXPECT_EQ(names[3], "index.html");
    EXPECT_EQ(names[70], "images");
    EXPECT_EQ(names[200].Length(), 1000);
    EXPECT_TRUE(names[71].IsEmpty());
}

TEST(CArrayTest, RecordElementsAreZeroFilled)
{
    CArray<Record, 4> records;
    // These are the first and last elements of block one, the first of block two and one inside
    // block three.
    for (int i : {0, 3, 4, 9}) {
        Record& record = records[i];
        EXPECT_EQ(record.number, 0) << i;
        EXPECT_EQ(record.ratio, 0.0) << i;
        EXPECT_EQ(record.name[0], 0) << i;
        EXPECT_EQ(record.name[7], 0) << i;
        EXPECT_EQ(record.pointer, nullptr) << i;
    }
}

TEST(CArrayTest, DestroysTheElementsOfEveryBlock)
{
    {
        CArray<Tracked, 4> array;
        EXPECT_EQ(Tracked::sAlive, 4);
        // The first four elements come with the array itself. Index 10 needs the third block of
        // four, so twelve are alive.
        array[10];
        EXPECT_EQ(Tracked::sAlive, 12);
    }
    EXPECT_EQ(Tracked::sAlive, 0);
}

TEST(CArrayTest, ALongChainIsDestroyedWithoutDeepRecursion)
{
    // One element a block makes a chain of 1000001 blocks. A destructor that called itself for
    // each next block could run out of stack here.
    auto* array = new CArray<char, 1>;
    (*array)[1000000] = 'z';
    EXPECT_EQ((*array)[1000000], 'z');
    delete array;
}

TEST(CArrayTest, ANegativeIndexReadsTheFirstElement)
{
    CArray<long, 8> array;
    array[0] = 42;
    EXPECT_EQ(array[-1], 42);
    EXPECT_EQ(array[-1000], 42);
}

}  // namespace
