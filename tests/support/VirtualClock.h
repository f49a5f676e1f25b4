#pragma once
// A test fixture that runs every test on a virtual clock: time stands still until the test
// advances it, so time-outs are tested without sleeping.

#include <gtest/gtest.h>

#include "zel/kernel/Clock.h"

class VirtualClockTest : public testing::Test {
protected:
    void SetUp() override { ZSetClock(&mClock); }
    void TearDown() override { ZSetClock(nullptr); }

    // Advances the clock once `waiters` threads sit in a timed wait.
    void AdvanceWhenWaiting(bigtime_t microseconds, int32 waiters = 1)
    {
        ASSERT_TRUE(mClock.WaitForTimedWaiters(waiters));
        mClock.Advance(microseconds);
    }

    ZVirtualClock mClock;
};
