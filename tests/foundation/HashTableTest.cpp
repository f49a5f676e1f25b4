/*
 * Checks the hash table and its score-ordered variant from outside, through counts, lookups,
 * indexed reads and a log of deletions. Test entries write their name into a log held by the
 * fixture, which tells an entry that was unlinked from one that was deleted. Entries still in a
 * table belong to it and go when it is destroyed at the end of a test; entries taken out or
 * refused must be freed by the test. Indexed reads build an ordered index on demand, so reading
 * all names both checks the order and triggers a rebuild when one is due.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "foundation/HashTable.h"

namespace {

// An entry keyed by a string, with a cache score, that records its name when deleted.
struct KeyedEntry : HashEntry {
    // The log is kept as a plain pointer, so it must outlive the entry. The name is separate from
    // the key so that entries with equal keys can be told apart.
    KeyedEntry(std::string key, std::string name, std::vector<std::string>* deleted,
               float score = 0)
        : key(std::move(key)), name(std::move(name)), score(score), deleted(deleted)
    {
    }
    ~KeyedEntry() override { deleted->push_back(name); }
    // The length goes out separately because keys may contain zero bytes. The pointer leads into
    // the entry's own string, so it holds only while the entry lives and its key is unchanged.
    const char* Key(int& length) const override
    {
        length = int(key.size());
        return key.data();
    }
    float CacheScore() const override { return score; }

    std::string key;
    std::string name;
    float score;
    std::vector<std::string>* deleted;
};

// The cast is unchecked, so the entry must be a KeyedEntry. A null becomes "(null)", which lets a
// failed lookup be compared like any other name.
std::string NameOf(HashEntry* entry)
{
    return entry ? static_cast<KeyedEntry*>(entry)->name : "(null)";
}

// Counts index builds, to see when the index is and is not rebuilt.
class CountingTable : public HashTable {
public:
    // Get reaches this override when it finds the index out of date, so the counter rises once per
    // rebuild while the base class still does the work.
    void BuildIndex() override
    {
        ++builds;
        HashTable::BuildIndex();
    }
    int builds = 0;
};

class HashTableTest : public ::testing::Test {
protected:
    KeyedEntry* Entry(const std::string& key, const std::string& name, float score = 0)
    {
        return new KeyedEntry(key, name, &mDeleted, score);
    }

    // Reads through Get, so the first call after a change also causes the index build that some
    // tests count.
    std::vector<std::string> IndexNames(HashTable& table)
    {
        std::vector<std::string> names;
        for (int i = 0; i < table.Count(); ++i)
            names.push_back(NameOf(table.Get(i)));
        return names;
    }

    // As a fixture member it outlives tables local to a test body, whose destructors still write
    // to it.
    std::vector<std::string> mDeleted;
};

TEST(HashKeyTest, MatchesTheRotatingHash)
{
    struct Case {
        std::string key;
        int length;
        uint32 hash;
    };
    // The values fit a walk from the last byte to the first that rotates ten bits left by one and
    // then XORs the byte in. For "ab", 98 becomes 196, and 196 XOR 97 is 165. For three zero bytes
    // before 0xff, 255 goes to 510, 1020 and then 1017, as the top bit wraps round.
    const Case cases[] = {
        {"a", 1, 97},
        {"ab", 2, 165},
        {"abc", 3, 297},
        {"\xff", 1, 255},                           // bytes read as unsigned
        {std::string("\xff\0\0\0", 4), 4, 255},     // leading zero bytes only mix in last
        {std::string("\0\0\0\xff", 4), 4, 1017},    // the rotation wraps bit 9 to bit 0
        {"", 0, 0},
        {"abc", 0, 0},
        {"abc", -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashTable::HashKey(c.key.data(), c.length), c.hash)
            << '"' << c.key << "\" " << c.length;
    // A null key hashes to 0 even with a positive length, so the length alone must not lead to a
    // read.
    EXPECT_EQ(HashTable::HashKey(nullptr, 5), 0u);
}

TEST(HashKeyTest, StaysBelow1024)
{
    std::string key;
    for (int i = 0; i < 2000; ++i) {
        // The step 37 is odd, so the added characters run through all 256 byte values before
        // repeating, while the key grows to 2000 bytes.
        key += char(i * 37 + 11);
        ASSERT_LT(HashTable::HashKey(key.data(), int(key.size())), 1024u) << i;
    }
}

TEST_F(HashTableTest, AddingTheSameEntryTwiceCountsItOnce)
{
    HashTable table;
    KeyedEntry* entry = Entry("http://a/", "a");
    table.Add(entry);
    table.Add(entry);
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(IndexNames(table), std::vector<std::string>{"a"});
    // A null entry is ignored and leaves the count alone.
    table.Add(nullptr);
    EXPECT_EQ(table.Count(), 1);
}

TEST_F(HashTableTest, LookupFindsTheFirstAddedOfEqualKeys)
{
    HashTable table;
    KeyedEntry* first = Entry("http://x/", "first");
    KeyedEntry* second = Entry("http://x/", "second");
    table.Add(first);
    // Equal keys do not replace each other: both entries stay, and the later one is hidden until
    // the first is gone.
    table.Add(second);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Lookup("http://x/", 9), first);
    EXPECT_TRUE(table.Remove(first));
    EXPECT_EQ(table.Lookup("http://x/", 9), second);
    // Remove only unlinks, so the entry is now the test's to free.
    delete first;
}

TEST_F(HashTableTest, LookupComparesLengthAndEveryByte)
{
    HashTable table;
    table.Add(Entry("abc", "abc"));
    // The explicit length keeps the trailing zero byte, which makes this key differ from both "ab"
    // and "abc".
    table.Add(Entry(std::string("ab\0", 3), "ab-nul"));
    struct Case {
        std::string key;
        std::string found;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {std::string("ab\0", 3), "ab-nul"},
        {"ab", "(null)"},
        {"abcd", "(null)"},
        {"abd", "(null)"},
        {"", "(null)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameOf(table.Lookup(c.key.data(), int(c.key.size()))), c.found) << c.key;
    EXPECT_EQ(table.Lookup(nullptr, 3), nullptr);
}

TEST_F(HashTableTest, KeysSharingABucketAreToldApart)
{
    // 1000 and 3 fall into the same one of the 997 buckets.
    const std::string high("h \xf0", 3);
    const std::string low("\x03", 1);
    // For the high key, 240 doubles to 480, XOR 32 gives 448, doubled 896, XOR 104 gives 1000, and
    // 1000 - 997 = 3. The asserts guard the premise: without a shared bucket the test would prove
    // nothing.
    ASSERT_EQ(HashTable::HashKey(high.data(), 3), 1000u);
    ASSERT_EQ(HashTable::HashKey(low.data(), 1), 3u);
    HashTable table;
    KeyedEntry* highEntry = Entry(high, "high");
    KeyedEntry* lowEntry = Entry(low, "low");
    table.Add(highEntry);
    table.Add(lowEntry);
    EXPECT_EQ(table.Lookup(high.data(), 3), highEntry);
    EXPECT_EQ(table.Lookup(low.data(), 1), lowEntry);
    // Deleting the entry added first must leave the one behind it in the bucket reachable.
    EXPECT_TRUE(table.Delete(highEntry));
    EXPECT_EQ(table.Lookup(high.data(), 3), nullptr);
    EXPECT_EQ(table.Lookup(low.data(), 1), lowEntry);
}

TEST_F(HashTableTest, DeleteAndRemoveOnlyActOnEntriesInTheTable)
{
    HashTable table;
    KeyedEntry* kept = Entry("k", "kept");
    KeyedEntry* deleted = Entry("d", "deleted");
    KeyedEntry* removed = Entry("r", "removed");
    // Has the same key as a table entry but is never added itself, so a matching key is not enough
    // to be deleted or removed.
    KeyedEntry* stranger = Entry("d", "stranger");
    for (KeyedEntry* entry : {kept, deleted, removed})
        table.Add(entry);

    EXPECT_TRUE(table.Delete(deleted));
    EXPECT_EQ(mDeleted, std::vector<std::string>{"deleted"});
    EXPECT_TRUE(table.Remove(removed));
    // The log has not grown, which shows that Remove left its entry alive. That is why it can be
    // offered again below.
    EXPECT_EQ(mDeleted, std::vector<std::string>{"deleted"});
    EXPECT_EQ(table.Count(), 1);

    EXPECT_FALSE(table.Delete(stranger));
    EXPECT_FALSE(table.Remove(stranger));
    EXPECT_FALSE(table.Remove(removed));
    EXPECT_FALSE(table.Delete(nullptr));
    EXPECT_FALSE(table.Remove(nullptr));
    EXPECT_EQ(mDeleted, std::vector<std::string>{"deleted"});
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(IndexNames(table), std::vector<std::string>{"kept"});
    delete stranger;
    delete removed;
}

TEST_F(HashTableTest, AnEntryLinkedIntoAnotherChainIsRefused)
{
    HashTable table;
    KeyedEntry* head = Entry("a", "head");
    KeyedEntry* linked = Entry("b", "linked");
    // Entries are chain nodes themselves, so one can already hang in a chain outside the table.
    // Taking it in would mix the two chains, so the table must leave it where it is.
    head->Add(linked);
    table.Add(linked);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Lookup("b", 1), nullptr);
    EXPECT_EQ(head->Count(), 2);
    // The table never took the entry, so the outside chain still owns both nodes and frees them
    // here.
    head->DeleteAll();
}

TEST_F(HashTableTest, GetOnAnEmptyTableBuildsNoIndex)
{
    CountingTable table;
    EXPECT_EQ(table.Get(0), nullptr);
    EXPECT_EQ(table.builds, 0);
}

TEST_F(HashTableTest, GetOutsideTheCountIsNull)
{
    CountingTable table;
    table.Add(Entry("a", "a"));
    EXPECT_EQ(table.Get(-1), nullptr);
    EXPECT_EQ(table.Get(1), nullptr);
    // The range check comes before the index build, so calls outside the range cost no rebuild.
    EXPECT_EQ(table.builds, 0);
    EXPECT_EQ(NameOf(table.Get(0)), "a");
}

TEST_F(HashTableTest, TheIndexRunsByBucketThenInChainOrder)
{
    HashTable table;
    // "b" hashes to 98, "a" to 97, "ab" to 165, "\x01" to 1.
    table.Add(Entry("b", "b"));
    table.Add(Entry("a", "a1"));
    table.Add(Entry("ab", "ab"));
    table.Add(Entry("a", "a2"));
    table.Add(Entry("\x01", "one"));
    // These hashes are all below 997, so each equals its bucket number: 1, 97, 98, 165. The two
    // entries in bucket 97 keep the order in which they were added.
    EXPECT_EQ(IndexNames(table), (std::vector<std::string>{"one", "a1", "a2", "b", "ab"}));
}

TEST_F(HashTableTest, TheIndexIsRebuiltOnlyAfterAChange)
{
    CountingTable table;
    KeyedEntry* a = Entry("a", "a");
    table.Add(a);
    table.Add(Entry("b", "b"));
    EXPECT_EQ(IndexNames(table), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(IndexNames(table), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(table.builds, 1);

    table.Add(Entry("c", "c"));
    EXPECT_EQ(IndexNames(table), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(table.builds, 2);

    // Adding an entry that is already present changes nothing, so it must not mark the index as
    // out of date.
    table.Add(a);
    EXPECT_EQ(IndexNames(table), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(table.builds, 2);

    EXPECT_TRUE(table.Delete(a));
    EXPECT_EQ(IndexNames(table), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(table.builds, 3);
    // The earlier index had three slots. With two entries left, position 2 must give null and not
    // the old third slot.
    EXPECT_EQ(table.Get(2), nullptr);
}

TEST_F(HashTableTest, DestroyingTheTableDeletesItsEntries)
{
    {
        HashTable table;
        table.Add(Entry("a", "a"));
        table.Add(Entry("a", "a-again"));
        table.Add(Entry("z", "z"));
        // Builds the index first, so the table is destroyed while the index also refers to its
        // entries.
        EXPECT_NE(table.Get(0), nullptr);
    }
    // The order of deletion is left open, but a multiset still shows an entry that was deleted
    // twice or not at all.
    EXPECT_EQ(std::multiset<std::string>(mDeleted.begin(), mDeleted.end()),
              (std::multiset<std::string>{"a", "a-again", "z"}));
}

TEST_F(HashTableTest, ImpTableIndexRunsByAscendingCacheScore)
{
    ImpTable table;
    table.Add(Entry("a", "three", 3.0f));
    table.Add(Entry("b", "unknown", NAN));
    table.Add(Entry("c", "minus", -1.5f));
    table.Add(Entry("d", "one", 1.0f));
    table.Add(Entry("e", "zero", 0.0f));
    using Names = std::vector<std::string>;
    // By bucket alone the order would be three, unknown, minus, one, zero. The scores override
    // that, and NaN, the unknown score, goes last.
    EXPECT_EQ(IndexNames(table), (Names{"minus", "zero", "one", "three", "unknown"}));

    KeyedEntry* two = Entry("f", "two", 2.0f);
    table.Add(two);
    EXPECT_EQ(IndexNames(table), (Names{"minus", "zero", "one", "two", "three", "unknown"}));
    EXPECT_TRUE(table.Delete(two));
    EXPECT_EQ(IndexNames(table), (Names{"minus", "zero", "one", "three", "unknown"}));
}

TEST_F(HashTableTest, ImpTableSortsManyEqualAndUnknownScoresSafely)
{
    ImpTable table;
    for (int i = 0; i < 500; ++i) {
        // NaN compares false with everything, so a plain less-than would not give the sort a
        // consistent order. Here 167 entries are NaN and the other 333 share seven scores.
        float score = i % 3 == 0 ? NAN : float(i % 7);
        table.Add(Entry("key" + std::to_string(i), std::to_string(i), score));
    }
    ASSERT_EQ(table.Count(), 500);
    float previous = -INFINITY;
    bool unknownSeen = false;
    for (int i = 0; i < table.Count(); ++i) {
        float score = table.Get(i)->CacheScore();
        if (std::isnan(score)) {
            unknownSeen = true;
            continue;
        }
        ASSERT_FALSE(unknownSeen) << "a known score after an unknown one at " << i;
        // Equal scores are frequent, so neighbours may be equal but must not fall.
        ASSERT_GE(score, previous) << i;
        previous = score;
    }
}

}  // namespace
