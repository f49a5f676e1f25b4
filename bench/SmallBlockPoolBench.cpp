// Small blocks as glyphs use them: N blocks of one size made, then all freed, from the pool
// and from the general heap (::operator new, that is glibc malloc) in the same run. The
// sizes are those of a text glyph (72) and a table cell (152). The cost of a block must not
// grow with N; "bytes/object" is what a block holds of memory while all N are live.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <new>
#include <thread>
#include <vector>

#include "foundation/SmallBlockPool.h"

namespace {

struct Pool {
    static void* Allocate(size_t size) { return SmallBlockPool::Allocate(size); }
    static void Free(void* block, size_t size) { SmallBlockPool::Free(block, size); }
    static size_t Held() { return SmallBlockPool::MappedBytes(); }
};

struct Heap {
    static void* Allocate(size_t size) { return ::operator new(size); }
    static void Free(void* block, size_t size) { ::operator delete(block, size); }
    // The main arena's bytes in use, headers and rounding included.
    static size_t Held() { return mallinfo2().uordblks; }
};

template <class Allocator>
void MakeAndFree(std::vector<void*>& blocks, size_t size)
{
    for (void*& block : blocks) {
        block = Allocator::Allocate(size);
        // Touch it, as a constructor would.
        *static_cast<char*>(block) = 1;
    }
    for (void* block : blocks)
        Allocator::Free(block, size);
}

// Measured once on the main thread, outside the timing.
template <class Allocator>
double BytesPerObject(std::vector<void*>& blocks, size_t size)
{
    size_t before = Allocator::Held();
    for (void*& block : blocks)
        block = Allocator::Allocate(size);
    double held = double(Allocator::Held() - before);
    for (void* block : blocks)
        Allocator::Free(block, size);
    return held / double(blocks.size());
}

template <class Allocator, size_t kSize>
void BM_MakeAndFree(benchmark::State& state)
{
    std::vector<void*> blocks(size_t(state.range(0)));
    if (state.threads() == 1)
        state.counters["bytes/object"] = BytesPerObject<Allocator>(blocks, kSize);
    for (auto _ : state) {
        MakeAndFree<Allocator>(blocks, kSize);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

// N blocks stay live while every eighth is freed and made again, as a page's glyphs are
// replaced piecemeal: no slab empties, so this is the pool's own cost without the system's.
template <class Allocator, size_t kSize>
void BM_Churn(benchmark::State& state)
{
    std::vector<void*> blocks(size_t(state.range(0)));
    for (void*& block : blocks)
        block = Allocator::Allocate(kSize);
    for (auto _ : state) {
        for (size_t i = 0; i < blocks.size(); i += 8) {
            Allocator::Free(blocks[i], kSize);
            blocks[i] = Allocator::Allocate(kSize);
        }
        benchmark::ClobberMemory();
    }
    for (void* block : blocks)
        Allocator::Free(block, kSize);
    state.SetItemsProcessed(state.iterations() * state.range(0) / 8);
}

// Blocks made on one thread and freed on another, as a document's worker builds glyphs
// that its window's thread deletes.
template <class Allocator, size_t kSize>
void BM_FreeOnAnotherThread(benchmark::State& state)
{
    std::vector<void*> blocks(size_t(state.range(0)));
    for (auto _ : state) {
        for (void*& block : blocks)
            block = Allocator::Allocate(kSize);
        std::thread freeing([&] {
            for (void* block : blocks)
                Allocator::Free(block, kSize);
        });
        freeing.join();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

constexpr int64_t kSmall = 64 * 1024;
constexpr int64_t kLarge = 1024 * 1024;

}  // namespace

BENCHMARK_TEMPLATE(BM_MakeAndFree, Pool, 72)->Arg(kSmall)->Arg(kLarge)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MakeAndFree, Heap, 72)->Arg(kSmall)->Arg(kLarge)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MakeAndFree, Pool, 152)->Arg(kSmall)->Arg(kLarge)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MakeAndFree, Heap, 152)->Arg(kSmall)->Arg(kLarge)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
// Four threads at once on one size class: what its lock costs under contention.
BENCHMARK_TEMPLATE(BM_MakeAndFree, Pool, 72)->Arg(kSmall)->Threads(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MakeAndFree, Heap, 72)->Arg(kSmall)->Threads(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Churn, Pool, 72)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Churn, Heap, 72)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FreeOnAnotherThread, Pool, 72)->Arg(kSmall)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FreeOnAnotherThread, Heap, 72)->Arg(kSmall)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
