/*
 * Tests a growable list of untyped pointers: editing by index and by item, adding whole lists,
 * sorting, visiting and copying. Small integers are cast to pointers and serve as items, so no
 * memory has to be owned or freed, and contents can be compared as plain number vectors. Most
 * edits start from the fixture's list 1 to 5. Calls with bad indexes must return false or null and
 * leave that list as it was.
 */
#include "zel/support/ZList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

void* Item(intptr_t value)
{
    // The result is only compared or cast back, never dereferenced. Item(0) is a null pointer,
    // which the list can hold like any other.
    return reinterpret_cast<void*>(value);
}

std::vector<intptr_t> Contents(const ZList& list)
{
    std::vector<intptr_t> values;
    for (int32 i = 0; i < list.CountItems(); i++)
        values.push_back(reinterpret_cast<intptr_t>(list.ItemAt(i)));
    return values;
}

class ZListTest : public testing::Test {
protected:
    // The list 1, 2, 3, 4, 5.
    void SetUp() override
    {
        for (intptr_t i = 1; i <= 5; i++)
            ASSERT_TRUE(mList.AddItem(Item(i)));
    }

    ZList mList{2};
};

using Values = std::vector<intptr_t>;

TEST_F(ZListTest, AddsAtTheEndAndAtAnIndex)
{
    EXPECT_TRUE(mList.AddItem(Item(9), 0));
    // An insertion goes in front of the item now at that index: after 9 is added the list is 9, 1,
    // 2, 3, 4, 5, so index 3 puts 8 before the 3. An index equal to the count appends.
    EXPECT_TRUE(mList.AddItem(Item(8), 3));
    EXPECT_TRUE(mList.AddItem(Item(7), mList.CountItems()));
    EXPECT_EQ(Contents(mList), (Values{9, 1, 2, 8, 3, 4, 5, 7}));
}

TEST_F(ZListTest, RefusesIndexesOutOfRange)
{
    EXPECT_FALSE(mList.AddItem(Item(9), -1));
    // With five items, 5 would still be a valid place to insert, so 6 is the first bad one. For
    // removing, replacing or moving, 5 is already out of range.
    EXPECT_FALSE(mList.AddItem(Item(9), 6));
    // The int32 cast picks the overload that removes by index and returns the item; a pointer
    // argument picks the one that searches and returns a bool.
    EXPECT_EQ(mList.RemoveItem(int32(5)), nullptr);
    EXPECT_EQ(mList.RemoveItem(int32(-1)), nullptr);
    EXPECT_FALSE(mList.RemoveItems(5, 1));
    EXPECT_FALSE(mList.RemoveItems(-1, 2));
    EXPECT_FALSE(mList.ReplaceItem(5, Item(9)));
    EXPECT_FALSE(mList.SwapItems(0, 5));
    EXPECT_FALSE(mList.SwapItems(-1, 0));
    EXPECT_FALSE(mList.MoveItem(0, 5));
    EXPECT_FALSE(mList.MoveItem(-1, 2));
    EXPECT_FALSE(mList.AddList(nullptr));
    EXPECT_FALSE(mList.AddList(&mList, 7));
    EXPECT_EQ(mList.ItemAt(-1), nullptr);
    EXPECT_EQ(mList.ItemAt(5), nullptr);
    EXPECT_EQ(Contents(mList), (Values{1, 2, 3, 4, 5}));
}

TEST_F(ZListTest, RemovesByItemAndByIndex)
{
    EXPECT_TRUE(mList.RemoveItem(Item(3)));
    EXPECT_FALSE(mList.RemoveItem(Item(3)));
    EXPECT_EQ(mList.RemoveItem(int32(0)), Item(1));
    EXPECT_EQ(Contents(mList), (Values{2, 4, 5}));
}

TEST_F(ZListTest, RemoveItemsClampsTheCount)
{
    EXPECT_TRUE(mList.RemoveItems(1, 2));
    EXPECT_EQ(Contents(mList), (Values{1, 4, 5}));
    // Only two items follow index 1, so the count of 100 is cut to 2.
    EXPECT_TRUE(mList.RemoveItems(1, 100));
    EXPECT_EQ(Contents(mList), (Values{1}));
    // A negative count succeeds and removes nothing, unlike a bad start index, which fails.
    EXPECT_TRUE(mList.RemoveItems(0, -3));
    EXPECT_EQ(Contents(mList), (Values{1}));
}

TEST_F(ZListTest, ReplacesAndSwaps)
{
    EXPECT_TRUE(mList.ReplaceItem(2, Item(30)));
    EXPECT_TRUE(mList.SwapItems(0, 4));
    EXPECT_TRUE(mList.SwapItems(1, 1));
    EXPECT_EQ(Contents(mList), (Values{5, 2, 30, 4, 1}));
}

TEST_F(ZListTest, MovesAnItemToItsNewIndex)
{
    struct Case {
        int32 from;
        int32 to;
        Values expected;
    };
    // The target is the index the item has afterwards. Moving 1 to 3 takes out the 2, leaving 1,
    // 3, 4, 5, and puts it back at index 3, giving 1, 3, 4, 2, 5.
    const Case cases[] = {
        {0, 4, {2, 3, 4, 5, 1}},
        {4, 0, {5, 1, 2, 3, 4}},
        {1, 3, {1, 3, 4, 2, 5}},
        {3, 1, {1, 4, 2, 3, 5}},
        {2, 2, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        // Each case moves within its own copy, so earlier moves do not disturb the expected order.
        ZList list(mList);
        EXPECT_TRUE(list.MoveItem(c.from, c.to));
        EXPECT_EQ(Contents(list), c.expected) << c.from << " to " << c.to;
    }
}

TEST_F(ZListTest, AddsWholeLists)
{
    ZList other;
    other.AddItem(Item(10));
    other.AddItem(Item(11));
    EXPECT_TRUE(mList.AddList(&other, 1));
    EXPECT_TRUE(mList.AddList(&other));
    EXPECT_EQ(Contents(mList), (Values{1, 10, 11, 2, 3, 4, 5, 10, 11}));
    EXPECT_EQ(Contents(other), (Values{10, 11}));
}

TEST_F(ZListTest, AddsItselfWithoutReadingMovedSlots)
{
    // Opening the gap shifts items 3, 4, 5 within the very array being copied from. The inserted
    // part must still be the old contents, 1 to 5, placed between 2 and 3.
    EXPECT_TRUE(mList.AddList(&mList, 2));
    EXPECT_EQ(Contents(mList), (Values{1, 2, 1, 2, 3, 4, 5, 3, 4, 5}));
}

TEST_F(ZListTest, AnswersQueries)
{
    // A second 3 at the end shows that IndexOf reports the first match, index 2.
    mList.AddItem(Item(3));
    EXPECT_EQ(mList.FirstItem(), Item(1));
    EXPECT_EQ(mList.LastItem(), Item(3));
    EXPECT_EQ(mList.IndexOf(Item(3)), 2);
    EXPECT_EQ(mList.IndexOf(Item(42)), -1);
    EXPECT_TRUE(mList.HasItem(Item(5)));
    EXPECT_FALSE(mList.HasItem(Item(42)));
    EXPECT_EQ(mList.CountItems(), 6);
    EXPECT_EQ(mList.Items()[4], Item(5));

    mList.MakeEmpty();
    EXPECT_TRUE(mList.IsEmpty());
    EXPECT_EQ(mList.FirstItem(), nullptr);
    EXPECT_EQ(mList.LastItem(), nullptr);
    EXPECT_TRUE(mList.AddItem(Item(1)));
}

// qsort hands the comparator the addresses of the slots, not the items.
int CompareDescending(const void* a, const void* b)
{
    intptr_t x = reinterpret_cast<intptr_t>(*static_cast<void* const*>(a));
    intptr_t y = reinterpret_cast<intptr_t>(*static_cast<void* const*>(b));
    // Comparing instead of subtracting avoids overflow. For x = 2 and y = 5 the result is 1, which
    // puts the larger item first.
    return (y > x) - (y < x);
}

TEST_F(ZListTest, SortsWithAComparatorOfSlots)
{
    mList.AddItem(Item(3));
    mList.SortItems(CompareDescending);
    EXPECT_EQ(Contents(mList), (Values{5, 4, 3, 3, 2, 1}));
    // A null comparator leaves the order untouched.
    mList.SortItems(nullptr);
    EXPECT_EQ(Contents(mList), (Values{5, 4, 3, 3, 2, 1}));
}

TEST_F(ZListTest, DoForEachStopsWhenTheFunctionSaysSo)
{
    // A lambda without captures can still reach a static. It outlives the test, so it is cleared
    // in case the test is repeated.
    static Values sSeen;
    sSeen.clear();
    mList.DoForEach([](void* item) {
        sSeen.push_back(reinterpret_cast<intptr_t>(item));
        return false;
    });
    EXPECT_EQ(sSeen, (Values{1, 2, 3, 4, 5}));

    Values seen;
    // This form passes a caller's pointer through to the function. Returning true ends the walk
    // after the current item, so 3 is seen and 4 is not.
    mList.DoForEach(
        [](void* item, void* arg) {
            auto* values = static_cast<Values*>(arg);
            values->push_back(reinterpret_cast<intptr_t>(item));
            return reinterpret_cast<intptr_t>(item) == 3;
        },
        &seen);
    EXPECT_EQ(seen, (Values{1, 2, 3}));
}

TEST(ZListGrowthTest, HoldsManyItemsInOrder)
{
    ZList list(1);
    for (intptr_t i = 0; i < 50000; i++)
        ASSERT_TRUE(list.AddItem(Item(i)));
    for (intptr_t i = 0; i < 50000; i += 997)
        ASSERT_EQ(list.ItemAt(int32(i)), Item(i));
    // Removes all but the last item, a long shift down by 49999 slots.
    EXPECT_TRUE(list.RemoveItems(0, 49999));
    EXPECT_EQ(Contents(list), (Values{49999}));
}

TEST(ZListGrowthTest, CopiesAreIndependent)
{
    ZList list;
    list.AddItem(Item(1));
    ZList copy(list);
    copy.AddItem(Item(2));
    list = copy;
    // Removing from the assigned list must not show in the list it was assigned from.
    list.RemoveItem(int32(0));
    EXPECT_EQ(Contents(copy), (Values{1, 2}));
    EXPECT_EQ(Contents(list), (Values{2}));
    const ZList& alias = list;
    // Assigning a list to itself has to keep its items rather than clear them before copying.
    list = alias;
    EXPECT_EQ(Contents(list), (Values{2}));
}

TEST(ZListGrowthTest, EmptyListIsSafe)
{
    ZList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.FirstItem(), nullptr);
    EXPECT_FALSE(list.RemoveItem(Item(1)));
    list.SortItems(CompareDescending);
    list.DoForEach([](void*) { return false; });
    // Adding an empty list to itself counts as success and adds nothing.
    EXPECT_TRUE(list.AddList(&list));
    EXPECT_EQ(list.CountItems(), 0);
}

}  // namespace
