#pragma once
// A fixed-size hash table of intrusive entries, with a flat index built only when asked for
// after a change. The buckets are held inline, so a table is one allocation.

#include "foundation/LinkedList.h"
#include "zel/support/SupportDefs.h"

class HashEntry : public CLinkable {
public:
    // The entry's key bytes, their number stored in `length`; the base has a null key.
    virtual const char* Key(int& length) const;
    // The order of the cache's index; resources override it.
    virtual float CacheScore() const;
};

class HashTable {
public:
    static constexpr int kBucketCount = 997;

    // Out of line: constructing the 997 buckets inline makes every user slow to compile.
    HashTable();
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;
    virtual ~HashTable();

    // A left rotation by one of a 10-bit value, mixed with each byte from the last to the
    // first; always below 1024.
    static uint32 HashKey(const char* key, int length);

    // The first added of the entries with this key, or null.
    HashEntry* Lookup(const char* key, int length) const;
    // Adds an entry once; an entry linked into any other chain is refused.
    void Add(HashEntry* entry);
    // Removes and deletes the entry when it is in the table.
    bool Delete(HashEntry* entry);
    // Removes the entry when it is in the table, without deleting it.
    bool Remove(HashEntry* entry);

    int32 Count() const { return mCount; }
    virtual void BuildIndex();
    // Entry i of the index, building the index first when it is out of date.
    HashEntry* Get(int i);

protected:
    int32 mCount = 0;
    bool mIndexValid = false;
    HashEntry** mIndex = nullptr;

private:
    CLinkedList& BucketOf(HashEntry* entry);
    static bool Holds(const CLinkedList& bucket, const HashEntry* entry);

    CLinkedList mBuckets[kBucketCount];
};

// The disk cache's table of resources: its index runs in ascending order of cache score.
class ImpTable : public HashTable {
public:
    void BuildIndex() override;
};
