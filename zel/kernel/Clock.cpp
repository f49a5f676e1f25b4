/*
 * Supplies the process time and the machinery by which a blocked thread notices a deadline, a
 * virtual time step or a cancellation. A ZBlockingWait enters its mutex and condition in its
 * thread's own list and, under a virtual clock, also in a process-wide list.
 * ZVirtualClock::Advance notifies through the process-wide list, and woken threads then judge for
 * themselves, in WaitOnce, whether their time is up. The destructor leaves both lists and must run
 * with the waiter's mutex released.
 */
#include "zel/kernel/Clock.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "zel/kernel/KernelPrivate.h"
#include "zel/kernel/StatusCodes.h"

using zel_kernel::WaitSlot;

namespace {

// Drops the part below a microsecond: 2 s and 345,678,901 ns give 2,345,678.
bigtime_t ReadClock(clockid_t id)
{
    timespec ts;
    clock_gettime(id, &ts);
    return bigtime_t(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

class ZRealClock : public ZClock {
public:
    bigtime_t Now() const override { return ReadClock(CLOCK_MONOTONIC); }
    bigtime_t WallNow() const override { return ReadClock(CLOCK_REALTIME); }
    bool IsVirtual() const override { return false; }
};

// Never destroyed: threads that are still running while the process exits may ask the time.
ZRealClock& sRealClock = *new ZRealClock;
std::atomic<ZClock*> sClock{&sRealClock};

// Waits registered while a virtual clock is installed, so that advancing it can wake them.
// Never destroyed: detached threads may still use it while the process exits.
std::mutex& sVirtualWaitsLock = *new std::mutex;
std::condition_variable& sVirtualWaitsChanged = *new std::condition_variable;
std::vector<WaitSlot*>& sVirtualWaits = *new std::vector<WaitSlot*>;

// The caller holds sVirtualWaitsLock. Waits without a deadline are in the list too, but are not
// counted.
int32 CountTimed()
{
    return int32(std::count_if(sVirtualWaits.begin(), sVirtualWaits.end(), [](WaitSlot* s) { return s->timed; }));
}

}  // namespace

ZClock& ZCurrentClock()
{
    return *sClock.load();
}

void ZSetClock(ZClock* clock)
{
    sClock.store(clock ? clock : &sRealClock);
}

ZVirtualClock::ZVirtualClock(bigtime_t start, bigtime_t wallStart)
    : mNow(start), mStart(start), mWallStart(wallStart)
{
}

void ZVirtualClock::Advance(bigtime_t microseconds)
{
    std::lock_guard<std::mutex> registry(sVirtualWaitsLock);
    // Time moves before any waiter is notified, so a woken thread reads the new time. A negative
    // step counts as 0.
    mNow.fetch_add(std::max<bigtime_t>(0, microseconds));
    for (WaitSlot* slot : sVirtualWaits) {
        // With the waiter's mutex held here, the waiter either has yet to check the time or is
        // already asleep, so the notification cannot fall between the two.
        std::lock_guard<std::mutex> waiter(*slot->mutex);
        slot->condition->notify_all();
    }
}

bool ZVirtualClock::WaitForTimedWaiters(int32 count, bigtime_t realTimeout)
{
    std::unique_lock<std::mutex> registry(sVirtualWaitsLock);
    return sVirtualWaitsChanged.wait_for(registry, std::chrono::microseconds(realTimeout),
                                         [&] { return CountTimed() >= count; });
}

int32 ZVirtualClock::CountTimedWaiters() const
{
    std::lock_guard<std::mutex> registry(sVirtualWaitsLock);
    return CountTimed();
}

struct ZBlockingWait::Registration {
    WaitSlot slot;
    zel_kernel::ThreadRecord* thread;
    bool onVirtualClock;
};

ZBlockingWait::ZBlockingWait(std::mutex& mutex, std::condition_variable& cv, bigtime_t deadline)
    : mMutex(mutex), mCondition(cv), mDeadline(deadline),
      mRegistration(new Registration{{&mutex, &cv, deadline != Z_INFINITE_TIMEOUT}, nullptr, false})
{
    zel_kernel::ThreadRecord& thread = zel_kernel::CurrentThread();
    mRegistration->thread = &thread;
    {
        std::lock_guard<std::mutex> guard(thread.waitsLock);
        thread.waits.push_back(&mRegistration->slot);
    }
    if (ZCurrentClock().IsVirtual()) {
        std::lock_guard<std::mutex> registry(sVirtualWaitsLock);
        sVirtualWaits.push_back(&mRegistration->slot);
        mRegistration->onVirtualClock = true;
        sVirtualWaitsChanged.notify_all();
    }
}

ZBlockingWait::~ZBlockingWait()
{
    WaitSlot* slot = &mRegistration->slot;
    // Goes by the flag set at construction, not by the clock installed now, so that exactly the
    // entry that was made is removed.
    if (mRegistration->onVirtualClock) {
        std::lock_guard<std::mutex> registry(sVirtualWaitsLock);
        sVirtualWaits.erase(std::find(sVirtualWaits.begin(), sVirtualWaits.end(), slot));
        sVirtualWaitsChanged.notify_all();
    }
    zel_kernel::ThreadRecord& thread = *mRegistration->thread;
    {
        std::lock_guard<std::mutex> guard(thread.waitsLock);
        thread.waits.erase(std::find(thread.waits.begin(), thread.waits.end(), slot));
    }
    delete mRegistration;
}

bigtime_t ZBlockingWait::DeadlineAfter(bigtime_t timeout)
{
    if (timeout == Z_INFINITE_TIMEOUT)
        return Z_INFINITE_TIMEOUT;
    bigtime_t now = ZCurrentClock().Now();
    // Subtracting avoids the overflow: with now at 1,000,000, a timeout above INT64_MAX -
    // 1,000,000 becomes infinite instead of wrapping.
    if (timeout > Z_INFINITE_TIMEOUT - now)
        return Z_INFINITE_TIMEOUT;
    return now + std::max<bigtime_t>(0, timeout);
}

// Z_OK means only that one sleep ended, perhaps spuriously or after a slice, so Wait tests its
// predicate and calls again. On the real clock a 90-minute wait sleeps for up to 60 minutes, then
// for the rest.
status_t ZBlockingWait::WaitOnce(std::unique_lock<std::mutex>& lock)
{
    if (mRegistration->thread->cancelled.load())
        return Z_INTERRUPTED;
    ZClock& clock = ZCurrentClock();
    if (mDeadline == Z_INFINITE_TIMEOUT || clock.IsVirtual()) {
        if (mDeadline != Z_INFINITE_TIMEOUT && clock.Now() >= mDeadline)
            return Z_TIMED_OUT;
        // Virtual time cannot end a sleep by itself; Advance, a cancellation or the awaited event
        // must notify.
        mCondition.wait(lock);
        return Z_OK;
    }
    bigtime_t remaining = mDeadline - clock.Now();
    if (remaining <= 0)
        return Z_TIMED_OUT;
    // Waits in slices of at most an hour so the arithmetic never overflows.
    mCondition.wait_for(lock, std::chrono::microseconds(std::min<bigtime_t>(remaining, 3'600'000'000LL)));
    return Z_OK;
}
