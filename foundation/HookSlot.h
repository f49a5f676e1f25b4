#pragma once
// One set of hooks that a higher layer installs at start-up and any thread reads: installing
// replaces the whole set and a reader gets a copy, so no thread ever sees half of one.

#include <mutex>

template <typename Hooks>
class HookSlot {
public:
    void Install(const Hooks& hooks)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mHooks = hooks;
    }

    Hooks Get() const
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mHooks;
    }

private:
    mutable std::mutex mLock;
    Hooks mHooks;
};
