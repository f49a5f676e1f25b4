#pragma once
// The document view's worker as image handles see it, for tests of images and image glyphs.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "foundation/Consumer.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"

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
            consumer->AddListener(&mMessenger);
            mAdded++;
        } else if (message->what == kConsumerQuit) {
            consumer->PostMessage(Z_QUIT_REQUESTED);
            mQuit++;
        }
        mChanged.notify_all();
    }
    // Waits (real time, five seconds at most) until every consumer added has quit.
    bool WaitForConsumersToEnd()
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::seconds(5), [&] { return mQuit == mAdded; });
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
};
