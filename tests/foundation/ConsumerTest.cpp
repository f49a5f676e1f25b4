#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Consumer.h"
#include "foundation/ThreadHooks.h"
#include "foundation/UResourceImp.h"
#include "tests/foundation/ResourceTestSupport.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/WaitUntil.h"

namespace {

constexpr uint32 kMark = 'mark';

// Which threads registered with the application, and which unregistered.
struct ThreadRecord {
    std::mutex lock;
    std::condition_variable changed;
    std::set<thread_id> registered;
    std::set<thread_id> unregistered;
};
ThreadRecord sThreads;

void RecordRegister(thread_id thread)
{
    std::lock_guard<std::mutex> lock(sThreads.lock);
    sThreads.registered.insert(thread);
}

void RecordUnregister(thread_id thread)
{
    std::lock_guard<std::mutex> lock(sThreads.lock);
    sThreads.unregistered.insert(thread);
    sThreads.changed.notify_all();
}

// A consumer whose Write answers from a script (an entry of kTakeAll takes everything; an
// empty script takes everything), and which can hold its first Write until released. A
// 'mark' is passed on to the recorder, so that a test knows every message before it has been
// handled.
class ScriptedConsumer : public Consumer {
public:
    static constexpr int32 kTakeAll = INT32_MAX;
    static constexpr int32 kQueueSize = 100;

    ScriptedConsumer(std::vector<int32> script, NoticeRecorder* recorder)
        : mScript(script.begin(), script.end()), mRecorder(recorder)
    {
    }

    int32 Write(uint8* bytes, long n) override
    {
        std::unique_lock<std::mutex> lock(mLock);
        mOffered.emplace_back(reinterpret_cast<char*>(bytes), size_t(n));
        mChanged.notify_all();
        if (mHoldFirstWrite && mOffered.size() == 1)
            mChanged.wait_for(lock, std::chrono::seconds(5), [&] { return !mHoldFirstWrite; });
        int32 result = mScript.empty() ? kTakeAll : mScript.front();
        if (!mScript.empty())
            mScript.pop_front();
        return result == kTakeAll ? int32(n) : result;
    }

    void MessageReceived(ZMessage* message) override
    {
        if (message->what == kMark) {
            mRecorder->Messenger()->SendMessage(message, static_cast<ZHandler*>(nullptr), Z_INFINITE_TIMEOUT);
            return;
        }
        if (message->what == kResourceChanged && mQueueFilled.load() && !mQueueWaited.exchange(true))
            mQueueFilled.load()->store(WaitUntil([&] { return CountQueuedMessages() >= kQueueSize; }));
        Consumer::MessageReceived(message);
    }

    // The next notice is handled only once the queue is full, so that the pass it asks for
    // cannot be posted. *filled tells whether the queue did fill.
    void HandleNextNoticeWhenQueueIsFull(std::atomic<bool>* filled) { mQueueFilled = filled; }

    void HoldFirstWrite()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mHoldFirstWrite = true;
    }
    bool WaitUntilWriting()
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::seconds(5), [&] { return !mOffered.empty(); });
    }
    void ReleaseFirstWrite()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mHoldFirstWrite = false;
        mChanged.notify_all();
    }
    std::vector<std::string> Offered()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mOffered;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::deque<int32> mScript;
    std::vector<std::string> mOffered;
    bool mHoldFirstWrite = false;
    std::atomic<std::atomic<bool>*> mQueueFilled{nullptr};
    std::atomic<bool> mQueueWaited{false};
    NoticeRecorder* mRecorder;
};

// A reader that starts over from the first byte each time it has read everything, as a
// looping animation does, `loops` times before it ends.
class LoopingConsumer : public ScriptedConsumer {
public:
    LoopingConsumer(NoticeRecorder* recorder, int32 loops) : ScriptedConsumer({}, recorder), mLoops(loops) {}
    void SetComplete(bool complete) override
    {
        Consumer::SetComplete(complete);
        if (complete && mLoops.fetch_sub(1) > 0)
            Reset();
    }

private:
    std::atomic<int32> mLoops;
};

struct Update {
    int32 status;
    int32 done;
    int32 of;
};

class ConsumerTest : public VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        {
            std::lock_guard<std::mutex> lock(sThreads.lock);
            sThreads.registered.clear();
            sThreads.unregistered.clear();
        }
        InstallThreadHooks(RecordRegister, RecordUnregister);
        mRecorder = new NoticeRecorder;
        mRecorder->Start();
    }
    void TearDown() override
    {
        if (mConsumer) {
            mConsumer->Lock();
            mConsumer->Quit();
        }
        for (UResourceImp* resource : mResources)
            resource->RefCount(-1);
        mRecorder->Stop();
        InstallThreadHooks(nullptr, nullptr);
        VirtualClockTest::TearDown();
    }

    // A resource holding the test's reference, with `bytes` stored, flushed with `status`
    // unless that is kStoreOpening.
    UResourceImp* Resource(const std::string& bytes, StoreStatus status, long announced = 0)
    {
        auto* resource = new UResourceImp("http://example.com/data", nullptr, nullptr, nullptr);
        resource->RefCount(1);
        resource->SetContentLength(announced);
        if (!bytes.empty())
            resource->Write(bytes.data(), long(bytes.size()), Notify::No);
        if (status != kStoreOpening)
            resource->Flush(status);
        mResources.push_back(resource);
        return resource;
    }

    ScriptedConsumer* Start(UResourceImp* resource, std::vector<int32> script = {}, bool listen = true)
    {
        mConsumer = new ScriptedConsumer(script, mRecorder);
        if (listen) {
            EXPECT_TRUE(mConsumer->AddListener(mRecorder->Messenger()));
        }
        mConsumer->SetResourceImp(resource);
        return mConsumer;
    }

    // Waits until the consumer has handled everything sent to it so far.
    void Settle()
    {
        size_t marks = mRecorder->Count(kMark);
        ZMessenger(mConsumer).SendMessage(kMark);
        ASSERT_TRUE(mRecorder->WaitForCode(kMark, marks + 1));
    }

    // Advances the clock by `step` until the consumer has handled everything sent to it. A
    // step may go to another bounded wait than the one meant (any bounded wait counts, even
    // a post that does not wait), so steps are taken until the consumer answers.
    void AdvanceUntilSettled(bigtime_t step)
    {
        size_t marks = mRecorder->Count(kMark);
        ZMessenger(mConsumer).SendMessage(kMark);
        for (int i = 0; i < 5 && !mRecorder->WaitForCode(kMark, marks + 1, std::chrono::milliseconds(100)); i++)
            AdvanceWhenWaiting(step);
        ASSERT_TRUE(mRecorder->WaitForCode(kMark, marks + 1));
    }

    std::vector<Update> Updates()
    {
        std::vector<Update> updates;
        for (const ZMessage& notice : mRecorder->Notices())
            if (notice.what == kConsumerUpdate)
                updates.push_back({notice.GetInt32("Status", -1), notice.GetInt32("Done", -1),
                                   notice.GetInt32("Of", -1)});
        return updates;
    }
    std::vector<uint32> ConsumerCodes()
    {
        std::vector<uint32> codes;
        for (uint32 code : mRecorder->Codes())
            if (code != kMark)
                codes.push_back(code);
        return codes;
    }

    bool WaitUntilUnregistered(thread_id thread)
    {
        std::unique_lock<std::mutex> lock(sThreads.lock);
        return sThreads.changed.wait_for(lock, std::chrono::seconds(5),
                                         [&] { return sThreads.unregistered.count(thread) > 0; });
    }
    bool Unregistered(thread_id thread)
    {
        std::lock_guard<std::mutex> lock(sThreads.lock);
        return sThreads.unregistered.count(thread) > 0;
    }

    NoticeRecorder* mRecorder = nullptr;
    ScriptedConsumer* mConsumer = nullptr;
    std::vector<UResourceImp*> mResources;
};

TEST_F(ConsumerTest, ReadsACompleteResourceInOnePassAndFinishes)
{
    UResourceImp* resource = Resource("hello", kStoreComplete, 5);
    ScriptedConsumer* consumer = Start(resource);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerFinished));
    Settle();
    EXPECT_EQ((std::vector<uint32>{kConsumerUpdate, kConsumerFinished}), ConsumerCodes());
    std::vector<Update> updates = Updates();
    EXPECT_EQ(kStoreComplete, updates[0].status);
    EXPECT_EQ(5, updates[0].done);
    EXPECT_EQ(5, updates[0].of);
    EXPECT_EQ(consumer, mRecorder->Notices()[0].GetPointer("Consumer", nullptr));
    EXPECT_EQ((std::vector<std::string>{"hello"}), consumer->Offered());
    EXPECT_TRUE(consumer->Complete());
    EXPECT_EQ(2, resource->GetRefCount()) << "the consumer listens with a reference of its own";
    std::lock_guard<std::mutex> lock(sThreads.lock);
    EXPECT_EQ(1u, sThreads.registered.count(consumer->Thread()));
}

TEST_F(ConsumerTest, LargeDataAreOfferedInSlicesAndAReaderThatNeedsMoreGetsALargerOne)
{
    const long slice = Consumer::kReadSlice;
    std::string bytes(size_t(3 * slice + 1000), 'x');
    UResourceImp* resource = Resource(bytes, kStoreComplete, long(bytes.size()));
    // The first Write wants more than one slice; every later one takes all it is offered.
    ScriptedConsumer* consumer = Start(resource, {0});
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerFinished));
    std::vector<size_t> lengths;
    for (const std::string& offered : consumer->Offered())
        lengths.push_back(offered.size());
    EXPECT_EQ((std::vector<size_t>{size_t(slice), size_t(2 * slice), size_t(slice + 1000)}), lengths);
    EXPECT_TRUE(consumer->Complete());
}

TEST_F(ConsumerTest, NoticesDuringAPassCauseExactlyOneMorePass)
{
    UResourceImp* resource = Resource("abc", kStoreOpening);
    mConsumer = new ScriptedConsumer({}, mRecorder);
    mConsumer->HoldFirstWrite();
    mConsumer->AddListener(mRecorder->Messenger());
    mConsumer->SetResourceImp(resource);
    ASSERT_TRUE(mConsumer->WaitUntilWriting());
    for (int i = 0; i < 10; i++)
        resource->NotifyListeners(kResourceChanged);
    mConsumer->ReleaseFirstWrite();
    ASSERT_TRUE(mRecorder->WaitFor(2));
    Settle();
    EXPECT_EQ(2u, Updates().size());
    EXPECT_EQ(1u, mConsumer->Offered().size()) << "nothing new for the second pass";
}

// A reader may wait for a window's lock (a parser running a script) while a window thread
// holding that lock waits for the same resource: the resource is not locked while the reader
// works, so the two cannot hold each other up.
TEST_F(ConsumerTest, TheResourceIsNotLockedWhileTheReaderWorks)
{
    UResourceImp* resource = Resource("abc", kStoreComplete, 3);
    mConsumer = new ScriptedConsumer({}, mRecorder);
    mConsumer->HoldFirstWrite();
    mConsumer->AddListener(mRecorder->Messenger());
    mConsumer->SetResourceImp(resource);
    ASSERT_TRUE(mConsumer->WaitUntilWriting());
    status_t locked = resource->LockWithTimeout(0);
    if (locked == Z_OK)
        resource->Unlock();
    mConsumer->ReleaseFirstWrite();
    EXPECT_EQ(Z_OK, locked);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerFinished));
    EXPECT_EQ((std::vector<std::string>{"abc"}), mConsumer->Offered());
}

TEST_F(ConsumerTest, BytesLeftUnreadAreOfferedAgainAfter50Milliseconds)
{
    UResourceImp* resource = Resource("0123456789", kStoreComplete, 10);
    ScriptedConsumer* consumer = Start(resource, {5, 0});
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerUpdate));
    EXPECT_EQ((std::vector<std::string>{"0123456789", "56789"}), consumer->Offered());
    std::vector<Update> updates = Updates();
    EXPECT_EQ(kStoreOpening, updates[0].status) << "complete bytes not all read yet";
    EXPECT_EQ(10, updates[0].done);
    EXPECT_EQ(0u, mRecorder->Count(kConsumerFinished));

    AdvanceWhenWaiting(Consumer::kRereadDelay);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerFinished));
    EXPECT_EQ((std::vector<std::string>{"0123456789", "56789", "56789"}), consumer->Offered());
    EXPECT_EQ(kStoreComplete, Updates()[1].status);
}

TEST_F(ConsumerTest, AResourceThatFailedBeforeAnyByteFinishesTheConsumer)
{
    UResourceImp* resource = Resource("", kStoreFailed);
    Start(resource);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerFinished));
    EXPECT_EQ((std::vector<uint32>{kConsumerUpdate, kConsumerFinished}), ConsumerCodes());
    EXPECT_EQ(kStoreFailed, Updates()[0].status);
    EXPECT_EQ(0, Updates()[0].done);
}

TEST_F(ConsumerTest, NothingAnnouncedYetIsNotComplete)
{
    UResourceImp* resource = Resource("", kStoreOpening);
    ScriptedConsumer* consumer = Start(resource);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerUpdate));
    Settle();
    EXPECT_EQ(kStoreOpening, Updates()[0].status) << "0 of 0 at the start of a transfer";
    EXPECT_EQ(0u, mRecorder->Count(kConsumerFinished));

    resource->Write("data", 4, Notify::Yes);
    ASSERT_TRUE(mRecorder->WaitFor(3));
    Settle();
    EXPECT_EQ(0u, mRecorder->Count(kConsumerFinished));
    resource->Flush(kStoreComplete);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerFinished));
    EXPECT_EQ(kStoreComplete, Updates().back().status);
    EXPECT_EQ(4, Updates().back().done);
    EXPECT_EQ((std::vector<std::string>{"data"}), consumer->Offered());
}

TEST_F(ConsumerTest, AKilledConsumerTellsItsListenersAndFallsSilent)
{
    UResourceImp* resource = Resource("ab", kStoreOpening);
    ScriptedConsumer* consumer = Start(resource);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerUpdate));
    consumer->Kill();
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerQuit));
    EXPECT_FALSE(consumer->AddListener(mRecorder->Messenger()));
    // Told by that answer, the late listener hears nothing of a second end.
    consumer->Kill();
    resource->Write("cd", 2, Notify::Yes);
    Settle();
    EXPECT_EQ((std::vector<uint32>{kConsumerUpdate, kConsumerQuit}), ConsumerCodes());
    EXPECT_EQ(1u, consumer->Offered().size());
}

TEST_F(ConsumerTest, AFailedWriteReportsCompleteThenKillsTheConsumer)
{
    UResourceImp* resource = Resource("xyz", kStoreOpening);
    ScriptedConsumer* consumer = Start(resource, {-1});
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerQuit));
    EXPECT_EQ((std::vector<uint32>{kConsumerUpdate, kConsumerFinished, kConsumerQuit}), ConsumerCodes());
    resource->Write("more", 4, Notify::Yes);
    Settle();
    EXPECT_EQ(1u, consumer->Offered().size()) << "further data are ignored";
}

TEST_F(ConsumerTest, ResetReadsAgainFromTheFirstByte)
{
    UResourceImp* resource = Resource("frame", kStoreComplete);
    ScriptedConsumer* consumer = Start(resource);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerFinished));
    Settle();
    consumer->Reset();
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerFinished, 2));
    EXPECT_EQ((std::vector<std::string>{"frame", "frame"}), consumer->Offered());
    EXPECT_EQ(2u, mRecorder->Count(kConsumerFinished));
}

// A reader that never ends still tells its listeners, once, that it has read the data whole,
// and one that listens only later can ask: a page waiting for it would otherwise wait for
// ever.
TEST_F(ConsumerTest, AReaderThatStartsOverSaysOnceThatItHasReadTheDataWhole)
{
    UResourceImp* resource = Resource("frames", kStoreComplete, 6);
    auto* consumer = new LoopingConsumer(mRecorder, 3);
    mConsumer = consumer;
    ASSERT_TRUE(consumer->AddListener(mRecorder->Messenger()));
    EXPECT_FALSE(consumer->ReadWhole());
    consumer->SetResourceImp(resource);
    // Each pass after a start-over waits its reread delay; the fourth pass ends the reader.
    for (int i = 0; i < 10 && consumer->Offered().size() < 4; i++)
        AdvanceUntilSettled(Consumer::kRereadDelay);
    ASSERT_EQ(4u, consumer->Offered().size()) << "it read again from the first byte";
    Settle();
    EXPECT_TRUE(consumer->ReadWhole()) << "asked by a listener that joins later";
    // The first whole pass is told at once, not only the reader's end.
    EXPECT_EQ((std::vector<uint32>{kConsumerUpdate, kConsumerFinished, kConsumerUpdate, kConsumerUpdate,
                  kConsumerUpdate, kConsumerFinished}),
        ConsumerCodes());
    for (const Update& update : Updates()) {
        EXPECT_EQ(kStoreComplete, update.status) << "a pass that starts over is not loading again";
        EXPECT_EQ(6, update.done);
    }
}

TEST_F(ConsumerTest, FollowsTheResourceThatReplacesItsOwn)
{
    UResourceImp* first = Resource("aaa", kStoreOpening);
    ScriptedConsumer* consumer = Start(first);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerUpdate));
    UResourceImp* second = Resource("aaabbb", kStoreComplete);
    second->InheritListeners(first);
    first->NotifyListenersOfSwitch(second);
    second->NotifyListeners(kResourceChanged);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerFinished));
    EXPECT_EQ(second, consumer->GetResourceImp());
    EXPECT_EQ(1, first->GetRefCount()) << "the consumer left the old resource: only the test holds it";
    EXPECT_EQ(2, second->GetRefCount()) << "the test and the consumer";
    EXPECT_EQ((std::vector<std::string>{"aaa", "bbb"}), consumer->Offered());
    EXPECT_EQ(6, Updates().back().done);
}

TEST_F(ConsumerTest, APassSkipsAResourceLockedForTenSeconds)
{
    UResourceImp* resource = Resource("late", kStoreComplete);
    resource->Lock();
    Start(resource);
    AdvanceUntilSettled(Consumer::kResourceLockTimeout + 1);
    EXPECT_TRUE(ConsumerCodes().empty()) << "skipped silently";
    resource->Unlock();
    resource->NotifyListeners(kResourceFlushed);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerFinished));
    EXPECT_EQ(1u, Updates().size());
}

TEST_F(ConsumerTest, WithoutListenersItQuitsAfter120SecondsEvenWhenNothingArrives)
{
    UResourceImp* resource = Resource("abc", kStoreComplete);
    ScriptedConsumer* consumer = Start(resource, {}, false);
    thread_id thread = consumer->Thread();
    Settle();
    AdvanceWhenWaiting(Consumer::kIdleQuitTime - 1'000'000);
    ASSERT_TRUE(mClock.WaitForTimedWaiters(1));
    EXPECT_FALSE(Unregistered(thread));
    AdvanceWhenWaiting(2'000'000);
    ASSERT_TRUE(WaitUntilUnregistered(thread));
    mConsumer = nullptr;
    for (int i = 0; i < 1000 && resource->GetRefCount() != 1; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(1, resource->GetRefCount()) << "its listener's reference is gone";
}

TEST_F(ConsumerTest, AKilledConsumerQuitsAfter120Seconds)
{
    UResourceImp* resource = Resource("abc", kStoreComplete);
    ScriptedConsumer* consumer = Start(resource);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerFinished));
    thread_id thread = consumer->Thread();
    consumer->Kill();
    Settle();
    AdvanceWhenWaiting(Consumer::kIdleQuitTime + 1);
    ASSERT_TRUE(WaitUntilUnregistered(thread));
    mConsumer = nullptr;
}

TEST_F(ConsumerTest, APassThatCannotBePostedIsAskedForAgain)
{
    UResourceImp* resource = Resource("0123", kStoreOpening);
    ScriptedConsumer* consumer = Start(resource);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerUpdate));
    std::atomic<bool> filled{false};
    consumer->HandleNextNoticeWhenQueueIsFull(&filled);
    std::future<void> flood = std::async(std::launch::async, [&] {
        for (int i = 0; i < 250; i++)
            resource->NotifyListeners(kResourceChanged);
    });
    ASSERT_EQ(std::future_status::ready, flood.wait_for(std::chrono::seconds(10)));
    resource->Flush(kStoreComplete);
    ASSERT_TRUE(mRecorder->WaitForCode(kConsumerFinished));
    EXPECT_EQ(kStoreComplete, Updates().back().status);
    EXPECT_TRUE(filled.load()) << "the queue never filled, so no pass was refused";
}

}  // namespace
