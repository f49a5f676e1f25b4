/*
 * Sends messages to a looper known only by number. A send looks up the looper's shared state in
 * the registry at that moment, then Deliver copies the message, attaches the reply details and
 * pushes it into the port. The SendMessage overloads differ in what they attach: nothing, a
 * messenger for later replies, or a slot on which the sender blocks. A messenger holds just two
 * numbers, so it may be copied freely and outlive its target.
 */
#include "zel/app/ZMessenger.h"

#include <strings.h>

#include "zel/app/LooperRegistry.h"
#include "zel/app/MessageDelivery.h"
#include "zel/app/ZApplication.h"
#include "zel/app/ZLooper.h"
#include "zel/kernel/Clock.h"

ZMessenger::ZMessenger(const ZHandler* handler, const ZLooper* looper, status_t* result)
{
    status_t status = Z_OK;
    // Failures leave both ids at -1. The handler's own looper is tested before the comparison, so
    // that a handler without a looper gives Z_BAD_HANDLER and not a mismatch.
    if (!handler && !looper) {
        status = Z_BAD_VALUE;
    } else if (handler && !handler->Looper()) {
        status = Z_BAD_HANDLER;
    } else if (handler && looper && handler->Looper() != looper) {
        status = Z_MISMATCHED_VALUES;
    } else {
        mLooperId = (handler ? handler->Looper() : looper)->ID();
        mHandlerToken = handler ? handler->Token() : -1;
    }
    if (result)
        *result = status;
}

ZMessenger::ZMessenger(const char* signature, status_t* result)
{
    ZApplication* application = ZApplication::Current();
    status_t status = Z_BAD_VALUE;
    // The comparison ignores case. The token stays -1 on a match, so messages go to the
    // application's preferred handler.
    if (signature && application && application->Signature() && strcasecmp(signature, application->Signature()) == 0) {
        mLooperId = application->ID();
        status = Z_OK;
    }
    if (result)
        *result = status;
}

bool ZMessenger::IsValid() const
{
    // The shared_ptr keeps the state in memory during the check, even if the looper ends
    // meanwhile.
    std::shared_ptr<ZLooperState> state = ZLooperRegistry::ById(mLooperId);
    return state && state->alive;
}

ZHandler* ZMessenger::Target(ZLooper** looper) const
{
    std::shared_ptr<ZLooperState> state = ZLooperRegistry::ById(mLooperId);
    if (looper)
        *looper = (state && state->alive) ? state->looper : nullptr;
    // A null result can mean a looper that is gone or the preferred handler; *looper is null only
    // in the first case.
    if (!state || !state->alive)
        return nullptr;
    return mHandlerToken < 0 ? nullptr : ZLooperRegistry::HandlerForToken(mHandlerToken);
}

bool ZMessenger::LockTarget() const
{
    return LockTargetWithTimeout(Z_INFINITE_TIMEOUT) == Z_OK;
}

status_t ZMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
    std::shared_ptr<ZLooperState> state = ZLooperRegistry::ById(mLooperId);
    if (!state)
        return Z_BAD_VALUE;
    return ZLooper::LockLooper(state->looper, timeout);
}

status_t ZMessenger::SendMessage(uint32 what, ZHandler* replyTo) const
{
    ZMessage message(what);
    return SendMessage(&message, replyTo);
}

status_t ZMessenger::SendMessage(const ZMessage* message, ZHandler* replyTo, bigtime_t timeout) const
{
    ZMessenger replyMessenger;
    if (replyTo)
        replyMessenger = ZMessenger(replyTo);
    return SendMessage(message, replyMessenger, timeout);
}

status_t ZMessenger::SendMessage(const ZMessage* message, const ZMessenger& replyTo, bigtime_t timeout) const
{
    if (!message)
        return Z_BAD_VALUE;
    std::shared_ptr<ZMessageDelivery> delivery;
    // An id of 0 or more shows that the reply messenger was set up. Whether its looper still runs
    // is not checked here.
    if (replyTo.mLooperId >= 0) {
        delivery = std::make_shared<ZMessageDelivery>();
        delivery->replyTo = replyTo;
    }
    return Deliver(*message, delivery, timeout);
}

status_t ZMessenger::Deliver(const ZMessage& message, std::shared_ptr<ZMessageDelivery> delivery,
                             bigtime_t timeout) const
{
    std::shared_ptr<ZLooperState> state = ZLooperRegistry::ById(mLooperId);
    if (!state)
        return Z_BAD_PORT_ID;
    return Deliver(state, mHandlerToken, message, std::move(delivery), timeout);
}

status_t ZMessenger::SendMessage(uint32 what, ZMessage* reply) const
{
    ZMessage message(what);
    return SendMessage(&message, reply);
}

status_t ZMessenger::SendMessage(const ZMessage* message, ZMessage* reply, bigtime_t deliveryTimeout,
                                 bigtime_t replyTimeout) const
{
    if (!message || !reply)
        return Z_BAD_VALUE;
    std::shared_ptr<ZLooperState> state = ZLooperRegistry::ById(mLooperId);
    if (!state)
        return Z_BAD_PORT_ID;
    if (state->thread.load() == find_thread(nullptr))
        return Z_MESSAGE_TO_SELF;

    // Shared with the delivery, so a reply that comes after replyTimeout still finds a slot in
    // memory although this call has returned.
    auto slot = std::make_shared<ZReplySlot>();
    auto delivery = std::make_shared<ZMessageDelivery>();
    delivery->waiter = slot;
    status_t status = Deliver(state, mHandlerToken, *message, delivery, deliveryTimeout);
    if (status != Z_OK)
        return status;

    // The reply time starts only after delivery, so both timeouts can add up: 1000 and 5000 µs
    // allow about 6000.
    ZBlockingWait wait(slot->mutex, slot->arrived, ZBlockingWait::DeadlineAfter(replyTimeout));
    std::unique_lock<std::mutex> lock(slot->mutex);
    // Testing done also catches a reply that arrived before the wait began.
    status = wait.Wait(lock, [&] { return slot->done; });
    if (status != Z_OK)
        return status;
    *reply = slot->reply;
    return Z_OK;
}

status_t ZMessenger::Deliver(const std::shared_ptr<ZLooperState>& state, int32 handlerToken, const ZMessage& message,
                             std::shared_ptr<ZMessageDelivery> delivery, bigtime_t timeout)
{
    if (!state->alive)
        return Z_BAD_PORT_ID;
    // A looper posting to itself must never wait for room it can only make itself.
    if (state->thread.load() == find_thread(nullptr))
        timeout = 0;

    // The caller keeps its own message. The copy passes to the port when Push succeeds and is
    // deleted below when it fails.
    ZMessage* copy = new ZMessage(message);
    if (message.WasDropped()) {
        // A dropped message needs a delivery to carry its drop point, even when nobody expects a
        // reply.
        if (!delivery)
            delivery = std::make_shared<ZMessageDelivery>();
        delivery->dropped = true;
        delivery->dropPoint = message.DropPoint();
    }
    copy->mDelivery = std::move(delivery);
    status_t status = state->port->Push(ZEnvelope{copy, handlerToken}, timeout);
    if (status != Z_OK) {
        // Not delivered, so nobody dropped it: no automatic reply.
        copy->mDelivery.reset();
        delete copy;
    }
    return status;
}
