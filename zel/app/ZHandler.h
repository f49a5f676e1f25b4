#pragma once
// A handler receives messages on its looper's thread. Handlers are addressed by tokens
// that are never reused, so a messenger to a deleted handler finds nothing.

#include <vector>

#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

class ZLooper;
class ZMessage;
class ZMessageFilter;

class ZHandler {
public:
    explicit ZHandler(const char* name = nullptr);
    virtual ~ZHandler();
    ZHandler(const ZHandler&) = delete;
    ZHandler& operator=(const ZHandler&) = delete;

    // Handles a message; the default passes it to the next handler, if any.
    virtual void MessageReceived(ZMessage* message);

    ZLooper* Looper() const { return mLooper; }
    const char* Name() const { return mName; }
    void SetName(const char* name);
    int32 Token() const { return mToken; }

    void SetNextHandler(ZHandler* handler) { mNextHandler = handler; }
    ZHandler* NextHandler() const { return mNextHandler; }

    // Filters are owned by the handler once added.
    void AddFilter(ZMessageFilter* filter);
    bool RemoveFilter(ZMessageFilter* filter);
    const std::vector<ZMessageFilter*>& FilterList() const { return mFilters; }

    bool LockLooper();
    status_t LockLooperWithTimeout(bigtime_t timeout);
    void UnlockLooper();

private:
    friend class ZLooper;

    char* mName = nullptr;
    int32 mToken;
    ZLooper* mLooper = nullptr;
    ZHandler* mNextHandler = nullptr;
    std::vector<ZMessageFilter*> mFilters;
};
