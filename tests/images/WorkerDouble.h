#pragma once
// The document view's worker as image handles see it, for tests of images and image glyphs.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "foundation/Consumer.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"
#include "zel/kernel/OS.h"

// The document view's worker as the handle sees it: it listens to each consumer it is told
// of and ends it when the consumer is done.
class WorkerDouble : public ZLooper {
public:
    WorkerDouble() : ZLooper("worker double"), mMessenger(this) { Run(); }

    void MessageReceived(ZMessage* message) override
    {
        auto* consumer = static_cast<Consumer*>(message->GetPointer("Consumer", nullptr));
        std::lock_guard<std::mutex> lock(mLock);
        if (message->what == 'Acns') {
            mThreads.push_back(consumer->Thread());
            mAdded++;
            // A consumer that ended before it was added tells nobody: it is ended here.
            if (!consumer->AddListener(&mMessenger)) {
                consumer->PostMessage(Z_QUIT_REQUESTED);
                mQuit++;
            }
        } else if (message->what == kConsumerQuit) {
            consumer->PostMessage(Z_QUIT_REQUESTED);
            mQuit++;
        }
        mChanged.notify_all();
    }
    // Waits (real time, five seconds at most each) until at least `added` consumers were
    // added (their notices may still be on the way), every one added has quit, and its
    // thread, which destroys it, has ended.
    bool WaitForConsumersToEnd(int32 added = 0)
    {
        std::vector<thread_id> threads;
        {
            std::unique_lock<std::mutex> lock(mLock);
            if (!mChanged.wait_for(lock, std::chrono::seconds(5), [&] { return mAdded >= added && mQuit == mAdded; }))
                return false;
            threads.swap(mThreads);
        }
        bool ended = true;
        for (thread_id thread : threads) {
            status_t exitValue = 0;
            status_t result = wait_for_thread_etc(thread, Z_RELATIVE_TIMEOUT, 5'000'000, &exitValue);
            ended = ended && (result == Z_OK || result == Z_BAD_THREAD_ID);
        }
        return ended;
    }
    int32 Added()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mAdded;
    }
    void Stop()
    {
        Lock();
        Quit();
    }
    const ZMessenger* Messenger() const { return &mMessenger; }

private:
    ZMessenger mMessenger;
    std::mutex mLock;
    std::condition_variable mChanged;
    int32 mAdded = 0;
    int32 mQuit = 0;
    std::vector<thread_id> mThreads;
};
