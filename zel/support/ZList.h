#pragma once
// An ordered list of untyped pointers in one growable array. The list never owns its items.
// Index arguments out of range are refused (false or null), never a crash.

#include "zel/support/SupportDefs.h"

class ZList {
public:
    // blockSize is the number of slots the array first takes; it grows geometrically.
    explicit ZList(int32 blockSize = 20);
    ZList(const ZList& other);
    ZList& operator=(const ZList& other);
    ~ZList();

    // Each Add returns false, changing nothing, for an index outside 0..CountItems() or
    // when memory is short.
    bool AddItem(void* item);
    bool AddItem(void* item, int32 index);
    bool AddList(const ZList* list);
    bool AddList(const ZList* list, int32 index);

    // Removes the first slot holding item.
    bool RemoveItem(void* item);
    // The removed item, or null for an index out of range.
    void* RemoveItem(int32 index);
    // Removes up to count items from index on; false for an index out of range.
    bool RemoveItems(int32 index, int32 count);
    bool ReplaceItem(int32 index, void* item);
    bool SwapItems(int32 indexA, int32 indexB);
    // Takes the item out of `from` and puts it back so that it ends up at `to`.
    bool MoveItem(int32 from, int32 to);
    void MakeEmpty();

    // The comparator receives pointers to two item slots, as qsort passes them.
    void SortItems(int (*compare)(const void*, const void*));
    // Calls func for each item in order until it returns true.
    void DoForEach(bool (*func)(void* item));
    void DoForEach(bool (*func)(void* item, void* arg), void* arg);

    void* ItemAt(int32 index) const;
    void* FirstItem() const { return ItemAt(0); }
    void* LastItem() const { return ItemAt(mCount - 1); }
    // The slots themselves, valid until the list changes; null while nothing was ever added.
    void** Items() const { return mItems; }
    bool HasItem(void* item) const { return IndexOf(item) >= 0; }
    // The first index holding item, or -1.
    int32 IndexOf(void* item) const;
    int32 CountItems() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }

private:
    bool Reserve(int32 count);
    bool InsertSlots(const void* const* items, int32 count, int32 index);

    void** mItems = nullptr;
    int32 mCount = 0;
    int32 mCapacity = 0;
    int32 mBlockSize;
};
