#pragma once
// Fixed-size blocks for the many small objects of a page (glyphs above all), without the
// per-block header and rounding of the general heap. Meant as the body of a class's own
// operator new and sized operator delete:
//
//     static void* operator new(size_t size) { return SmallBlockPool::Allocate(size); }
//     static void operator delete(void* block, size_t size) { SmallBlockPool::Free(block, size); }
//
// Sizes are rounded up to a multiple of kGranule, one size class each up to kLargestPooled;
// larger sizes go to the general heap. A class cuts its blocks from slabs of kSlabBytes,
// each aligned to its size, so a block finds its slab by masking its address. A slab goes
// back to the system when its last block is freed, except that each class keeps one empty
// slab as a spare, so that making and deleting one object in a loop maps nothing.
//
// Blocks are aligned to 8 bytes (to 16 where the rounded size is a multiple of 16). Any
// thread may allocate and any thread may free: each class has its own lock.
//
// Built with AddressSanitizer or ThreadSanitizer, the pool hands every call to the general
// heap, so that the sanitizers see each object on its own (kForwardsToHeap).

#include <cstddef>

class SmallBlockPool {
public:
    static constexpr size_t kGranule = 8;
    static constexpr size_t kLargestPooled = 256;
    static constexpr size_t kClassCount = kLargestPooled / kGranule;
    static constexpr size_t kSlabBytes = 64 * 1024;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr bool kForwardsToHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    static constexpr bool kForwardsToHeap = true;
#else
    static constexpr bool kForwardsToHeap = false;
#endif
#else
    static constexpr bool kForwardsToHeap = false;
#endif

    // A block of at least `size` bytes (0 counts as 1). Throws std::bad_alloc when no
    // memory can be had.
    static void* Allocate(size_t size);
    // Gives back a block from Allocate; `size` must be the size it was asked for. Null is
    // ignored.
    static void Free(void* block, size_t size);

    // Bytes held in slabs right now, spares included; 0 when the pool forwards to the heap.
    static size_t MappedBytes();
};
