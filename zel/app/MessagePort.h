#pragma once
// The bounded queue behind a looper. It outlives the looper for as long as a messenger is
// sending to it, and refuses messages once closed, so a send to a looper that is gone is
// an error rather than a use of freed memory.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "zel/support/Errors.h"

class ZMessage;

struct ZEnvelope {
    ZMessage* message = nullptr;  // owned while queued
    int32 handlerToken = -1;      // -1: the looper's preferred handler
};

class ZMessagePort {
public:
    explicit ZMessagePort(int32 capacity);
    ~ZMessagePort();

    // Queues an envelope, waiting at most `timeout` µs for room (0: fail at once when
    // full). On success the port owns the message. Errors: Z_BAD_PORT_ID when closed,
    // Z_WOULD_BLOCK or Z_TIMED_OUT when full, Z_INTERRUPTED when the sender is cancelled.
    status_t Push(ZEnvelope envelope, bigtime_t timeout);
    // Takes the next envelope, waiting at most `timeout` µs; Z_BAD_PORT_ID once closed and
    // empty, Z_TIMED_OUT, or Z_INTERRUPTED when the reading thread is cancelled.
    status_t Pop(ZEnvelope* envelope, bigtime_t timeout = Z_INFINITE_TIMEOUT);
    // Refuses further messages and wakes every waiter; queued envelopes stay to be drained.
    void Close();
    // Deletes every queued message (their senders get automatic replies).
    void DeleteQueued();
    int32 CountQueued() const;
    int32 Capacity() const { return mCapacity; }
    // Called, outside the port's lock, after each envelope is queued: for a reader that
    // waits somewhere else than in Pop (the application waiting in the display's events).
    void SetPushHook(std::function<void()> hook);

private:
    status_t PushWaiting(ZEnvelope envelope, bigtime_t timeout, std::shared_ptr<std::function<void()>>* hook);
    status_t PushLocked(ZEnvelope envelope, std::shared_ptr<std::function<void()>>* hook);
    status_t PopLocked(ZEnvelope* envelope);

    const int32 mCapacity;
    mutable std::mutex mMutex;
    std::condition_variable mNotEmpty;
    std::condition_variable mNotFull;
    std::deque<ZEnvelope> mQueue;
    bool mClosed = false;
    std::shared_ptr<std::function<void()>> mPushHook;  // guarded by mMutex
};
