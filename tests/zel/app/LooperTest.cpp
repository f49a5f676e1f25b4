/*
 * Checks a looper from Run to its deletion: ordered delivery on its own thread, quits that are
 * accepted, refused or made under the lock, a full port, handlers that have left, nested and timed
 * locks, and filters that alter messages on their way. Loopers are made with new because quitting
 * deletes them, so no test may dereference the pointer once the looper has quit. The threads meet
 * through recorders, blocking handlers, semaphores and joins instead of sleeps. Handlers on a
 * test's stack are removed under the looper's lock before the test returns.
 */
#include <atomic>

#include <gtest/gtest.h>

#include "tests/support/VirtualClock.h"
#include "tests/zel/app/TestLoopers.h"
#include "zel/app/ZMessageFilter.h"
#include "zel/app/ZMessenger.h"

namespace {

// Quits a running looper from the test thread and waits for it to be gone.
void QuitAndWait(ZLooper* looper)
{
    // The id is read first, because the looper deletes itself once it accepts the quit and the
    // pointer may then be stale. The looper must be running and willing to quit, or the wait below
    // never ends.
    thread_id thread = looper->Thread();
    looper->PostMessage(Z_QUIT_REQUESTED);
    wait_for_thread(thread, nullptr);
}

ZMessage Numbered(uint32 what, int32 sequence)
{
    ZMessage message(what);
    message.AddInt32("sequence", sequence);
    return message;
}

}  // namespace

TEST(Looper, DeliversInPostingOrderOnItsOwnThread)
{
    auto* looper = new RecordingLooper();
    thread_id thread = looper->Run();
    ASSERT_GT(thread, 0);
    for (int32 i = 0; i < 100; i++) {
        ZMessage message = Numbered('test', i);
        ASSERT_EQ(looper->PostMessage(&message), Z_OK);
    }
    ASSERT_TRUE(looper->mRecorder.WaitFor(100));
    std::vector<Received> received = looper->mRecorder.Messages();
    ASSERT_EQ(received.size(), 100u);
    // Message i has to carry sequence i, and each one has to be handled on the thread whose id Run
    // returned.
    for (int32 i = 0; i < 100; i++) {
        EXPECT_EQ(received[i].sequence, i);
        EXPECT_EQ(received[i].thread, thread);
    }
    // The thread bears the looper's name; it has to be looked up before the quit, while the thread
    // still exists.
    thread_info info;
    ASSERT_EQ(get_thread_info(thread, &info), Z_OK);
    EXPECT_STREQ(info.name, "recording looper");
    QuitAndWait(looper);
}

TEST(Looper, QuitRequestedEndsAndDeletesIt)
{
    // Atomic because the looper's thread sets it on deletion while the test's thread reads it.
    std::atomic<bool> deleted{false};
    auto* looper = new RecordingLooper(&deleted);
    thread_id thread = looper->Run();
    // Made while the looper lives, so that the checks below show how an old reference behaves
    // after the deletion.
    ZMessenger messenger(looper);
    ASSERT_TRUE(messenger.IsValid());
    looper->PostMessage(Z_QUIT_REQUESTED);
    ASSERT_EQ(wait_for_thread(thread, nullptr), Z_OK);
    EXPECT_TRUE(deleted.load());
    EXPECT_FALSE(messenger.IsValid());
    EXPECT_EQ(messenger.SendMessage('late'), Z_BAD_PORT_ID);
    EXPECT_FALSE(messenger.LockTarget()) << "locking a looper that is gone fails cleanly";
    // The pointer is stale here, and the call has to report that instead of touching the looper or
    // waiting for the time-out.
    EXPECT_EQ(ZLooper::LockLooper(looper, 1000), Z_BAD_VALUE);
}

TEST(Looper, RefusedQuitKeepsItRunning)
{
    std::atomic<bool> deleted{false};
    auto* looper = new RecordingLooper(&deleted);
    looper->mAllowQuit = false;
    looper->Run();
    looper->PostMessage(Z_QUIT_REQUESTED);
    // Queued behind the quit request, so once the probe is recorded the request has been answered,
    // and the looper is still there.
    ZMessage probe = Numbered('prob', 1);
    looper->PostMessage(&probe);
    ASSERT_TRUE(looper->mRecorder.WaitFor(1));
    EXPECT_FALSE(deleted.load());
    looper->mAllowQuit = true;
    QuitAndWait(looper);
    EXPECT_TRUE(deleted.load());
}

TEST(Looper, QuitFromAnotherThreadWhileLockedWaitsForTheEnd)
{
    std::atomic<bool> deleted{false};
    auto* looper = new RecordingLooper(&deleted);
    looper->Run();
    ASSERT_TRUE(looper->Lock());
    // Nothing else waits here, so the check below holds only if Quit itself returns after the
    // deletion. No Unlock follows, as the looper is gone.
    looper->Quit();
    EXPECT_TRUE(deleted.load());
}

TEST(Looper, NeverRunLooperIsDeletedByQuit)
{
    std::atomic<bool> deleted{false};
    auto* looper = new RecordingLooper(&deleted);
    // No thread was ever started, so Quit has to delete the looper itself, and it needs no lock
    // beforehand.
    looper->Quit();
    EXPECT_TRUE(deleted.load());
}

TEST(Looper, FullPortRefusesPostsWithoutBlocking)
{
    auto* looper = new ZLooper("small port", Z_NORMAL_PRIORITY, 2);
    BlockingHandler blocker;
    looper->AddHandler(&blocker);
    // Messages posted without a target now go to the blocker.
    looper->SetPreferredHandler(&blocker);
    looper->Run();

    ASSERT_EQ(looper->PostMessage('busy'), Z_OK);
    // 'busy' has to have left the port before it is filled. Otherwise it would hold one of the two
    // places and 'two ' would be refused.
    ASSERT_TRUE(blocker.WaitUntilEntered());
    EXPECT_EQ(looper->PostMessage('one '), Z_OK);
    EXPECT_EQ(looper->PostMessage('two '), Z_OK);
    EXPECT_EQ(looper->PostMessage('full'), Z_WOULD_BLOCK);
    ZMessenger messenger(looper);
    ZMessage message('full');
    // With a time-out the sender waits for a free place and then gives up, which is reported
    // differently from the immediate refusal of a post.
    EXPECT_EQ(messenger.SendMessage(&message, static_cast<ZHandler*>(nullptr), 1000), Z_TIMED_OUT);

    // One release for each message that got into the port: 'busy', 'one ' and 'two '.
    blocker.Release(3);
    ASSERT_TRUE(looper->Lock());
    looper->RemoveHandler(&blocker);
    looper->Quit();
}

TEST(Looper, CurrentMessageIsTheOneBeingHandled)
{
    struct Checker : ZHandler {
        std::atomic<bool> matched{false};
        sem_id done = create_sem(0, "done");
        ~Checker() override { delete_sem(done); }
        void MessageReceived(ZMessage* message) override
        {
            // Compares addresses: the current message has to be the very object handed to the
            // handler. The result is stored before the semaphore lets the test read it.
            matched = Looper()->CurrentMessage() == message && message->what == 'curr';
            release_sem(done);
        }
    } checker;
    auto* looper = new ZLooper("current");
    looper->AddHandler(&checker);
    looper->Run();
    ASSERT_EQ(looper->PostMessage('curr', &checker), Z_OK);
    ASSERT_EQ(acquire_sem_etc(checker.done, 1, Z_RELATIVE_TIMEOUT, 5'000'000), Z_OK);
    EXPECT_TRUE(checker.matched.load());
    // The semaphore is released inside the handler, when the message is still current; taking the
    // lock waits until its handling is over.
    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(looper->CurrentMessage(), nullptr) << "nothing is current between messages";
    looper->RemoveHandler(&checker);
    looper->Quit();
}

TEST(Looper, MessagesForAHandlerThatLeftAreDropped)
{
    auto* looper = new RecordingLooper();
    RecordingHandler other("other");
    looper->AddHandler(&other);
    looper->Run();
    ZMessenger toOther(&other);
    ASSERT_TRUE(looper->Lock());
    looper->RemoveHandler(&other);
    looper->Unlock();
    // The messenger's send succeeds because the looper still takes messages, and this one is
    // dropped at delivery. PostMessage, given the handler itself, notices that it has left and
    // refuses at once.
    EXPECT_EQ(toOther.SendMessage('lost'), Z_OK);
    EXPECT_EQ(looper->PostMessage('lost', &other), Z_MISMATCHED_VALUES);
    // Posted last, so when it is recorded the lost message has already passed through the loop and
    // the empty list proves something.
    ZMessage after = Numbered('aftr', 2);
    looper->PostMessage(&after);
    ASSERT_TRUE(looper->mRecorder.WaitFor(1));
    EXPECT_TRUE(other.Messages().empty());
    QuitAndWait(looper);
}

TEST(Looper, NestedLocksAndTimeOutFromAnotherThread)
{
    auto* looper = new ZLooper("lockable");
    looper->Run();
    ASSERT_TRUE(looper->Lock());
    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(looper->CountLocks(), 2);
    EXPECT_TRUE(looper->IsLocked());
    EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));

    struct Args {
        ZLooper* looper;
        std::atomic<status_t> result{Z_ERROR};
    } args{looper};
    thread_id other = spawn_thread(
        [](void* data) -> status_t {
            auto* a = static_cast<Args*>(data);
            a->result = a->looper->LockWithTimeout(2000);
            return Z_OK;
        },
        "lock contender", Z_NORMAL_PRIORITY, &args);
    resume_thread(other);
    wait_for_thread(other, nullptr);
    EXPECT_EQ(args.result.load(), Z_TIMED_OUT);
    // The two nested locks of this thread count as one request, and the contender's request was
    // withdrawn when it timed out.
    EXPECT_EQ(looper->CountLockRequests(), 1) << "the failed attempt holds and waits for nothing";

    // Takes the count from 2 to 1, so the looper stays locked, and Quit is called with that last
    // lock held.
    looper->Unlock();
    EXPECT_TRUE(looper->IsLocked());
    looper->Quit();
}

namespace {

filter_result Rewrite(ZMessage* message, ZHandler**, ZMessageFilter*)
{
    message->what = 'new ';
    message->ReplaceInt32("sequence", 99);
    return Z_DISPATCH_MESSAGE;
}

filter_result DropAll(ZMessage*, ZHandler**, ZMessageFilter*)
{
    return Z_SKIP_MESSAGE;
}

}  // namespace

TEST(MessageFilter, RewritesDropsAndRetargets)
{
    auto* looper = new RecordingLooper();
    RecordingHandler redirected("redirected");
    looper->AddHandler(&redirected);
    // Common filters act on the looper's messages whatever their target, each for the code it was
    // made with, so 'last' passes unchanged.
    looper->AddCommonFilter(new ZMessageFilter('old ', Rewrite));
    looper->AddCommonFilter(new ZMessageFilter('drop', DropAll));
    struct Retarget : ZMessageFilter {
        explicit Retarget(ZHandler* to) : ZMessageFilter('move'), mTo(to) {}
        // The target is passed by address so that a filter can replace it; the new one was added
        // to this looper above.
        filter_result Filter(ZMessage*, ZHandler** target) override
        {
            *target = mTo;
            return Z_DISPATCH_MESSAGE;
        }
        ZHandler* mTo;
    };
    looper->AddCommonFilter(new Retarget(&redirected));
    looper->Run();

    ZMessage old = Numbered('old ', 1);
    looper->PostMessage(&old);
    looper->PostMessage('drop');
    looper->PostMessage('move');
    ZMessage last = Numbered('last', 3);
    looper->PostMessage(&last);
    // Two of the four messages end here: 'old ', rewritten to 'new ', and 'last'. 'drop' vanishes
    // and 'move' goes to the other handler.
    ASSERT_TRUE(looper->mRecorder.WaitFor(2));
    ASSERT_TRUE(redirected.WaitFor(1));

    std::vector<Received> received = looper->mRecorder.Messages();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].what, uint32('new '));
    EXPECT_EQ(received[0].sequence, 99);
    EXPECT_EQ(received[1].what, uint32('last'));
    EXPECT_EQ(redirected.Messages()[0].what, uint32('move'));
    ASSERT_TRUE(looper->Lock());
    looper->RemoveHandler(&redirected);
    looper->Unlock();
    QuitAndWait(looper);
}

class LooperOnVirtualTime : public VirtualClockTest {};

TEST_F(LooperOnVirtualTime, LockTimeOutFollowsTheClock)
{
    auto* looper = new ZLooper("virtual lock");
    looper->Run();
    ASSERT_TRUE(looper->Lock());
    struct Args {
        ZLooper* looper;
    } args{looper};
    thread_id other = spawn_thread(
        [](void* data) -> status_t { return static_cast<Args*>(data)->looper->LockWithTimeout(1'000'000); },
        "virtual contender", Z_NORMAL_PRIORITY, &args);
    resume_thread(other);
    // Moves the clock by exactly the contender's time-out, so that the attempt ends without a real
    // second passing.
    AdvanceWhenWaiting(1'000'000);
    status_t result = Z_OK;
    wait_for_thread(other, &result);
    EXPECT_EQ(result, Z_TIMED_OUT);
    looper->Quit();
}
