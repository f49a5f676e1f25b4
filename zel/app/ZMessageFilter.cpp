/*
 * Applies tells whether a message's code concerns the filter, and Filter gives the hook the
 * message and the target to change, returning its verdict.
 */
#include "zel/app/ZMessageFilter.h"

#include "zel/app/ZHandler.h"
#include "zel/app/ZMessage.h"

ZMessageFilter::ZMessageFilter(filter_hook hook) : mHook(hook) {}

ZMessageFilter::ZMessageFilter(uint32 what, filter_hook hook) : mWhat(what), mAnyCommand(false), mHook(hook) {}

ZMessageFilter::~ZMessageFilter() = default;

filter_result ZMessageFilter::Filter(ZMessage* message, ZHandler** target)
{
    return mHook ? mHook(message, target, this) : Z_DISPATCH_MESSAGE;
}

ZLooper* ZMessageFilter::Looper() const
{
    // Null as long as the filter has no owner.
    return mOwner ? mOwner->Looper() : nullptr;
}

bool ZMessageFilter::Applies(const ZMessage* message) const
{
    return mAnyCommand || message->what == mWhat;
}
