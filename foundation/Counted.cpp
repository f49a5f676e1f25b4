/*
 * Counts with atomic_add, which answers the old value, so Dereference subtracts one again.
 */
#include "foundation/Counted.h"

#include "zel/kernel/OS.h"

Counted::~Counted() = default;

void Counted::Reference()
{
    atomic_add(&mCount, 1);
}

int32 Counted::Dereference()
{
    int32 count = atomic_add(&mCount, -1) - 1;
    if (count == 0)
        delete this;
    return count;
}
