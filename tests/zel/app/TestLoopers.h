#pragma once
// Loopers and handlers that record what reaches them, for the application-kit tests.

#include <atomic>
#include <mutex>
#include <vector>

#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"
#include "zel/kernel/OS.h"

struct Received {
    uint32 what;
    thread_id thread;
    int32 sequence;
};

// Records every message it handles and releases a semaphore for each, so a test can wait
// for N messages with a bound.
class RecordingHandler : public ZHandler {
public:
    explicit RecordingHandler(const char* name = "recorder") : ZHandler(name), mArrived(create_sem(0, "arrived")) {}
    ~RecordingHandler() override { delete_sem(mArrived); }

    void MessageReceived(ZMessage* message) override
    {
        {
            std::lock_guard<std::mutex> guard(mLock);
            mReceived.push_back({message->what, find_thread(nullptr), message->GetInt32("sequence", -1)});
        }
        release_sem(mArrived);
    }

    // Waits (at most five seconds) until `count` more messages have arrived.
    bool WaitFor(int32 count)
    {
        return acquire_sem_etc(mArrived, count, Z_RELATIVE_TIMEOUT, 5'000'000) == Z_OK;
    }

    std::vector<Received> Messages()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mReceived;
    }

private:
    std::mutex mLock;
    std::vector<Received> mReceived;
    sem_id mArrived;
};

// A looper whose own handling is recorded, and which reports its deletion.
class RecordingLooper : public ZLooper {
public:
    RecordingLooper(std::atomic<bool>* deleted = nullptr, int32 capacity = Z_LOOPER_PORT_DEFAULT_CAPACITY)
        : ZLooper("recording looper", Z_NORMAL_PRIORITY, capacity), mDeleted(deleted)
    {
        AddHandler(&mRecorder);
        SetPreferredHandler(&mRecorder);
    }
    ~RecordingLooper() override
    {
        RemoveHandler(&mRecorder);
        if (mDeleted)
            mDeleted->store(true);
    }

    bool QuitRequested() override { return mAllowQuit.load(); }

    RecordingHandler mRecorder;
    std::atomic<bool> mAllowQuit{true};

private:
    std::atomic<bool>* mDeleted;
};

// Blocks its looper inside MessageReceived until released, to fill a port.
class BlockingHandler : public ZHandler {
public:
    BlockingHandler() : ZHandler("blocker"), mEntered(create_sem(0, "entered")), mRelease(create_sem(0, "release")) {}
    ~BlockingHandler() override
    {
        delete_sem(mEntered);
        delete_sem(mRelease);
    }
    void MessageReceived(ZMessage*) override
    {
        release_sem(mEntered);
        acquire_sem_etc(mRelease, 1, Z_RELATIVE_TIMEOUT, 10'000'000);
    }
    bool WaitUntilEntered() { return acquire_sem_etc(mEntered, 1, Z_RELATIVE_TIMEOUT, 5'000'000) == Z_OK; }
    void Release(int32 count = 1) { release_sem_etc(mRelease, count, 0); }

private:
    sem_id mEntered;
    sem_id mRelease;
};
