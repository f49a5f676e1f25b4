#pragma once
// A filter sees messages before their handler does; it may change the message in place or
// retarget it, and decides whether it is dispatched.

#include "zel/support/SupportDefs.h"

class ZHandler;
class ZLooper;
class ZMessage;

enum filter_result {
    Z_SKIP_MESSAGE,
    Z_DISPATCH_MESSAGE,
};

class ZMessageFilter;
typedef filter_result (*filter_hook)(ZMessage* message, ZHandler** target, ZMessageFilter* filter);

class ZMessageFilter {
public:
    // Filters every message.
    explicit ZMessageFilter(filter_hook hook = nullptr);
    // Filters messages with the code `what` only.
    ZMessageFilter(uint32 what, filter_hook hook = nullptr);
    virtual ~ZMessageFilter();

    // Calls the hook when there is one; else dispatches.
    virtual filter_result Filter(ZMessage* message, ZHandler** target);

    bool FiltersAnyCommand() const { return mAnyCommand; }
    uint32 Command() const { return mWhat; }
    filter_hook FilterFunction() const { return mHook; }
    // The looper of the handler or looper the filter is installed on.
    ZLooper* Looper() const;

private:
    friend class ZHandler;
    friend class ZLooper;

    bool Applies(const ZMessage* message) const;

    uint32 mWhat = 0;
    bool mAnyCommand = true;
    filter_hook mHook = nullptr;
    ZHandler* mOwner = nullptr;
};
