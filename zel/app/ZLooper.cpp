/*
 * Runs a message loop on one thread: Loop pops an envelope from the port, takes the lock, resolves
 * the target, runs the common filters and then the target's own, and dispatches. Post feeds that
 * port. The port, locker, thread id and alive flag live in a shared ZLooperState, so a thread
 * waiting on them can outlast the looper. Quit or an accepted quit request stops the loop, after
 * which LoopEnded deletes the looper unless a subclass overrides it.
 */
#include "zel/app/ZLooper.h"

#include <algorithm>

#include "zel/app/LooperRegistry.h"
#include "zel/app/MessageDelivery.h"
#include "zel/app/ZMessage.h"
#include "zel/app/ZMessageFilter.h"
#include "zel/app/ZMessenger.h"

ZLooper::ZLooper(const char* name, int32 priority, int32 portCapacity)
    : ZHandler(name),
      mState(std::make_shared<ZLooperState>(this, portCapacity, name)),
      mId(ZLooperRegistry::Add(mState)),
      mPriority(priority)
{
    // The looper is its own first handler. RemoveHandler refuses it, so it stays at index 0.
    AddHandler(this);
}

ZLooper::~ZLooper()
{
    // Cleared before the lock is released below, so a thread waiting in LockLooper wakes to find
    // the looper gone.
    mState->alive = false;
    mState->port->Close();
    ZLooperRegistry::Remove(mId);
    // Queued messages are deleted unanswered: their waiting senders get automatic replies.
    mState->port->DeleteQueued();
    // The list includes the looper itself, so ~ZHandler later finds no looper and skips
    // RemoveHandler.
    for (ZHandler* handler : mHandlers)
        handler->mLooper = nullptr;
    mHandlers.clear();
    for (ZMessageFilter* filter : mCommonFilters)
        delete filter;
    while (mState->locker.IsLocked())
        mState->locker.Unlock();
}

thread_id ZLooper::Run()
{
    if (mRunCalled)
        return Z_ALREADY_RUNNING;
    mRunCalled = true;
    thread_id thread = spawn_thread(LoopEntry, Name() ? Name() : "looper", mPriority, this);
    if (thread < 0)
        return thread;
    // The id is stored before the thread starts, so a Quit during the very first message already
    // recognises its own thread.
    mState->thread = thread;
    resume_thread(thread);
    return thread;
}

status_t ZLooper::LoopEntry(void* looper)
{
    static_cast<ZLooper*>(looper)->Loop();
    return Z_OK;
}

void ZLooper::SetLoopThread(thread_id thread)
{
    mRunCalled = true;
    mState->thread = thread;
}

void ZLooper::Loop()
{
    std::shared_ptr<ZLooperState> state = mState;
    while (!mTerminating) {
        ZEnvelope envelope;
        status_t status = state->port->Pop(&envelope, LoopWaitTimeout());
        // A timeout is no failure: LoopIdle runs without the lock being taken here, then the wait
        // starts again.
        if (status == Z_TIMED_OUT) {
            LoopIdle();
            continue;
        }
        if (status != Z_OK)
            break;
        if (!state->locker.Lock()) {
            delete envelope.message;
            break;
        }
        DispatchEnvelope(envelope);
        state->locker.Unlock();
    }
    LoopEnded();
}

void ZLooper::LoopEnded()
{
    // Taking the lock waits for a thread that is still using the looper. The destructor releases
    // it.
    mState->locker.Lock();
    delete this;
}

void ZLooper::Quit()
{
    thread_id thread = Thread();
    // No loop will reach LoopEnded in this case, for example when Run was never called or could
    // not spawn its thread, so the looper is deleted directly.
    if (!mRunCalled || thread < 0) {
        delete this;
        return;
    }
    // Waiting here would mean the thread waits for itself. The flag is enough, as Loop tests it
    // after the current message.
    if (find_thread(nullptr) == thread) {
        mTerminating = true;
        return;
    }
    // The looper's thread may delete the looper as soon as it gets the lock, so from then on only
    // this copy of the state is used.
    std::shared_ptr<ZLooperState> state = mState;
    mTerminating = true;
    state->port->Close();
    // The looper's thread needs the lock to finish, so waiting for it with the lock held would
    // deadlock.
    while (state->locker.IsLocked())
        state->locker.Unlock();
    wait_for_thread(thread, nullptr);
}

bool ZLooper::QuitRequested()
{
    return true;
}

void ZLooper::DispatchMessage(ZMessage* message, ZHandler* target)
{
    // Only a quit request aimed at the looper itself quits. Sent to another handler it is an
    // ordinary message.
    if (message->what == Z_QUIT_REQUESTED && target == this) {
        if (QuitRequested())
            Quit();
        return;
    }
    target->MessageReceived(message);
}

void ZLooper::MessageReceived(ZMessage* message)
{
    ZHandler::MessageReceived(message);
}

void ZLooper::DispatchEnvelope(ZEnvelope& envelope)
{
    mCurrentMessage = envelope.message;
    // A quit request without a target is for the looper, whatever its preferred handler.
    ZHandler* target = (envelope.handlerToken < 0 && mCurrentMessage->what == Z_QUIT_REQUESTED)
                           ? this
                           : ResolveTarget(envelope.handlerToken);
    // The target is tested after each pass because a filter may redirect it or set it to null,
    // which drops the message. A handler chosen by the target's own filters gets the message
    // without its own filters being run.
    if (target && PassesFilters(mCommonFilters, mCurrentMessage, &target) && target &&
        PassesFilters(target->FilterList(), mCurrentMessage, &target) && target)
        DispatchMessage(mCurrentMessage, target);
    // Null after DetachCurrentMessage, so a kept message is not deleted. Otherwise the message's
    // destructor answers a sender that is still waiting.
    delete mCurrentMessage;
    mCurrentMessage = nullptr;
}

ZHandler* ZLooper::ResolveTarget(int32 token)
{
    if (token < 0)
        return mPreferred ? mPreferred : this;
    ZHandler* handler = ZLooperRegistry::HandlerForToken(token);
    // The handler may have been deleted or moved to another looper since posting. Null then drops
    // the message.
    return (handler && handler->Looper() == this) ? handler : nullptr;
}

bool ZLooper::PassesFilters(const std::vector<ZMessageFilter*>& filters, ZMessage* message, ZHandler** target)
{
    // A filter may remove filters while it runs, so walk a copy.
    std::vector<ZMessageFilter*> snapshot = filters;
    for (ZMessageFilter* filter : snapshot) {
        if (filter->Applies(message) && filter->Filter(message, target) == Z_SKIP_MESSAGE)
            return false;
    }
    return true;
}

ZMessage* ZLooper::DetachCurrentMessage()
{
    ZMessage* message = mCurrentMessage;
    mCurrentMessage = nullptr;
    return message;
}

status_t ZLooper::PostMessage(uint32 what)
{
    ZMessage message(what);
    return Post(&message, nullptr, nullptr);
}

status_t ZLooper::PostMessage(const ZMessage* message)
{
    return Post(message, nullptr, nullptr);
}

status_t ZLooper::PostMessage(uint32 what, ZHandler* target, ZHandler* replyTo)
{
    ZMessage message(what);
    return Post(&message, target, replyTo);
}

status_t ZLooper::PostMessage(const ZMessage* message, ZHandler* target, ZHandler* replyTo)
{
    return Post(message, target, replyTo);
}

status_t ZLooper::Post(const ZMessage* message, ZHandler* target, ZHandler* replyTo)
{
    if (!message)
        return Z_BAD_VALUE;
    if (target && target->Looper() != this)
        return Z_MISMATCHED_VALUES;
    std::shared_ptr<ZMessageDelivery> delivery;
    if (replyTo) {
        delivery = std::make_shared<ZMessageDelivery>();
        delivery->replyTo = ZMessenger(replyTo);
    }
    // Token -1 means no explicit target, which ResolveTarget turns into the preferred handler or
    // the looper. The timeout of 0 keeps posting from waiting.
    return ZMessenger::Deliver(mState, target ? target->Token() : -1, *message, std::move(delivery), 0);
}

bool ZLooper::Lock()
{
    return LockWithTimeout(Z_INFINITE_TIMEOUT) == Z_OK;
}

status_t ZLooper::LockWithTimeout(bigtime_t timeout)
{
    return LockLooper(this, timeout);
}

status_t ZLooper::LockLooper(const ZLooper* looper, bigtime_t timeout)
{
    // Only the registry is consulted before the lock is held: the looper may be gone.
    std::shared_ptr<ZLooperState> state = ZLooperRegistry::ByPointer(looper);
    if (!state)
        return Z_BAD_VALUE;
    status_t status = state->locker.LockWithTimeout(timeout);
    if (status != Z_OK)
        return status;
    // The looper may have been destroyed during the wait. The shared state is still held here, so
    // the flag can be read and the lock given back.
    if (!state->alive) {
        state->locker.Unlock();
        return Z_BAD_VALUE;
    }
    return Z_OK;
}

void ZLooper::Unlock()
{
    mState->locker.Unlock();
}

bool ZLooper::IsLocked() const
{
    return mState->locker.IsLocked();
}

thread_id ZLooper::LockingThread() const
{
    return mState->locker.LockingThread();
}

int32 ZLooper::CountLocks() const
{
    return mState->locker.CountLocks();
}

int32 ZLooper::CountLockRequests() const
{
    return mState->locker.CountLockRequests();
}

thread_id ZLooper::Thread() const
{
    return mState->thread.load();
}

int32 ZLooper::CountQueuedMessages() const
{
    return mState->port->CountQueued();
}

ZMessagePort& ZLooper::Port() const
{
    return *mState->port;
}

void ZLooper::AddHandler(ZHandler* handler)
{
    if (!handler || (handler->mLooper && handler->mLooper != this))
        return;
    if (std::find(mHandlers.begin(), mHandlers.end(), handler) != mHandlers.end())
        return;
    handler->mLooper = this;
    mHandlers.push_back(handler);
}

bool ZLooper::RemoveHandler(ZHandler* handler)
{
    if (handler == this)
        return false;
    auto found = std::find(mHandlers.begin(), mHandlers.end(), handler);
    if (found == mHandlers.end())
        return false;
    mHandlers.erase(found);
    handler->mLooper = nullptr;
    // Otherwise ResolveTarget would go on returning a handler that has left.
    if (mPreferred == handler)
        mPreferred = nullptr;
    return true;
}

ZHandler* ZLooper::HandlerAt(int32 index) const
{
    return (index >= 0 && index < int32(mHandlers.size())) ? mHandlers[index] : nullptr;
}

int32 ZLooper::IndexOf(ZHandler* handler) const
{
    auto found = std::find(mHandlers.begin(), mHandlers.end(), handler);
    return found == mHandlers.end() ? -1 : int32(found - mHandlers.begin());
}

void ZLooper::AddCommonFilter(ZMessageFilter* filter)
{
    if (!filter || filter->mOwner)
        return;
    filter->mOwner = this;
    mCommonFilters.push_back(filter);
}

bool ZLooper::RemoveCommonFilter(ZMessageFilter* filter)
{
    auto found = std::find(mCommonFilters.begin(), mCommonFilters.end(), filter);
    if (found == mCommonFilters.end())
        return false;
    mCommonFilters.erase(found);
    filter->mOwner = nullptr;
    return true;
}

ZLooper* ZLooper::LooperForThread(thread_id thread)
{
    std::shared_ptr<ZLooperState> state = ZLooperRegistry::ByThread(thread);
    return (state && state->alive) ? state->looper : nullptr;
}
