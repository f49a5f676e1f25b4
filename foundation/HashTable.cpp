/*
 * Spreads entries over a fixed set of chained buckets by a hash of their keys, and numbers them
 * through a flat array rebuilt on demand. Adding or removing an entry marks that array out of
 * date, and the next Get rebuilds it through the virtual BuildIndex, which lets the derived table
 * sort it. An entry's key must stay the same while it is in the table, because removal computes
 * the bucket from the key again.
 */
#include "foundation/HashTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

const char* HashEntry::Key(int& length) const
{
    length = 0;
    return nullptr;
}

float HashEntry::CacheScore() const
{
    return 0;
}

HashTable::HashTable() = default;

HashTable::~HashTable()
{
    // Only the index array is freed here; the entries belong to the buckets, whose destructors
    // delete them.
    free(mIndex);
}

uint32 HashTable::HashKey(const char* key, int length)
{
    if (!key)
        return 0;
    // For "ab", 'b' gives 98, the rotation makes it 196, and 'a' (97) turns that into 165. Results
    // from 997 to 1023 wrap round to buckets 0 to 26.
    uint32 h = 0;
    for (int i = length - 1; i >= 0; --i) {
        h = (h >> 9) | ((h & 0x1FF) << 1);
        h ^= uint8(key[i]);
    }
    return h;
}

CLinkedList& HashTable::BucketOf(HashEntry* entry)
{
    int length = 0;
    const char* key = entry->Key(length);
    return mBuckets[HashKey(key, length) % kBucketCount];
}

bool HashTable::Holds(const CLinkedList& bucket, const HashEntry* entry)
{
    for (CLinkable* node = bucket.First(); node; node = node->Next()) {
        if (node == entry)
            return true;
    }
    return false;
}

HashEntry* HashTable::Lookup(const char* key, int length) const
{
    if (!key && length > 0)
        return nullptr;
    const CLinkedList& bucket = mBuckets[HashKey(key, length) % kBucketCount];
    for (CLinkable* node = bucket.First(); node; node = node->Next()) {
        auto* entry = static_cast<HashEntry*>(node);
        int entryLength = 0;
        const char* entryKey = entry->Key(entryLength);
        if (entryLength != length)
            continue;
        // Entries without a key match on length alone, as there are no bytes to compare.
        if (length <= 0 || (entryKey && memcmp(entryKey, key, size_t(length)) == 0))
            return entry;
    }
    return nullptr;
}

void HashTable::Add(HashEntry* entry)
{
    if (!entry)
        return;
    CLinkedList& bucket = BucketOf(entry);
    // The bucket is searched as well because an entry alone in its chain has no neighbours to show
    // that it is linked.
    if (Holds(bucket, entry) || entry->Next() || entry->Previous())
        return;
    bucket.Add(entry);
    ++mCount;
    mIndexValid = false;
}

bool HashTable::Delete(HashEntry* entry)
{
    if (!Remove(entry))
        return false;
    delete entry;
    return true;
}

bool HashTable::Remove(HashEntry* entry)
{
    if (!entry)
        return false;
    CLinkedList& bucket = BucketOf(entry);
    if (!Holds(bucket, entry))
        return false;
    bucket.Remove(entry);
    --mCount;
    mIndexValid = false;
    return true;
}

void HashTable::BuildIndex()
{
    free(mIndex);
    mIndex = nullptr;
    mIndexValid = false;
    if (mCount > 0) {
        mIndex = static_cast<HashEntry**>(malloc(size_t(mCount) * sizeof(HashEntry*)));
        // A failed allocation leaves the index invalid, so Get returns null and the next call
        // tries again.
        if (!mIndex)
            return;
    }
    int32 filled = 0;
    for (const CLinkedList& bucket : mBuckets) {
        for (CLinkable* node = bucket.First(); node && filled < mCount; node = node->Next())
            mIndex[filled++] = static_cast<HashEntry*>(node);
    }
    mIndexValid = true;
}

HashEntry* HashTable::Get(int i)
{
    if (i < 0 || i >= mCount)
        return nullptr;
    if (!mIndexValid)
        BuildIndex();
    if (!mIndexValid)
        return nullptr;
    return mIndex[i];
}

void ImpTable::BuildIndex()
{
    HashTable::BuildIndex();
    if (!mIndexValid)
        return;
    // A score that is not a number sorts last, so that the order stays well defined.
    auto lower = [](const HashEntry* a, const HashEntry* b) {
        float scoreA = a->CacheScore();
        float scoreB = b->CacheScore();
        if (std::isnan(scoreA))
            return false;
        return std::isnan(scoreB) || scoreA < scoreB;
    };
    // Scores are read only while sorting, so a changed score alone does not reorder a valid index.
    std::sort(mIndex, mIndex + mCount, lower);
}
