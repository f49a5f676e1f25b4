/*
 * A mutex guards the owner, nesting and waiting counts for short moments only; the lock itself is
 * mOwner, with -1 meaning free. Both lock calls go through Acquire, which nests, takes a free lock
 * or waits on mReleased, and the last Unlock wakes the waiters.
 */
#include "zel/support/ZLocker.h"

#include <cstring>

#include "zel/kernel/Clock.h"
#include "zel/kernel/OS.h"

ZLocker::ZLocker(const char* name)
{
    // One byte less than the array is copied, so the zero at its end stays.
    if (name)
        strncpy(mName, name, sizeof(mName) - 1);
}

ZLocker::~ZLocker() = default;

bool ZLocker::Lock()
{
    return Acquire(Z_INFINITE_TIMEOUT) == Z_OK;
}

status_t ZLocker::LockWithTimeout(bigtime_t timeout)
{
    return Acquire(ZBlockingWait::DeadlineAfter(timeout));
}

status_t ZLocker::Acquire(bigtime_t deadline)
{
    thread_id self = find_thread(nullptr);
    {
        std::lock_guard<std::mutex> guard(mMutex);
        if (mOwner == self) {
            mNesting++;
            return Z_OK;
        }
        if (mOwner < 0) {
            mOwner = self;
            mNesting = 1;
            return Z_OK;
        }
    }
    ZBlockingWait wait(mMutex, mReleased, deadline);
    std::unique_lock<std::mutex> lock(mMutex);
    mWaiting++;
    // The owner is tested again under the mutex, since another thread may have taken or freed the
    // lock since the first check.
    status_t status = wait.Wait(lock, [&] { return mOwner < 0; });
    // Dropped on failure too, so CountLockRequests stays right.
    mWaiting--;
    if (status != Z_OK)
        return status;
    mOwner = self;
    mNesting = 1;
    return Z_OK;
}

void ZLocker::Unlock()
{
    std::lock_guard<std::mutex> guard(mMutex);
    if (mOwner != find_thread(nullptr) || mNesting == 0)
        return;
    if (--mNesting == 0) {
        mOwner = -1;
        mReleased.notify_all();
    }
}

bool ZLocker::IsLocked() const
{
    thread_id self = find_thread(nullptr);
    std::lock_guard<std::mutex> guard(mMutex);
    return mOwner == self;
}

thread_id ZLocker::LockingThread() const
{
    std::lock_guard<std::mutex> guard(mMutex);
    return mOwner;
}

int32 ZLocker::CountLockRequests() const
{
    std::lock_guard<std::mutex> guard(mMutex);
    return (mOwner >= 0 ? 1 : 0) + mWaiting;
}

int32 ZLocker::CountLocks() const
{
    std::lock_guard<std::mutex> guard(mMutex);
    return mNesting;
}
