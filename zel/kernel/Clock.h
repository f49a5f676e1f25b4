#pragma once
// The one clock behind system_time, snooze and every time-out. Tests install a virtual
// clock: time then stands still until the test advances it, and every bounded wait in the
// process (semaphores, locks, message ports, sleeps) follows the virtual time.

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "zel/kernel/BaseTypes.h"

class ZClock {
public:
    virtual ~ZClock() = default;
    // Monotonic microseconds (since boot for the real clock).
    virtual bigtime_t Now() const = 0;
    // Wall-clock microseconds since the epoch.
    virtual bigtime_t WallNow() const = 0;
    virtual bool IsVirtual() const = 0;
};

// A clock that moves only when told to. Advancing it wakes every timed wait so that it can
// see whether its deadline has passed.
class ZVirtualClock : public ZClock {
public:
    explicit ZVirtualClock(bigtime_t start = 1'000'000, bigtime_t wallStart = 1'700'000'000'000'000);

    bigtime_t Now() const override { return mNow.load(); }
    bigtime_t WallNow() const override { return mWallStart + (mNow.load() - mStart); }
    bool IsVirtual() const override { return true; }

    void Advance(bigtime_t microseconds);
    // Waits in real time (at most realTimeout µs) until at least `count` threads are blocked
    // in a timed wait on this clock; returns whether they are. Lets a test advance time only
    // once the code under test has reached its wait.
    bool WaitForTimedWaiters(int32 count, bigtime_t realTimeout = 5'000'000);
    int32 CountTimedWaiters() const;

private:
    std::atomic<bigtime_t> mNow;
    const bigtime_t mStart;
    const bigtime_t mWallStart;
};

// The process clock. The real clock is installed until a test calls ZSetClock; ZSetClock
// with null restores the real clock. Installing a clock while threads wait is not supported.
ZClock& ZCurrentClock();
void ZSetClock(ZClock* clock);

// A bounded wait on a condition variable that honours the process clock (real or virtual)
// and thread cancellation (kill_thread). Create it BEFORE taking the mutex, then lock and
// call Wait with the predicate; it must outlive the lock:
//     ZBlockingWait wait(mMutex, mCondition, deadline);
//     std::unique_lock<std::mutex> lock(mMutex);
//     status_t status = wait.Wait(lock, [&] { return mReady; });
// That order lets a clock advance or a cancellation take the waiter's mutex before it
// notifies, so no wake-up is ever lost. Code that makes the predicate true notifies `cv`
// while holding the same mutex, as usual.
class ZBlockingWait {
public:
    // `deadline` is an absolute time on the process clock, or Z_INFINITE_TIMEOUT.
    ZBlockingWait(std::mutex& mutex, std::condition_variable& cv, bigtime_t deadline);
    ~ZBlockingWait();
    ZBlockingWait(const ZBlockingWait&) = delete;
    ZBlockingWait& operator=(const ZBlockingWait&) = delete;

    // Z_OK once the predicate holds, Z_TIMED_OUT past the deadline, Z_INTERRUPTED when the
    // calling thread has been cancelled.
    template <typename Predicate>
    status_t Wait(std::unique_lock<std::mutex>& lock, Predicate ready)
    {
        for (;;) {
            if (ready())
                return 0;
            status_t status = WaitOnce(lock);
            if (status != 0)
                return ready() ? 0 : status;
            // woken: test the predicate again
        }
    }

    // Deadline for a relative time-out, saturating (a huge time-out never wraps).
    static bigtime_t DeadlineAfter(bigtime_t timeout);

private:
    status_t WaitOnce(std::unique_lock<std::mutex>& lock);

    std::mutex& mMutex;
    std::condition_variable& mCondition;
    bigtime_t mDeadline;
    struct Registration;
    Registration* mRegistration;
};
