/*
 * Keeps one owned message, a target and a reply handler, and sends the message to the target on
 * Invoke. The setters can change each of them between sends. A message passed to Invoke stands in
 * for the owned one during that send only, and stays the caller's.
 */
#include "zel/app/ZInvoker.h"

#include "zel/app/ZMessage.h"

ZInvoker::ZInvoker(ZMessage* message, const ZHandler* handler, const ZLooper* looper) : mMessage(message)
{
    SetTarget(handler, looper);
}

ZInvoker::ZInvoker(ZMessage* message, ZMessenger target) : mMessage(message), mTarget(target) {}

ZInvoker::~ZInvoker()
{
    delete mMessage;
}

status_t ZInvoker::SetMessage(ZMessage* message)
{
    // Setting the same message again must not delete it, since the pointer is kept below.
    if (message != mMessage)
        delete mMessage;
    mMessage = message;
    return Z_OK;
}

uint32 ZInvoker::Command() const
{
    return mMessage ? mMessage->what : 0;
}

status_t ZInvoker::SetTarget(const ZHandler* handler, const ZLooper* looper)
{
    status_t status = Z_OK;
    // With neither handler nor looper the target is reset, and the answer is still Z_OK.
    mTarget = (handler || looper) ? ZMessenger(handler, looper, &status) : ZMessenger();
    return status;
}

status_t ZInvoker::SetTarget(ZMessenger messenger)
{
    mTarget = messenger;
    return Z_OK;
}

status_t ZInvoker::SetHandlerForReply(ZHandler* handler)
{
    mReplyTo = handler;
    return Z_OK;
}

status_t ZInvoker::Invoke(const ZMessage* message)
{
    const ZMessage* toSend = message ? message : mMessage;
    if (!toSend)
        return Z_BAD_VALUE;
    return mTarget.SendMessage(toSend, mReplyTo, mTimeout);
}
