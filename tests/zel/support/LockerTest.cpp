/*
 * Tests a recursive lock with a second thread competing for it. The main thread holds the lock
 * while a contender tries to take it with a timeout and records the outcome in shared atomics.
 * Tests then wait until the contender is really queued before they unlock, advance the clock or
 * kill it, since otherwise they would pass without any contention. Timeout tests run on a virtual
 * clock and so need no real waiting.
 */
#include <atomic>

#include <gtest/gtest.h>

#include "tests/support/VirtualClock.h"
#include "tests/support/WaitUntil.h"
#include "zel/kernel/OS.h"
#include "zel/support/ZLocker.h"

namespace {

struct Contender {
    ZLocker* locker;
    bigtime_t timeout;
    // Z_ERROR stands for "no answer yet"; the tests read it while the thread may still be waiting.
    std::atomic<status_t> result{Z_ERROR};
    std::atomic<int32> requestsSeen{0};
};

status_t TryLock(void* data)
{
    auto* contender = static_cast<Contender*>(data);
    contender->result = contender->locker->LockWithTimeout(contender->timeout);
    if (contender->result == Z_OK) {
        // Read while the lock is held, so the count includes this thread's own request.
        contender->requestsSeen = contender->locker->CountLockRequests();
        contender->locker->Unlock();
    }
    return Z_OK;
}

thread_id StartContender(Contender* contender)
{
    // The thread gets the bare pointer, so the caller has to wait for it before the contender goes
    // out of scope.
    thread_id thread = spawn_thread(TryLock, "contender", Z_NORMAL_PRIORITY, contender);
    resume_thread(thread);
    return thread;
}

}  // namespace

TEST(Locker, NestsForItsHolder)
{
    ZLocker locker("nesting");
    EXPECT_FALSE(locker.IsLocked());
    EXPECT_EQ(locker.LockingThread(), -1);
    ASSERT_TRUE(locker.Lock());
    ASSERT_EQ(locker.LockWithTimeout(0), Z_OK);
    EXPECT_EQ(locker.CountLocks(), 2);
    // Nesting raises the lock count but not the request count, which counts the holder once.
    EXPECT_EQ(locker.CountLockRequests(), 1);
    EXPECT_EQ(locker.LockingThread(), find_thread(nullptr));
    locker.Unlock();
    EXPECT_TRUE(locker.IsLocked()) << "one unlock per lock";
    locker.Unlock();
    EXPECT_FALSE(locker.IsLocked());
    locker.Unlock();  // unbalanced unlock is ignored
    EXPECT_EQ(locker.CountLocks(), 0);
}

TEST(Locker, OtherThreadGetsItOnlyAfterTheLastUnlock)
{
    ZLocker locker;
    ASSERT_TRUE(locker.Lock());
    ASSERT_TRUE(locker.Lock());
    Contender contender{&locker, Z_INFINITE_TIMEOUT};
    thread_id thread = StartContender(&contender);
    // Two requests mean the holder plus one waiter. Without this wait, the check after the first
    // unlock could pass merely because the other thread had not started.
    EXPECT_TRUE(WaitUntil([&] { return locker.CountLockRequests() >= 2; })) << "the other thread never asked";
    locker.Unlock();
    EXPECT_EQ(contender.result.load(), Z_ERROR) << "still held once";
    locker.Unlock();
    wait_for_thread(thread, nullptr);
    EXPECT_EQ(contender.result.load(), Z_OK);
    EXPECT_EQ(contender.requestsSeen.load(), 1);
}

TEST(Locker, UnlockFromANonHolderIsIgnored)
{
    ZLocker locker;
    ASSERT_TRUE(locker.Lock());
    thread_id other = spawn_thread(
        [](void* data) -> status_t {
            static_cast<ZLocker*>(data)->Unlock();
            return Z_OK;
        },
        "stranger", Z_NORMAL_PRIORITY, &locker);
    wait_for_thread(other, nullptr);
    EXPECT_TRUE(locker.IsLocked());
    locker.Unlock();
}

TEST(Locker, AutolockReleasesAtScopeEnd)
{
    ZLocker locker;
    {
        ZAutolock autolock(locker);
        EXPECT_TRUE(autolock.IsLocked());
        EXPECT_TRUE(locker.IsLocked());
    }
    EXPECT_FALSE(locker.IsLocked());
}

class LockerOnVirtualTime : public VirtualClockTest {};

TEST_F(LockerOnVirtualTime, TimeOutFromAnotherThreadHoldsNothing)
{
    ZLocker locker;
    ASSERT_TRUE(locker.Lock());
    Contender contender{&locker, 500'000};
    thread_id thread = StartContender(&contender);
    // One unit short of the 500'000 timeout; the single step that follows completes it.
    AdvanceWhenWaiting(499'999);
    EXPECT_EQ(contender.result.load(), Z_ERROR);
    mClock.Advance(1);
    wait_for_thread(thread, nullptr);
    EXPECT_EQ(contender.result.load(), Z_TIMED_OUT);
    // The timed-out request has been withdrawn, leaving only the holder's.
    EXPECT_EQ(locker.CountLockRequests(), 1);
    EXPECT_EQ(locker.LockingThread(), find_thread(nullptr));
    locker.Unlock();
}

TEST_F(LockerOnVirtualTime, CancelledWaiterGivesUp)
{
    ZLocker locker;
    ASSERT_TRUE(locker.Lock());
    Contender contender{&locker, 60'000'000};
    thread_id thread = StartContender(&contender);
    // The kill has to hit a thread already asleep in the lock for the interrupted result to be
    // tested.
    ASSERT_TRUE(mClock.WaitForTimedWaiters(1));
    kill_thread(thread);
    wait_for_thread(thread, nullptr);
    EXPECT_EQ(contender.result.load(), Z_INTERRUPTED);
    locker.Unlock();
}
