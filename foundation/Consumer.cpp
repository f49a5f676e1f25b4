#include "foundation/Consumer.h"

#include <algorithm>
#include <vector>

#include "foundation/ThreadHooks.h"
#include "foundation/UResourceImp.h"
#include "zel/app/ZMessage.h"
#include "zel/kernel/OS.h"

namespace {

constexpr uint32 kDoPass = 'Dswk';
constexpr int32 kConsumerPriority = 14;
constexpr int32 kConsumerQueueSize = 100;
// ReadArrived's answers when the consumer was killed while it read, and when it could not
// lock the resource again after a write.
constexpr int32 kKilledDuringRead = INT32_MIN;
constexpr int32 kLockLost = INT32_MIN + 1;

}  // namespace

Consumer::Consumer() : ZLooper("Consumer", kConsumerPriority, kConsumerQueueSize), mSelf(this) {}

Consumer::~Consumer()
{
    if (UResourceImp* resource = mResource.load())
        resource->RemoveListener(&mSelf);
    if (Thread() > 0)
        UnregisterThread(Thread());
}

void Consumer::SetResourceImp(UResourceImp* resource)
{
    UResourceImp* previous = mResource.exchange(resource);
    if (previous && previous != resource)
        previous->RemoveListener(&mSelf);
    if (!resource)
        return;
    resource->AddListener(&mSelf);
    PostToSelf(kResourceChanged);
    thread_id thread = Run();
    if (thread > 0)
        RegisterThread(thread);
}

bool Consumer::AddListener(ZMessenger* listener)
{
    std::lock_guard<std::mutex> lock(mListenersLock);
    if (listener)
        mListeners.push_back(*listener);
    return !mKilled.load();
}

bool Consumer::HasListeners() const
{
    std::lock_guard<std::mutex> lock(mListenersLock);
    return !mListeners.empty();
}

std::vector<ZMessenger> Consumer::ListenerSnapshot() const
{
    std::lock_guard<std::mutex> lock(mListenersLock);
    return mListeners;
}

int32 Consumer::Write(uint8*, long n)
{
    return int32(n);
}

bool Consumer::Complete()
{
    return mComplete.load();
}

void Consumer::SetComplete(bool complete)
{
    mComplete = complete;
}

void Consumer::SetError(bool error)
{
    mError = error;
    if (error)
        Kill();
}

void Consumer::Kill()
{
    // Once, and under the listeners' lock: each listener learns of the end exactly once,
    // from this notice or from AddListener's answer, never from both (a failed write ends
    // the consumer twice).
    std::vector<ZMessenger> listeners;
    {
        std::lock_guard<std::mutex> lock(mListenersLock);
        if (mKilled.exchange(true))
            return;
        listeners.swap(mListeners);
    }
    ZMessage message(kConsumerQuit);
    message.AddPointer("Consumer", this);
    for (auto listener = listeners.rbegin(); listener != listeners.rend(); ++listener)
        listener->SendMessage(&message, static_cast<ZHandler*>(nullptr), Z_INFINITE_TIMEOUT);
    // A pass starts the idle time, so that a consumer nobody listens to any more quits
    // even when its resource says nothing further.
    PostToSelf(kResourceChanged);
}

void Consumer::Reset()
{
    mPosition = 0;
    SetError(false);
    SetComplete(false);
    PostToSelf(kResourceChanged);
}

// Posting to its own queue never waits (a full queue would wait for ever), so it may fail;
// a lost notice is made good by the next one, since each leads to a pass.
void Consumer::PostToSelf(uint32 what)
{
    ZMessage message(what);
    mSelf.SendMessage(&message, static_cast<ZHandler*>(nullptr), Z_INFINITE_TIMEOUT);
}

void Consumer::MessageReceived(ZMessage* message)
{
    switch (message->what) {
        case kResourceChanged:
        case kResourceFlushed:
            Notice();
            break;
        case kDoPass:
            GotData();
            mPassPending = false;
            break;
        case kResourceSwitched:
            FollowSwitch(message);
            break;
        default:
            ZLooper::MessageReceived(message);
            break;
    }
}

// The replacement holds the consumer as a listener already; the consumer leaves the old
// resource, dropping its hold there, unless it was given another resource meanwhile (that
// call left the old one). Only here, on its own thread, does it stop reading the old one.
void Consumer::FollowSwitch(ZMessage* message)
{
    auto* oldImp = static_cast<UResourceImp*>(message->GetPointer("OldImp", nullptr));
    auto* newImp = static_cast<UResourceImp*>(message->GetPointer("NewImp", nullptr));
    UResourceImp* expected = oldImp;
    if (!oldImp || oldImp == newImp || !mResource.compare_exchange_strong(expected, newImp))
        return;
    oldImp->RemoveListener(&mSelf);
}

void Consumer::Notice()
{
    if (mPassPending.load())
        return;
    mPassPending = true;
    if (PostMessage(kDoPass) != Z_OK)
        mPassPending = false;
}

void Consumer::RunQuitTimer()
{
    if (HasListeners())
        return;
    bigtime_t now = system_time();
    bigtime_t since = mNoListenersSince.load();
    if (since == 0)
        mNoListenersSince = now;
    else if (now - since > kIdleQuitTime && !mQuitPosted.load() && PostMessage(Z_QUIT_REQUESTED) == Z_OK)
        mQuitPosted = true;
}

bigtime_t Consumer::LoopWaitTimeout() const
{
    bigtime_t since = mNoListenersSince.load();
    if (since == 0 || mQuitPosted.load() || HasListeners())
        return Z_INFINITE_TIMEOUT;
    return std::max<bigtime_t>(0, since + kIdleQuitTime + 1 - system_time());
}

void Consumer::LoopIdle()
{
    RunQuitTimer();
}

// One pass, on the consumer's own thread.
void Consumer::GotData()
{
    RunQuitTimer();
    UResourceImp* resource = mResource.load();
    if (mKilled.load() || mComplete.load() || !resource || mError.load())
        return;
    if (resource->LockWithTimeout(kResourceLockTimeout) != Z_OK)
        return;
    long done = 0;
    resource->GetProgress(&done, nullptr);
    int32 lastResult = ReadArrived(resource, done);
    if (lastResult == kLockLost) {
        PostToSelf(kResourceChanged);
        return;
    }
    if (lastResult == kKilledDuringRead) {
        resource->Unlock();
        return;
    }
    bool failed = lastResult < 0;
    bool whole = !failed && InternalComplete();
    // Said once: a reader that starts over after each pass (a looping animation) has still
    // read its data whole, and its listeners must learn that the page need not wait for it.
    bool firstWhole = whole && !mReadWhole.exchange(true);
    SetComplete(failed || whole);
    Report(resource, Complete() || firstWhole);
    if (failed)
        SetError(true);
    resource->Unlock();
    if (!Complete() && mPosition.load() < done) {
        snooze(kRereadDelay);
        PostToSelf(kResourceChanged);
    }
}

int32 Consumer::ReadArrived(UResourceImp* resource, long done)
{
    // Bytes are mapped a slice at a time, so a large local file is never copied whole; a
    // reader that cannot go on with one slice is offered a larger one. The reader works on a
    // copy of the slice with the resource unlocked: what it does may take a window's lock
    // (a parser running a script), and a window thread may hold that lock while it waits for
    // this very resource (a cache lookup of the same URL).
    long slice = kReadSlice;
    std::vector<uint8> bytes;
    int32 result = 0;
    while (mPosition.load() < done) {
        if (mKilled.load())
            return kKilledDuringRead;
        long position = mPosition.load();
        long available = done - position;
        long length = std::min(available, slice);
        auto* data = static_cast<uint8*>(resource->GetData(position, length));
        if (!data)
            break;
        bytes.assign(data, data + length);
        resource->ReleaseData(data, length);
        resource->Unlock();
        long taken = 0;
        while (taken < length) {
            result = Write(bytes.data() + taken, length - taken);
            if (result <= 0)
                break;
            taken += std::min<long>(result, length - taken);
        }
        mPosition += int32(taken);
        if (resource->LockWithTimeout(kResourceLockTimeout) != Z_OK)
            return kLockLost;
        if (result == 0 && length < available) {
            slice = std::max(slice, length - taken) * 2;
            continue;
        }
        if (result <= 0)
            break;
    }
    return result;
}

// Complete is reported only for a complete resource whose bytes have all been read, never
// for a transfer that has only just started and announced nothing yet.
void Consumer::Report(UResourceImp* resource, bool complete)
{
    long done = 0;
    long of = 0;
    StoreStatus status = resource->GetProgress(&done, &of);
    if (status == kStoreComplete && mPosition.load() < done && !mReadWhole.load())
        status = kStoreOpening;
    ZMessage update(kConsumerUpdate);
    update.AddInt32("Status", status);
    update.AddInt32("Done", int32(done));
    update.AddInt32("Of", int32(of));
    update.AddPointer("Consumer", this);
    ZMessage finished(kConsumerFinished);
    finished.AddPointer("Consumer", this);
    std::vector<ZMessenger> listeners = ListenerSnapshot();
    for (const ZMessenger& listener : listeners)
        listener.SendMessage(&update, static_cast<ZHandler*>(nullptr), Z_INFINITE_TIMEOUT);
    if (!complete)
        return;
    for (const ZMessenger& listener : listeners)
        listener.SendMessage(&finished, static_cast<ZHandler*>(nullptr), Z_INFINITE_TIMEOUT);
}

bool Consumer::InternalComplete()
{
    if (mError.load())
        return true;
    UResourceImp* resource = mResource.load();
    if (!resource || resource->LockWithTimeout(kResourceLockTimeout) != Z_OK)
        return false;
    long done = 0;
    StoreStatus status = resource->GetProgress(&done, nullptr);
    resource->Unlock();
    if (status == kStoreAborted || status == kStoreFailed)
        return true;
    return status == kStoreComplete && mPosition.load() == done;
}
