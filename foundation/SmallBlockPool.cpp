#include "foundation/SmallBlockPool.h"

#include <sys/mman.h>

#include <atomic>
#include <cassert>
#include <cstdint>
#include <mutex>
#include <new>

namespace {

constexpr size_t kGranule = SmallBlockPool::kGranule;
constexpr size_t kSlabBytes = SmallBlockPool::kSlabBytes;
// Blocks start a cache line into their slab, so that blocks whose size is a multiple of 16
// are 16-aligned too.
constexpr uint32_t kHeaderBytes = 64;

// A freed block links to the next free block of its slab through its first bytes.
struct FreeBlock {
    FreeBlock* next;
};

// The head of every slab. Blocks are handed out from the free list first, then from the
// never-used space at `bump`, which keeps a fresh slab's untouched pages unfaulted.
struct Slab {
    Slab* prev;
    Slab* next;
    FreeBlock* freeBlocks;
    uint32_t live;
    uint32_t bump;
    // Whether the slab is in its class's list of slabs with room.
    bool listed;
};
static_assert(sizeof(Slab) <= kHeaderBytes);
static_assert((kSlabBytes & (kSlabBytes - 1)) == 0, "slabs are found by masking");

std::atomic<size_t> sMappedBytes{0};

Slab* SlabOf(void* block)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kSlabBytes - 1));
}

bool IsSlabAligned(void* address)
{
    return (reinterpret_cast<uintptr_t>(address) & (kSlabBytes - 1)) == 0;
}

// A fresh mapping of kSlabBytes aligned to its size. The kernel usually places a mapping
// right below the previous one, which is then aligned already; otherwise map twice the size
// and cut the ends off.
void* MapAlignedSlab()
{
    void* address = mmap(nullptr, kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        throw std::bad_alloc();
    if (IsSlabAligned(address))
        return address;
    munmap(address, kSlabBytes);
    auto* wide = static_cast<char*>(
        mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (wide == MAP_FAILED)
        throw std::bad_alloc();
    size_t lead = kSlabBytes - (reinterpret_cast<uintptr_t>(wide) & (kSlabBytes - 1));
    if (lead == kSlabBytes)
        lead = 0;
    if (lead > 0)
        munmap(wide, lead);
    munmap(wide + lead + kSlabBytes, kSlabBytes - lead);
    return wide + lead;
}

void UnmapSlab(Slab* slab)
{
    munmap(slab, kSlabBytes);
    sMappedBytes.fetch_sub(kSlabBytes, std::memory_order_relaxed);
}

// Empties a slab, whether fresh or the last of its blocks just came back.
void ResetSlab(Slab* slab)
{
    slab->freeBlocks = nullptr;
    slab->live = 0;
    slab->bump = kHeaderBytes;
    slab->listed = false;
}

// One size class: its slabs with room in a list, most recently opened first, and a spare.
class SizeClass {
public:
    void* Take(size_t blockBytes)
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mRoom == nullptr)
            Link(FreshSlab());
        Slab* slab = mRoom;
        void* block = CutBlock(slab, blockBytes);
        if (slab->freeBlocks == nullptr && slab->bump + blockBytes > kSlabBytes)
            Unlink(slab);
        return block;
    }

    // Returns a slab left empty for the caller to unmap outside the lock, or null.
    Slab* Give(void* block)
    {
        Slab* slab = SlabOf(block);
        std::lock_guard<std::mutex> guard(mLock);
        assert(slab->live > 0);
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = slab->freeBlocks;
        slab->freeBlocks = freed;
        if (--slab->live > 0) {
            if (!slab->listed)
                Link(slab);
            return nullptr;
        }
        if (slab->listed)
            Unlink(slab);
        if (mSpare != nullptr)
            return slab;
        ResetSlab(slab);
        mSpare = slab;
        return nullptr;
    }

private:
    Slab* FreshSlab()
    {
        Slab* slab = mSpare;
        mSpare = nullptr;
        if (slab == nullptr) {
            slab = static_cast<Slab*>(MapAlignedSlab());
            sMappedBytes.fetch_add(kSlabBytes, std::memory_order_relaxed);
            ResetSlab(slab);
        }
        return slab;
    }

    static void* CutBlock(Slab* slab, size_t blockBytes)
    {
        slab->live++;
        if (FreeBlock* block = slab->freeBlocks) {
            slab->freeBlocks = block->next;
            return block;
        }
        void* block = reinterpret_cast<char*>(slab) + slab->bump;
        slab->bump += uint32_t(blockBytes);
        return block;
    }

    void Link(Slab* slab)
    {
        slab->prev = nullptr;
        slab->next = mRoom;
        if (mRoom != nullptr)
            mRoom->prev = slab;
        mRoom = slab;
        slab->listed = true;
    }

    void Unlink(Slab* slab)
    {
        if (slab->prev != nullptr)
            slab->prev->next = slab->next;
        else
            mRoom = slab->next;
        if (slab->next != nullptr)
            slab->next->prev = slab->prev;
        slab->listed = false;
    }

    std::mutex mLock;
    Slab* mRoom = nullptr;
    Slab* mSpare = nullptr;
};

// Constant-initialized, so that objects made or deleted during static construction or
// destruction still find their pool.
constinit SizeClass sClasses[SmallBlockPool::kClassCount];

size_t ClassIndex(size_t size)
{
    return size == 0 ? 0 : (size - 1) / kGranule;
}

}  // namespace

void* SmallBlockPool::Allocate(size_t size)
{
    if (kForwardsToHeap || size > kLargestPooled)
        return ::operator new(size);
    size_t index = ClassIndex(size);
    return sClasses[index].Take((index + 1) * kGranule);
}

void SmallBlockPool::Free(void* block, size_t size)
{
    if (block == nullptr)
        return;
    if (kForwardsToHeap || size > kLargestPooled) {
        ::operator delete(block);
        return;
    }
    if (Slab* empty = sClasses[ClassIndex(size)].Give(block))
        UnmapSlab(empty);
}

size_t SmallBlockPool::MappedBytes()
{
    return sMappedBytes.load(std::memory_order_relaxed);
}
