#pragma once
// Messages a test looper received, shared with the test thread, with bounded waits for the
// one a test expects.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "zel/app/ZMessage.h"

class MessageLog {
public:
    void Add(const ZMessage& message)
    {
        std::lock_guard<std::mutex> hold(mLock);
        mMessages.push_back(message);
        mChanged.notify_all();
    }

    // Waits (at most `seconds` of real time) for a message that `is` accepts; hands over
    // every message before it and drops them and it from the log.
    bool TakeUntil(const std::function<bool(const ZMessage&)>& is, std::vector<ZMessage>* before, int seconds = 10)
    {
        std::unique_lock<std::mutex> hold(mLock);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            for (size_t i = 0; i < mMessages.size(); i++) {
                if (is(mMessages[i])) {
                    before->assign(mMessages.begin(), mMessages.begin() + ptrdiff_t(i));
                    mMessages.erase(mMessages.begin(), mMessages.begin() + ptrdiff_t(i) + 1);
                    return true;
                }
            }
            if (mChanged.wait_until(hold, deadline) == std::cv_status::timeout)
                return false;
        }
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<ZMessage> mMessages;
};
