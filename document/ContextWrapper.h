#pragma once
// One script context of the interpreter kit and the lock that serialises every use of it.
// The top document of a window (or frameset) makes it; every document of the frameset
// holds a counted reference; the last reference ends the context.
//
// Lock order: window, then document, then this lock.

#include "foundation/Counted.h"
#include "kits/scriptease/ScriptEase.h"
#include "zel/kernel/OS.h"
#include "zel/support/ZLocker.h"

class ContextWrapper : public Counted {
public:
    // Takes the context.
    explicit ContextWrapper(jseContext context) : mContext(context) {}
    ~ContextWrapper() override;

    jseContext Context() const { return mContext; }
    ZLocker& Lock() { return mLock; }
    bool HeldByCaller() const { return mLock.LockingThread() == find_thread(nullptr); }

private:
    jseContext mContext;
    ZLocker mLock{"JavaScript context lock"};
};
