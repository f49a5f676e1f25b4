/*
 * Exercises SmallBlockPool through its static Allocate, Free and MappedBytes calls, checking block
 * contents, slab reuse and the return of memory. The helpers fill each block with a known byte, so
 * an overlap or a stray write shows up when the bytes are compared later. The pool is shared by
 * the whole process and may keep spare slabs from earlier tests, so tests that look at mapped
 * memory compare it with a reading taken during the same test and allow for spares. Threaded tests
 * pass blocks through a locked queue, and tests that must crash or run out of memory do so in a
 * child process.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "foundation/SmallBlockPool.h"

namespace {

constexpr size_t kSlab = SmallBlockPool::kSlabBytes;

// A live block, filled with a byte that tells it from its neighbours.
struct Held {
    void* block;
    // The size asked for, not the rounded one; Free needs it again because the caller tells the
    // pool how large the block was.
    size_t size;
    unsigned char fill;
};

Held Take(size_t size, unsigned char fill)
{
    void* block = SmallBlockPool::Allocate(size);
    memset(block, fill, size);
    return {block, size, fill};
}

bool Intact(const Held& held)
{
    // A block of size 0 has no bytes to compare and counts as intact.
    auto* bytes = static_cast<const unsigned char*>(held.block);
    return std::all_of(bytes, bytes + held.size, [&](unsigned char byte) { return byte == held.fill; });
}

void Release(const std::vector<Held>& blocks)
{
    for (const Held& held : blocks)
        SmallBlockPool::Free(held.block, held.size);
}

size_t Rounded(size_t size)
{
    // Sizes go up to the next multiple of 8, with 8 as the minimum: 0 gives 8, 72 stays 72 and 100
    // gives 104.
    return std::max<size_t>(8, (size + 7) / 8 * 8);
}

// Enough blocks of a size to fill more than two slabs of its class.
size_t SlabsWorth(size_t size, size_t slabs)
{
    // The extra block makes up for the division rounding down. If slabs * kSlab were 1000, size 72
    // would give 13 + 1 = 14 blocks, or 1008 bytes, just past the target.
    return slabs * kSlab / Rounded(size) + 1;
}

// The slabs may keep after everything is freed: at most one spare for each class used.
size_t SparesAllowed(size_t classesUsed)
{
    return classesUsed * kSlab;
}

// Tests that depend on slab reuse or on growth of MappedBytes skip with this text; those that
// check only contents, null or threads still run on the heap.
constexpr const char* kForwarding = "built with a sanitizer, the pool hands every block to the heap";

TEST(SmallBlockPoolTest, BlocksOfEverySizeAreDistinctAlignedAndHoldTheirBytes)
{
    std::vector<Held> blocks;
    for (size_t size = 0; size <= SmallBlockPool::kLargestPooled; size++) {
        // Because 131 is odd, 256 blocks in a row get 256 different fills (7, 138, 13 and so on),
        // so a block that spills into a nearby one changes its bytes visibly.
        for (size_t i = 0; i < SlabsWorth(size, 2); i++)
            blocks.push_back(Take(size, (unsigned char)(blocks.size() * 131 + 7)));
    }
    for (const Held& held : blocks) {
        auto address = reinterpret_cast<uintptr_t>(held.block);
        EXPECT_EQ(address % 8, 0u) << "size " << held.size;
        // Only sizes that round to a multiple of 16 must be 16-aligned: 9 to 16 round to 16 and
        // qualify, while 17 to 24 round to 24 and need just 8.
        if (Rounded(held.size) % 16 == 0) {
            EXPECT_EQ(address % 16, 0u) << "size " << held.size;
        }
        EXPECT_TRUE(Intact(held)) << "size " << held.size;
    }
    // No two blocks overlap, counting each at least one byte long.
    std::vector<Held> byAddress = blocks;
    std::sort(byAddress.begin(), byAddress.end(), [](const Held& a, const Held& b) { return a.block < b.block; });
    // Once sorted by address, comparing each block with the one before it is enough to find any
    // overlap. Treating size 0 as one byte also requires empty blocks to have different addresses.
    for (size_t i = 1; i < byAddress.size(); i++) {
        auto* end = static_cast<char*>(byAddress[i - 1].block) + std::max<size_t>(1, byAddress[i - 1].size);
        ASSERT_LE(end, static_cast<char*>(byAddress[i].block)) << "sizes " << byAddress[i - 1].size << " and " << byAddress[i].size;
    }
    Release(blocks);
}

TEST(SmallBlockPoolTest, FreeingNullDoesNothing)
{
    size_t before = SmallBlockPool::MappedBytes();
    // One size takes the pooled path and the other the heap path, so both must accept null.
    SmallBlockPool::Free(nullptr, 72);
    SmallBlockPool::Free(nullptr, 4096);
    EXPECT_EQ(SmallBlockPool::MappedBytes(), before);
}

TEST(SmallBlockPoolTest, AFreedBlockIsHandedOutAgain)
{
    if (SmallBlockPool::kForwardsToHeap)
        GTEST_SKIP() << kForwarding;
    // Among live neighbours, and as the last block of its slab, which then stays as the spare.
    std::vector<Held> neighbours;
    for (int i = 0; i < 10; i++)
        neighbours.push_back(Take(40, 0x5A));
    // Saved because this block is freed on its own; the two Release calls below go around index 4
    // so that it isn't freed twice.
    void* middle = neighbours[4].block;
    SmallBlockPool::Free(middle, 40);
    EXPECT_EQ(SmallBlockPool::Allocate(40), middle);
    SmallBlockPool::Free(middle, 40);
    Release({neighbours.begin(), neighbours.begin() + 4});
    Release({neighbours.begin() + 5, neighbours.end()});

    for (int round = 0; round < 1000; round++) {
        void* lone = SmallBlockPool::Allocate(200);
        // Read while the block is live, so the slab is counted. Each round then empties that slab
        // twice, and it must stay mapped and give back the same address.
        size_t mapped = SmallBlockPool::MappedBytes();
        SmallBlockPool::Free(lone, 200);
        ASSERT_EQ(SmallBlockPool::MappedBytes(), mapped) << "the emptied slab was not kept as the spare";
        ASSERT_EQ(SmallBlockPool::Allocate(200), lone) << "round " << round;
        SmallBlockPool::Free(lone, 200);
    }
}

TEST(SmallBlockPoolTest, FullSlabsTakeBlocksAgainOnceSomeAreFreed)
{
    if (SmallBlockPool::kForwardsToHeap)
        GTEST_SKIP() << kForwarding;
    std::vector<Held> blocks;
    for (size_t i = 0; i < SlabsWorth(72, 4); i++)
        blocks.push_back(Take(72, (unsigned char)i));
    std::vector<Held> kept;
    for (size_t i = 0; i < blocks.size(); i++) {
        if (i % 2 == 0)
            SmallBlockPool::Free(blocks[i].block, 72);
        else
            kept.push_back(blocks[i]);
    }
    size_t mapped = SmallBlockPool::MappedBytes();
    // The loop above frees the even indexes, which is half rounded up, while this is half rounded
    // down. With 9 blocks there are 5 gaps and 4 refills, so the refills fit without a new slab.
    size_t refills = blocks.size() / 2;
    for (size_t i = 0; i < refills; i++)
        kept.push_back(Take(72, (unsigned char)(i + 99)));
    EXPECT_EQ(SmallBlockPool::MappedBytes(), mapped) << "the gaps in the old slabs were not reused";
    for (const Held& held : kept)
        ASSERT_TRUE(Intact(held));
    Release(kept);
}

TEST(SmallBlockPoolTest, LargeSizesComeFromTheHeap)
{
    if (SmallBlockPool::kForwardsToHeap)
        GTEST_SKIP() << kForwarding;
    size_t before = SmallBlockPool::MappedBytes();
    std::vector<Held> large;
    // The first size is one byte past the pooled limit, which pins down the boundary from above;
    // the loop further down pins it from below.
    for (size_t size : {SmallBlockPool::kLargestPooled + 1, size_t(1000), size_t(1) << 20})
        for (int i = 0; i < 200; i++)
            large.push_back(Take(size, (unsigned char)i));
    EXPECT_EQ(SmallBlockPool::MappedBytes(), before);
    for (const Held& held : large)
        ASSERT_TRUE(Intact(held));
    Release(large);

    // A spare slab that is already mapped could absorb one slab's worth without raising the count,
    // so more than two slabs' worth is taken to force growth.
    std::vector<Held> largestPooled;
    for (size_t i = 0; i < SlabsWorth(SmallBlockPool::kLargestPooled, 2); i++)
        largestPooled.push_back(Take(SmallBlockPool::kLargestPooled, 1));
    EXPECT_GT(SmallBlockPool::MappedBytes(), before);
    Release(largestPooled);
}

TEST(SmallBlockPoolTest, FreeingEverythingGivesTheSlabsBack)
{
    if (SmallBlockPool::kForwardsToHeap)
        GTEST_SKIP() << kForwarding;
    struct Share {
        size_t size;
        size_t count;
    };
    // The single block of 100 makes a class map a slab for almost nothing, the worst case for
    // overhead. Rounded, the payload is 21,600,000 + 15,200,000 + 400,000 + 768,000 + 104 =
    // 37,968,104 bytes.
    const Share shares[] = {{72, 300000}, {152, 100000}, {8, 50000}, {256, 3000}, {100, 1}};
    size_t before = SmallBlockPool::MappedBytes();
    std::vector<Held> blocks;
    size_t payload = 0;
    for (const Share& share : shares) {
        for (size_t i = 0; i < share.count; i++)
            blocks.push_back(Take(share.size, (unsigned char)i));
        payload += Rounded(share.size) * share.count;
    }
    // Spares left by earlier users of these classes may hold some of the blocks.
    size_t held = SmallBlockPool::MappedBytes() - before + SparesAllowed(std::size(shares));
    EXPECT_GE(held, payload);
    // Nothing but the slab heads and the tails too short for a block: no cost per block.
    EXPECT_LE(held, payload + payload / 50 + 2 * SparesAllowed(std::size(shares)));

    // Freed in an order that empties no slab before the last round.
    for (size_t stride = 0; stride < 3; stride++)
        for (size_t i = stride; i < blocks.size(); i += 3)
            SmallBlockPool::Free(blocks[i].block, blocks[i].size);
    // Each of the five classes may keep one empty slab; everything else mapped since the first
    // reading must be gone.
    EXPECT_LE(SmallBlockPool::MappedBytes(), before + SparesAllowed(std::size(shares)));
}

// A queue from a thread that makes blocks to one that checks and frees them, as glyphs made
// on a document's worker are deleted on its window's thread.
class Handover {
public:
    // Passing the Held hands the block over: the receiver must free it. The lock also makes the
    // fill bytes written by the maker visible to the thread that checks them.
    void Put(const Held& held)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mQueue.push_back(held);
        mReady.notify_one();
    }
    void Close()
    {
        std::lock_guard<std::mutex> guard(mLock);
        mClosed = true;
        mReady.notify_one();
    }
    // False once the queue is closed and empty.
    bool Get(Held& held)
    {
        std::unique_lock<std::mutex> guard(mLock);
        // Closing wakes the reader but doesn't discard what is queued, so blocks put before Close
        // are still delivered; an empty queue after this wait means closed.
        mReady.wait(guard, [&] { return mClosed || !mQueue.empty(); });
        if (mQueue.empty())
            return false;
        held = mQueue.front();
        mQueue.pop_front();
        return true;
    }

private:
    std::mutex mLock;
    std::condition_variable mReady;
    std::deque<Held> mQueue;
    bool mClosed = false;
};

TEST(SmallBlockPoolTest, BlocksMadeOnOneThreadAndFreedOnAnotherStayIntact)
{
    constexpr int kPairs = 3;
    constexpr int kBlocksEach = 60000;
    constexpr size_t kSizes[] = {72, 152, 24};
    size_t before = SmallBlockPool::MappedBytes();
    // Sized once and never grown, since the threads hold references to it and a Handover, with its
    // mutex, can't be moved.
    std::vector<Handover> handovers(kPairs);
    // Slots 0 to 2 belong to the freeing threads and 3 to 5 to the threads that free their own
    // blocks. Each slot has a single writer, so no lock is needed, and the totals are read after
    // the joins.
    std::vector<int> damaged(kPairs * 2, 0);
    std::vector<std::thread> threads;
    for (int pair = 0; pair < kPairs; pair++) {
        threads.emplace_back([&, pair] {
            for (int i = 0; i < kBlocksEach; i++)
                handovers[pair].Put(Take(kSizes[i % 3], (unsigned char)(pair * 50 + i)));
            handovers[pair].Close();
        });
        threads.emplace_back([&, pair] {
            Held held;
            while (handovers[pair].Get(held)) {
                damaged[pair] += !Intact(held);
                SmallBlockPool::Free(held.block, held.size);
            }
        });
    }
    // Threads that make and free their own blocks of the same sizes meanwhile.
    for (int own = 0; own < kPairs; own++) {
        threads.emplace_back([&, own] {
            std::vector<Held> mine;
            for (int round = 0; round < 20; round++) {
                // Adding the round shifts the order of sizes, so round 0 starts with 72 and round
                // 1 with 152, and freed blocks are reused in a different pattern.
                for (int i = 0; i < 3000; i++)
                    mine.push_back(Take(kSizes[(i + round) % 3], (unsigned char)(own * 70 + i + round)));
                for (const Held& held : mine)
                    damaged[kPairs + own] += !Intact(held);
                Release(mine);
                mine.clear();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int count : damaged)
        EXPECT_EQ(count, 0);
    if (!SmallBlockPool::kForwardsToHeap) {
        EXPECT_LE(SmallBlockPool::MappedBytes(), before + SparesAllowed(std::size(kSizes)));
    }
}

TEST(SmallBlockPoolTest, RunningOutOfMemoryThrowsBadAlloc)
{
    if (SmallBlockPool::kForwardsToHeap)
        GTEST_SKIP() << kForwarding;
    // This style runs the binary afresh for the child, and the address space limit set there
    // doesn't touch the rest of the test run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto exhaust = [] {
        // Room for a few megabytes more than the process holds now.
        long pages = 0;
        if (FILE* statm = fopen("/proc/self/statm", "r")) {
            if (fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            fclose(statm);
        }
        // The first number in statm is the total address space in pages, the same quantity
        // RLIMIT_AS limits in bytes. With 4096-byte pages, 10,000 pages give 40,960,000 +
        // 16,777,216 = 57,737,216.
        rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (16u << 20);
        rlimit cap = {limit, limit};
        // Exit code 2 means the limit couldn't be set and 1 that the loop ended without an
        // exception; the test accepts only 0.
        if (pages == 0 || setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(2);
        try {
            // The blocks are kept on purpose. About 233,000 of them fill 16 MiB, so the limit is
            // reached long before the loop's end.
            for (size_t i = 0; i < (1u << 30); i++)
                SmallBlockPool::Allocate(72);
        } catch (const std::bad_alloc&) {
            _exit(0);
        }
        _exit(1);
    };
    EXPECT_EXIT(exhaust(), testing::ExitedWithCode(0), "");
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with this macro, while Clang is asked through __has_feature; a
// compiler with neither counts as not having it.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(SmallBlockPoolTest, AddressSanitizerSeesEachBlockOnItsOwn)
{
    if (!kAddressSanitizer)
        GTEST_SKIP() << "needs AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The write is caught only if the block went back to the heap by itself, which is what
    // forwarding provides. The volatile access keeps the compiler from dropping a store whose
    // result is unused.
    auto useAfterFree = [] {
        void* block = SmallBlockPool::Allocate(72);
        SmallBlockPool::Free(block, 72);
        *static_cast<volatile char*>(block) = 1;
    };
    EXPECT_DEATH(useAfterFree(), "heap-use-after-free");
}

}  // namespace
