/*
 * A bounded first-in, first-out queue guarded by one mutex, with one condition for readers and one
 * for writers. Push and Pop first try under a plain lock and set up a wait only when they cannot
 * proceed. Either way they end in PushLocked or PopLocked, which wake one waiter on the other
 * side.
 */
#include "zel/app/MessagePort.h"

#include "zel/app/ZMessage.h"
#include "zel/kernel/Clock.h"

// With a capacity below 1 no push could ever find room.
ZMessagePort::ZMessagePort(int32 capacity) : mCapacity(capacity > 0 ? capacity : 1) {}

ZMessagePort::~ZMessagePort()
{
    DeleteQueued();
}

void ZMessagePort::SetPushHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(mMutex);
    mPushHook = hook ? std::make_shared<std::function<void()>>(std::move(hook)) : nullptr;
}

status_t ZMessagePort::Push(ZEnvelope envelope, bigtime_t timeout)
{
    // PushWaiting copies the hook under the lock and it is called after the lock is gone. The
    // shared pointer keeps it alive if SetPushHook replaces it meanwhile, so an old hook can still
    // run after its replacement.
    std::shared_ptr<std::function<void()>> hook;
    status_t status = PushWaiting(envelope, timeout, &hook);
    if (status == Z_OK && hook)
        (*hook)();
    return status;
}

status_t ZMessagePort::PushWaiting(ZEnvelope envelope, bigtime_t timeout, std::shared_ptr<std::function<void()>>* hook)
{
    // Only a push that must wait for room registers a wait (and so shows on a test clock).
    {
        std::lock_guard<std::mutex> guard(mMutex);
        if (mClosed)
            return Z_BAD_PORT_ID;
        if (int32(mQueue.size()) < mCapacity)
            return PushLocked(envelope, hook);
        if (timeout <= 0)
            return Z_WOULD_BLOCK;
    }
    ZBlockingWait wait(mMutex, mNotFull, ZBlockingWait::DeadlineAfter(timeout));
    std::unique_lock<std::mutex> lock(mMutex);
    status_t status = wait.Wait(lock, [&] { return mClosed || int32(mQueue.size()) < mCapacity; });
    if (status != Z_OK)
        return status;
    // A closed port refuses the envelope even when there is room.
    if (mClosed)
        return Z_BAD_PORT_ID;
    return PushLocked(envelope, hook);
}

status_t ZMessagePort::PushLocked(ZEnvelope envelope, std::shared_ptr<std::function<void()>>* hook)
{
    *hook = mPushHook;
    mQueue.push_back(envelope);
    mNotEmpty.notify_one();
    return Z_OK;
}

status_t ZMessagePort::Pop(ZEnvelope* envelope, bigtime_t timeout)
{
    {
        std::lock_guard<std::mutex> guard(mMutex);
        if (!mQueue.empty())
            return PopLocked(envelope);
        if (mClosed)
            return Z_BAD_PORT_ID;
    }
    ZBlockingWait wait(mMutex, mNotEmpty, ZBlockingWait::DeadlineAfter(timeout));
    std::unique_lock<std::mutex> lock(mMutex);
    status_t status = wait.Wait(lock, [&] { return mClosed || !mQueue.empty(); });
    if (status != Z_OK)
        return status;
    // The wait ended well but nothing is queued, so the port was closed.
    if (mQueue.empty())
        return Z_BAD_PORT_ID;
    return PopLocked(envelope);
}

status_t ZMessagePort::PopLocked(ZEnvelope* envelope)
{
    *envelope = mQueue.front();
    mQueue.pop_front();
    mNotFull.notify_one();
    return Z_OK;
}

void ZMessagePort::Close()
{
    std::lock_guard<std::mutex> guard(mMutex);
    mClosed = true;
    mNotEmpty.notify_all();
    mNotFull.notify_all();
}

void ZMessagePort::DeleteQueued()
{
    // Swapped out first because deleting a message can send a reply, which must not happen under
    // this lock.
    std::deque<ZEnvelope> queued;
    {
        std::lock_guard<std::mutex> guard(mMutex);
        queued.swap(mQueue);
        // All writers are woken, since more than one place may have come free.
        mNotFull.notify_all();
    }
    for (ZEnvelope& envelope : queued)
        delete envelope.message;
}

int32 ZMessagePort::CountQueued() const
{
    std::lock_guard<std::mutex> guard(mMutex);
    return int32(mQueue.size());
}
