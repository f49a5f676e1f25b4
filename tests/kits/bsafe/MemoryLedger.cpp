/*
 * Backs the toolkit's memory hooks with malloc and free, sharing one ledger and one map from block
 * address to size. T_malloc enters a block, and T_free scans it for non-zero bytes before dropping
 * its entry. T_realloc is built from those two, so it counts as an allocation and as a free.
 */
#include "tests/kits/bsafe/MemoryLedger.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "kits/bsafe/BSafe.h"

namespace {

MemoryLedger sLedger;
std::map<void*, size_t> sSizes;

}  // namespace

MemoryLedger& Ledger()
{
    return sLedger;
}

void ResetLedger()
{
    sLedger = MemoryLedger{};
    sSizes.clear();
}

extern "C" {

POINTER T_malloc(unsigned int size)
{
    // The count advances for the failing call too: with failAllocation 2 the third call returns
    // null and the fourth succeeds.
    if (long(sLedger.allocations++) == sLedger.failAllocation)
        return nullptr;
    size_t real = size == 0 ? 1 : size;
    void* block = malloc(real);
    memset(block, 0xa5, real);  // so that an unwiped block shows
    sSizes[block] = real;
    sLedger.liveBlocks++;
    return static_cast<POINTER>(block);
}

POINTER T_realloc(POINTER block, unsigned int size)
{
    POINTER grown = T_malloc(size);
    if (grown && block)
        memcpy(grown, block, std::min<size_t>(sSizes[block], size == 0 ? 1 : size));
    // The old block goes even when no new one was had, so after a null the caller no longer owns
    // it.
    T_free(block);
    return grown;
}

void T_free(POINTER block)
{
    if (!block)
        return;
    size_t size = sSizes[block];
    for (size_t i = 0; i < size; i++)
        if (block[i] != 0) {
            sLedger.unwipedFrees++;
            break;
        }
    sSizes.erase(block);
    sLedger.liveBlocks--;
    free(block);
}

void T_memset(POINTER block, int value, unsigned int length)
{
    if (length > 0)
        memset(block, value, length);
}

void T_memcpy(POINTER to, const unsigned char* from, unsigned int length)
{
    if (length > 0)
        memcpy(to, from, length);
}

void T_memmove(POINTER to, const unsigned char* from, unsigned int length)
{
    if (length > 0)
        memmove(to, from, length);
}

int T_memcmp(const unsigned char* first, const unsigned char* second, unsigned int length)
{
    return length == 0 ? 0 : memcmp(first, second, length);
}

}  // extern "C"
