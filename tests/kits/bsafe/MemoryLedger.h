#pragma once
// The toolkit's memory functions for its tests: every block is recorded with its size, so
// a test can see that all were given back and wiped first, and can make the n-th
// allocation fail.

#include <cstddef>

struct MemoryLedger {
    size_t liveBlocks = 0;
    size_t allocations = 0;
    size_t unwipedFrees = 0;     // blocks given back with a non-zero byte in them
    long failAllocation = -1;    // the index of the allocation that fails, -1 for none
};

// The ledger of the running test; Reset starts a new one.
MemoryLedger& Ledger();
void ResetLedger();
