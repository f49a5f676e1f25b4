#pragma once
// A looper is a thread with a bounded message queue: messages reach their handlers one at
// a time, in posting order, on the looper's thread and with the looper locked. Z_QUIT_REQUESTED
// (when QuitRequested agrees) or Quit() ends the thread and deletes the looper.

#include <atomic>
#include <memory>
#include <vector>

#include "zel/app/AppDefs.h"
#include "zel/app/ZHandler.h"
#include "zel/kernel/OS.h"

class ZMessagePort;
struct ZEnvelope;
struct ZLooperState;

class ZLooper : public ZHandler {
public:
    explicit ZLooper(const char* name = nullptr, int32 priority = Z_NORMAL_PRIORITY,
                     int32 portCapacity = Z_LOOPER_PORT_DEFAULT_CAPACITY);
    // Delete a looper only through Quit() (or before Run); a running looper deletes itself.
    ~ZLooper() override;

    // Starts the looper's thread (named after the looper); returns its id.
    virtual thread_id Run();
    // Ends the looper and deletes it. From the looper's own thread it takes effect after the
    // current message; from another thread (which should hold the lock) it waits for the
    // looper's thread to end. Never touch the looper afterwards.
    virtual void Quit();
    virtual bool QuitRequested();
    virtual void DispatchMessage(ZMessage* message, ZHandler* target);
    void MessageReceived(ZMessage* message) override;

    // Posting queues a copy and never waits: a full port answers Z_WOULD_BLOCK, a looper
    // that is gone Z_BAD_PORT_ID.
    status_t PostMessage(uint32 what);
    status_t PostMessage(const ZMessage* message);
    status_t PostMessage(uint32 what, ZHandler* target, ZHandler* replyTo = nullptr);
    status_t PostMessage(const ZMessage* message, ZHandler* target, ZHandler* replyTo = nullptr);

    // The message being dispatched (only on the looper's thread), and a way to keep it.
    ZMessage* CurrentMessage() const { return mCurrentMessage; }
    ZMessage* DetachCurrentMessage();

    bool Lock();
    status_t LockWithTimeout(bigtime_t timeout);
    // Locks the looper at `looper` if it still exists: the pointer is only a key, so this is
    // how code that may hold the address of a looper that has quit locks it (a messenger's
    // LockTarget is the other way). Z_BAD_VALUE when the looper is gone.
    static status_t LockLooper(const ZLooper* looper, bigtime_t timeout = Z_INFINITE_TIMEOUT);
    void Unlock();
    bool IsLocked() const;
    thread_id LockingThread() const;
    int32 CountLocks() const;
    int32 CountLockRequests() const;

    thread_id Thread() const;
    // Registry id: what messengers use to find the looper.
    int32 ID() const { return mId; }
    int32 CountQueuedMessages() const;

    void AddHandler(ZHandler* handler);
    bool RemoveHandler(ZHandler* handler);
    int32 CountHandlers() const { return int32(mHandlers.size()); }
    ZHandler* HandlerAt(int32 index) const;
    int32 IndexOf(ZHandler* handler) const;
    ZHandler* PreferredHandler() const { return mPreferred; }
    void SetPreferredHandler(ZHandler* handler) { mPreferred = handler; }

    // Common filters see every message before the target's own filters; owned once added.
    void AddCommonFilter(ZMessageFilter* filter);
    bool RemoveCommonFilter(ZMessageFilter* filter);
    const std::vector<ZMessageFilter*>& CommonFilterList() const { return mCommonFilters; }

    // The looper whose thread this is, or null.
    static ZLooper* LooperForThread(thread_id thread);

protected:
    // Runs the message loop on the calling thread until the looper quits; used by Run's
    // thread and by the application, which loops on the main thread.
    void Loop();
    // Called on the looper's thread when the loop has ended. The default deletes the
    // looper; the application overrides it to stay alive after its loop ends.
    virtual void LoopEnded();
    void SetLoopThread(thread_id thread);
    // How long the loop waits for a message before calling LoopIdle (default: for ever).
    virtual bigtime_t LoopWaitTimeout() const { return Z_INFINITE_TIMEOUT; }
    virtual void LoopIdle() {}
    ZMessagePort& Port() const;
    bool IsTerminating() const { return mTerminating.load(); }
    // Stops the loop after the current message without deleting anything.
    void StopLoop() { mTerminating = true; }

private:
    friend class ZMessenger;

    static status_t LoopEntry(void* looper);
    void DispatchEnvelope(ZEnvelope& envelope);
    ZHandler* ResolveTarget(int32 token);
    bool PassesFilters(const std::vector<ZMessageFilter*>& filters, ZMessage* message, ZHandler** target);
    status_t Post(const ZMessage* message, ZHandler* target, ZHandler* replyTo);

    std::shared_ptr<ZLooperState> mState;
    int32 mId;
    int32 mPriority;
    std::atomic<bool> mTerminating{false};
    bool mRunCalled = false;
    ZMessage* mCurrentMessage = nullptr;
    std::vector<ZHandler*> mHandlers;
    ZHandler* mPreferred = nullptr;
    std::vector<ZMessageFilter*> mCommonFilters;
};
