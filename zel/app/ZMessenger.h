#pragma once
// A messenger addresses a handler in a looper by id, never by pointer: when the looper is
// gone, sending fails with an error instead of touching freed memory.

#include <memory>

#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

class ZHandler;
class ZLooper;
class ZMessage;
struct ZLooperState;
struct ZMessageDelivery;

class ZMessenger {
public:
    ZMessenger() = default;
    // Targets `handler` (in its looper) or, with a null handler, the looper's preferred
    // handler. A handler not yet in a looper, or in another looper than `looper`, gives an
    // invalid messenger and Z_BAD_HANDLER / Z_MISMATCHED_VALUES in *result.
    ZMessenger(const ZHandler* handler, const ZLooper* looper = nullptr, status_t* result = nullptr);
    // Targets the running application with that signature, when it is this process's.
    explicit ZMessenger(const char* signature, status_t* result = nullptr);

    bool IsValid() const;
    bool IsTargetLocal() const { return true; }
    // The target handler (null for the preferred handler) and its looper, or null.
    ZHandler* Target(ZLooper** looper) const;
    bool LockTarget() const;
    status_t LockTargetWithTimeout(bigtime_t timeout) const;

    // Delivers a copy, waiting at most `timeout` µs for room in the target's port.
    status_t SendMessage(uint32 what, ZHandler* replyTo = nullptr) const;
    status_t SendMessage(const ZMessage* message, ZHandler* replyTo = nullptr,
                         bigtime_t timeout = Z_INFINITE_TIMEOUT) const;
    status_t SendMessage(const ZMessage* message, const ZMessenger& replyTo,
                         bigtime_t timeout = Z_INFINITE_TIMEOUT) const;
    // Delivers a copy and waits for the reply. A receiver that deletes the message without
    // answering sends Z_NO_REPLY automatically. Sending to one's own looper and waiting
    // would deadlock, so it is refused with Z_MESSAGE_TO_SELF.
    status_t SendMessage(uint32 what, ZMessage* reply) const;
    status_t SendMessage(const ZMessage* message, ZMessage* reply, bigtime_t deliveryTimeout = Z_INFINITE_TIMEOUT,
                         bigtime_t replyTimeout = Z_INFINITE_TIMEOUT) const;

    int32 LooperId() const { return mLooperId; }
    int32 HandlerToken() const { return mHandlerToken; }

    bool operator==(const ZMessenger& other) const
    {
        return mLooperId == other.mLooperId && mHandlerToken == other.mHandlerToken;
    }
    bool operator!=(const ZMessenger& other) const { return !(*this == other); }

    // The one path every message takes into a port: queues a copy of `message` carrying
    // `delivery` (null when nobody expects a reply).
    static status_t Deliver(const std::shared_ptr<ZLooperState>& state, int32 handlerToken, const ZMessage& message,
                            std::shared_ptr<ZMessageDelivery> delivery, bigtime_t timeout);
    status_t Deliver(const ZMessage& message, std::shared_ptr<ZMessageDelivery> delivery, bigtime_t timeout) const;

private:
    int32 mLooperId = -1;
    int32 mHandlerToken = -1;  // -1: the preferred handler
};
