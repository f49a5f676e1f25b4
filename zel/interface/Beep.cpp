/*
 * Keeps the count in an atomic, so threads may beep concurrently.
 */
#include "zel/interface/Beep.h"

#include <atomic>

namespace {

std::atomic<int32> sBeeps{0};

}  // namespace

void Beep()
{
    sBeeps++;
}

int32 BeepCount()
{
    return sBeeps.load();
}
