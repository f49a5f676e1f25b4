#pragma once
// A nesting lock: the thread that holds it may lock it again, and each Lock needs its
// Unlock. Time-outs follow the process clock; a cancelled thread's wait fails.

#include <condition_variable>
#include <mutex>

#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

class ZLocker {
public:
    explicit ZLocker(const char* name = nullptr);
    ~ZLocker();
    ZLocker(const ZLocker&) = delete;
    ZLocker& operator=(const ZLocker&) = delete;

    // True once held; false when the wait was interrupted.
    bool Lock();
    // Z_OK, Z_TIMED_OUT or Z_INTERRUPTED; a failed attempt holds nothing.
    status_t LockWithTimeout(bigtime_t timeout);
    // Unlocking a lock the caller does not hold is ignored.
    void Unlock();

    // Whether the calling thread holds the lock.
    bool IsLocked() const;
    // The holder's thread id, or -1 when free.
    thread_id LockingThread() const;
    // Threads that hold or wait for the lock.
    int32 CountLockRequests() const;
    // How many times the holder has locked it (0 when free).
    int32 CountLocks() const;
    const char* Name() const { return mName; }

private:
    status_t Acquire(bigtime_t deadline);

    mutable std::mutex mMutex;
    std::condition_variable mReleased;
    thread_id mOwner = -1;
    int32 mNesting = 0;
    int32 mWaiting = 0;
    char mName[32] = {};
};

// Locks for the duration of a scope; check IsLocked() when the lock can fail.
class ZAutolock {
public:
    explicit ZAutolock(ZLocker& locker) : mLocker(locker), mLocked(locker.Lock()) {}
    explicit ZAutolock(ZLocker* locker) : ZAutolock(*locker) {}
    ~ZAutolock()
    {
        if (mLocked)
            mLocker.Unlock();
    }
    ZAutolock(const ZAutolock&) = delete;
    ZAutolock& operator=(const ZAutolock&) = delete;

    bool IsLocked() const { return mLocked; }
    void Unlock()
    {
        if (mLocked) {
            mLocker.Unlock();
            mLocked = false;
        }
    }

private:
    ZLocker& mLocker;
    bool mLocked;
};
