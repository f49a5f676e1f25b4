#pragma once
// Something that sends a model message to a target when it is invoked (controls, menu
// items). The invoker owns its message.

#include "zel/app/ZMessenger.h"

class ZInvoker {
public:
    ZInvoker() = default;
    ZInvoker(ZMessage* message, const ZHandler* handler, const ZLooper* looper = nullptr);
    ZInvoker(ZMessage* message, ZMessenger target);
    virtual ~ZInvoker();
    ZInvoker(const ZInvoker&) = delete;
    ZInvoker& operator=(const ZInvoker&) = delete;

    // Takes ownership of `message` (null: nothing is sent).
    virtual status_t SetMessage(ZMessage* message);
    ZMessage* Message() const { return mMessage; }
    uint32 Command() const;

    virtual status_t SetTarget(const ZHandler* handler, const ZLooper* looper = nullptr);
    virtual status_t SetTarget(ZMessenger messenger);
    ZMessenger Messenger() const { return mTarget; }
    bool IsTargetLocal() const { return true; }
    ZHandler* Target(ZLooper** looper = nullptr) const { return mTarget.Target(looper); }

    status_t SetHandlerForReply(ZHandler* handler);
    ZHandler* HandlerForReply() const { return mReplyTo; }

    // Sends `message`, or the model message when it is null; Z_BAD_VALUE when there is
    // neither, and the messenger's error when the target is gone.
    virtual status_t Invoke(const ZMessage* message = nullptr);

    bigtime_t Timeout() const { return mTimeout; }
    void SetTimeout(bigtime_t timeout) { mTimeout = timeout; }

private:
    ZMessage* mMessage = nullptr;
    ZMessenger mTarget;
    ZHandler* mReplyTo = nullptr;
    bigtime_t mTimeout = Z_INFINITE_TIMEOUT;
};
