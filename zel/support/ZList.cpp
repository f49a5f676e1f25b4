/*
 * Keeps pointers packed at the front of one heap array, mCount used out of mCapacity slots. Every
 * insertion ends in InsertSlots, which checks the range, has Reserve grow the array and then opens
 * a gap. Removal closes the gap but keeps the capacity; MakeEmpty gives the array back. Any growth
 * may move the array, so pointers from Items() do not outlive it.
 */
#include "zel/support/ZList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Half the int32 range, so doubling a capacity in Reserve cannot overflow: 1073741823 * 2 is
// 2147483646.
constexpr int32 kMaxCount = INT32_MAX / 2;

}  // namespace

ZList::ZList(int32 blockSize)
    : mBlockSize(std::max(blockSize, 1))
{
}

ZList::ZList(const ZList& other)
    : mBlockSize(other.mBlockSize)
{
    // A constructor has no result to return: when memory is short the copy stays empty, which
    // AddList detects by comparing counts.
    AddList(&other);
}

ZList& ZList::operator=(const ZList& other)
{
    // Emptying first would free the source if a list were assigned to itself.
    if (&other != this) {
        MakeEmpty();
        AddList(&other);
    }
    return *this;
}

ZList::~ZList()
{
    free(mItems);
}

bool ZList::AddItem(void* item)
{
    return InsertSlots(&item, 1, mCount);
}

bool ZList::AddItem(void* item, int32 index)
{
    return InsertSlots(&item, 1, index);
}

bool ZList::AddList(const ZList* list)
{
    return list && AddList(list, mCount);
}

bool ZList::AddList(const ZList* list, int32 index)
{
    if (!list)
        return false;
    if (list != this)
        return InsertSlots(list->mItems, list->mCount, index);
    // Adding a list to itself: the slots would move under the copy.
    ZList copy(*this);
    // With {a, b} added to itself at index 1, the result is a, a, b, b.
    return copy.mCount == mCount && InsertSlots(copy.mItems, copy.mCount, index);
}

bool ZList::RemoveItem(void* item)
{
    // An absent item gives index -1, which RemoveItems refuses.
    return RemoveItems(IndexOf(item), 1);
}

void* ZList::RemoveItem(int32 index)
{
    // Read before the removal slides later items over the slot.
    void* item = ItemAt(index);
    RemoveItems(index, 1);
    return item;
}

bool ZList::RemoveItems(int32 index, int32 count)
{
    if (index < 0 || index >= mCount)
        return false;
    // With 5 items, index 3 and count 10, two are removed. A negative count removes nothing and
    // still returns true.
    count = std::clamp(count, 0, mCount - index);
    memmove(mItems + index, mItems + index + count, sizeof(void*) * size_t(mCount - index - count));
    mCount -= count;
    return true;
}

bool ZList::ReplaceItem(int32 index, void* item)
{
    if (index < 0 || index >= mCount)
        return false;
    mItems[index] = item;
    return true;
}

bool ZList::SwapItems(int32 indexA, int32 indexB)
{
    if (indexA < 0 || indexA >= mCount || indexB < 0 || indexB >= mCount)
        return false;
    std::swap(mItems[indexA], mItems[indexB]);
    return true;
}

bool ZList::MoveItem(int32 from, int32 to)
{
    if (from < 0 || from >= mCount || to < 0 || to >= mCount)
        return false;
    void* item = mItems[from];
    // Only the items between the two places shift, by one slot. Moving 0 to 2 in a, b, c, d gives
    // b, c, a, d.
    if (from < to)
        memmove(mItems + from, mItems + from + 1, sizeof(void*) * size_t(to - from));
    else
        memmove(mItems + to + 1, mItems + to, sizeof(void*) * size_t(from - to));
    mItems[to] = item;
    return true;
}

void ZList::MakeEmpty()
{
    free(mItems);
    mItems = nullptr;
    mCount = 0;
    mCapacity = 0;
}

void ZList::SortItems(int (*compare)(const void*, const void*))
{
    if (compare && mCount > 1)
        qsort(mItems, size_t(mCount), sizeof(void*), compare);
}

void ZList::DoForEach(bool (*func)(void* item))
{
    if (!func)
        return;
    // The count and the array are read anew at each step. If func removes the current item, the
    // next one slides into its slot and is not visited.
    for (int32 i = 0; i < mCount; i++) {
        if (func(mItems[i]))
            return;
    }
}

void ZList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
    if (!func)
        return;
    for (int32 i = 0; i < mCount; i++) {
        if (func(mItems[i], arg))
            return;
    }
}

void* ZList::ItemAt(int32 index) const
{
    return (index >= 0 && index < mCount) ? mItems[index] : nullptr;
}

int32 ZList::IndexOf(void* item) const
{
    for (int32 i = 0; i < mCount; i++) {
        if (mItems[i] == item)
            return i;
    }
    return -1;
}

bool ZList::Reserve(int32 count)
{
    if (count <= mCapacity)
        return true;
    if (count > kMaxCount)
        return false;
    // A full list of 20 that needs one more slot takes max(21, 40, 20) = 40.
    int32 capacity = std::min(std::max({count, mCapacity * 2, mBlockSize}), kMaxCount);
    void** items = static_cast<void**>(realloc(mItems, sizeof(void*) * size_t(capacity)));
    // A failed realloc leaves the old array in place, so the list is unchanged.
    if (!items)
        return false;
    mItems = items;
    mCapacity = capacity;
    return true;
}

bool ZList::InsertSlots(const void* const* items, int32 count, int32 index)
{
    // An index equal to mCount appends. The limit is tested by subtraction because mCount + count
    // could overflow.
    if (index < 0 || index > mCount || count < 0 || count > kMaxCount - mCount)
        return false;
    if (count == 0)
        return true;
    if (!Reserve(mCount + count))
        return false;
    memmove(mItems + index + count, mItems + index, sizeof(void*) * size_t(mCount - index));
    memcpy(mItems + index, items, sizeof(void*) * size_t(count));
    mCount += count;
    return true;
}
