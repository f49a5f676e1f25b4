/*
 * Tests a registry of threads that is fed by messages: 'Athr' adds the id in "ThreadID" and 'Rthr'
 * removes it. The static AddThread and RemoveThread post such messages to the current application,
 * whose loop hands them to HandleMessage, so the list changes only once the loop has run. Some
 * tests take that whole path through RegistryApp, others call HandleMessage directly. KillThreads
 * then ends the listed threads, newest first, waits for them and empties the list.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/ThreadRegistry.h"
#include "foundation/ThreadHooks.h"
#include "zel/app/ZApplication.h"
#include "zel/app/ZMessage.h"
#include "zel/kernel/OS.h"

namespace {

// An application that hands registry messages to its registry, as the program's will.
class RegistryApp : public ZApplication {
public:
    RegistryApp() : ZApplication("application/x-vnd.Zel-test-registry") {}
    void MessageReceived(ZMessage* message) override
    {
        // HandleMessage returns false for messages that are not the registry's, and those go on to
        // the base class.
        if (!registry.HandleMessage(message))
            ZApplication::MessageReceived(message);
    }
    // Delivers what was posted so far, then returns.
    void RunPosted()
    {
        // The quit request queues behind everything posted earlier, so Run handles those messages
        // first and then returns on the calling thread.
        PostMessage(Z_QUIT_REQUESTED);
        Run();
    }
    std::vector<thread_id> Threads() const
    {
        std::vector<thread_id> threads;
        for (int32 i = 0; i < registry.CountThreads(); ++i)
            threads.push_back(registry.ThreadAt(i));
        return threads;
    }

    ThreadRegistry registry;
};

TEST(ThreadRegistryTest, KeepsRegisteredThreadsInOrderWithRepeats)
{
    RegistryApp app;
    // The list grows to 5, 7, 5, 9. Removing 5 once takes out the older entry and leaves 7, 5, 9;
    // removing 42 changes nothing in it.
    ThreadRegistry::AddThread(5);
    ThreadRegistry::AddThread(7);
    ThreadRegistry::AddThread(5);
    ThreadRegistry::AddThread(9);
    ThreadRegistry::RemoveThread(5);
    ThreadRegistry::RemoveThread(42);  // never registered
    app.RunPosted();
    EXPECT_EQ(app.Threads(), (std::vector<thread_id>{7, 5, 9}));
}

TEST(ThreadRegistryTest, AThreadRegisteredTwiceNeedsTwoRemovals)
{
    RegistryApp app;
    ThreadRegistry::AddThread(3);
    ThreadRegistry::AddThread(3);
    ThreadRegistry::RemoveThread(3);
    app.RunPosted();
    EXPECT_EQ(app.Threads(), (std::vector<thread_id>{3}));
    // The loop has already ended, so the second removal goes straight to the registry instead of
    // being posted.
    ZMessage second('Rthr');
    second.AddInt32("ThreadID", 3);
    app.registry.HandleMessage(&second);
    EXPECT_TRUE(app.Threads().empty());
}

// A thread may end before the message that registers it arrives: its removal then comes
// first, and the two cancel out rather than leave it listed for good. Only the latest
// such removals are kept.
TEST(ThreadRegistryTest, ARemovalBeforeTheRegistrationCancelsIt)
{
    ThreadRegistry registry;
    auto deliver = [&registry](uint32 what, int32 id) {
        ZMessage message(what);
        message.AddInt32("ThreadID", id);
        registry.HandleMessage(&message);
    };
    // The removal of 11 finds no entry and is remembered. 12 is listed, and the first registration
    // of 11 uses up the remembered removal, leaving one thread.
    deliver('Rthr', 11);
    deliver('Athr', 12);
    deliver('Athr', 11);
    ASSERT_EQ(registry.CountThreads(), 1);
    EXPECT_EQ(registry.ThreadAt(0), 12);
    // Cancelled once only: the same id registered again is listed.
    deliver('Athr', 11);
    EXPECT_EQ(registry.CountThreads(), 2);

    ThreadRegistry bounded;
    // Sends one removal more than the registry keeps, from 100 to 100 + kEarlyRemovalsKept, so the
    // oldest, 100, is forgotten. Registering 100 then lists it, while 101 is still cancelled.
    for (int32 id = 100; id < 100 + ThreadRegistry::kEarlyRemovalsKept + 1; id++) {
        ZMessage message('Rthr');
        message.AddInt32("ThreadID", id);
        bounded.HandleMessage(&message);
    }
    for (int32 id : {100, 101}) {
        ZMessage message('Athr');
        message.AddInt32("ThreadID", id);
        bounded.HandleMessage(&message);
    }
    ASSERT_EQ(bounded.CountThreads(), 1);
    EXPECT_EQ(bounded.ThreadAt(0), 100);
}

TEST(ThreadRegistryTest, MessagesWithoutAUsableIDAreIgnored)
{
    ThreadRegistry registry;
    ZMessage missing('Athr');
    ZMessage zero('Athr');
    zero.AddInt32("ThreadID", 0);
    ZMessage wrongType('Athr');
    wrongType.AddString("ThreadID", "12");
    // True means the message was the registry's, not that a thread was added: an absent, zero or
    // wrongly typed id is swallowed here and does not reach the base class.
    for (ZMessage* message : {&missing, &zero, &wrongType})
        EXPECT_TRUE(registry.HandleMessage(message));
    EXPECT_EQ(registry.CountThreads(), 0);

    ZMessage other('othr');
    other.AddInt32("ThreadID", 12);
    EXPECT_FALSE(registry.HandleMessage(&other));
    EXPECT_EQ(registry.CountThreads(), 0);
}

TEST(ThreadRegistryTest, WithoutAnApplicationNothingIsPosted)
{
    // The current application is global, so the applications of earlier tests must be gone by now.
    ASSERT_EQ(ZApplication::Current(), nullptr);
    ThreadRegistry::AddThread(5);
    ThreadRegistry::RemoveThread(5);
}

// The recorders below are free functions handed to the registry's constructor, so what they see is
// kept in globals that a test must clear first.
std::vector<thread_id> gKilled;
std::vector<std::string> gSteps;

status_t RecordKill(thread_id thread)
{
    gKilled.push_back(thread);
    gSteps.push_back("kill " + std::to_string(thread));
    return Z_OK;
}

void RecordWait(thread_id thread, bigtime_t timeout)
{
    // A timeout outside the range from just above 0 to kEndWait adds " unbounded", which makes the
    // comparison of steps fail.
    gSteps.push_back("wait " + std::to_string(thread) + (timeout > 0 && timeout <= ThreadRegistry::kEndWait ? "" : " unbounded"));
}

TEST(ThreadRegistryTest, KillsTheMostRecentlyRegisteredFirstAndEmptiesTheList)
{
    gKilled.clear();
    gSteps.clear();
    ThreadRegistry registry(RecordKill, RecordWait);
    for (int32 id : {4, 8, 4, 6}) {
        ZMessage message('Athr');
        message.AddInt32("ThreadID", id);
        registry.HandleMessage(&message);
    }
    registry.KillThreads();
    // Registered as 4, 8, 4, 6 and killed in reverse. Thread 4 has two entries and is killed once
    // for each.
    EXPECT_EQ(gKilled, (std::vector<thread_id>{6, 4, 8, 4}));
    // Every thread is told to end before any is waited for, each wait bounded.
    EXPECT_EQ(gSteps, (std::vector<std::string>{"kill 6", "kill 4", "kill 8", "kill 4", "wait 6", "wait 4",
                          "wait 8", "wait 4"}));
    EXPECT_EQ(registry.CountThreads(), 0);
    // The second call finds an empty list, so the record stays at four.
    registry.KillThreads();
    EXPECT_EQ(gKilled.size(), 4u);
}

status_t WaitUntilKilled(void* data)
{
    // The semaphore starts at 0 and is not released, so this returns only when the wait is broken
    // off; the status becomes the thread's exit value.
    return acquire_sem(*static_cast<sem_id*>(data));
}

TEST(ThreadRegistryTest, KilledThreadsStopWaiting)
{
    sem_id never = create_sem(0, "never released");
    ASSERT_GE(never, 0);
    // Without recorders the registry ends real threads.
    ThreadRegistry registry;
    std::vector<thread_id> threads;
    for (int i = 0; i < 3; ++i) {
        thread_id thread = spawn_thread(WaitUntilKilled, "registered waiter", Z_NORMAL_PRIORITY, &never);
        ASSERT_GT(thread, 0);
        resume_thread(thread);
        threads.push_back(thread);
        ZMessage message('Athr');
        message.AddInt32("ThreadID", thread);
        registry.HandleMessage(&message);
    }
    registry.KillThreads();
    for (thread_id thread : threads) {
        status_t exitValue = Z_OK;
        // The bounded wait lets a thread that survived fail the test instead of hanging it.
        EXPECT_EQ(wait_for_thread_etc(thread, Z_RELATIVE_TIMEOUT, 5000000, &exitValue), Z_OK);
        EXPECT_EQ(exitValue, Z_INTERRUPTED);
    }
    // The threads hold a pointer to this local variable, so it must outlive them.
    delete_sem(never);
}

// Written by the killed thread and read by the test thread, hence atomic.
std::atomic<bool> gCleanedUp = false;

// A thread that, once told to end, still needs a moment to put its things away.
status_t CleanUpAfterTheKill(void* data)
{
    status_t status = acquire_sem(*static_cast<sem_id*>(data));
    // Long enough that a KillThreads which did not wait would return while the flag is still
    // false.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    gCleanedUp = true;
    return status;
}

// What the killed threads use is freed after KillThreads: it returns once they have ended.
TEST(ThreadRegistryTest, KillingWaitsForTheThreadsToEnd)
{
    gCleanedUp = false;
    sem_id never = create_sem(0, "never released");
    ASSERT_GE(never, 0);
    ThreadRegistry registry;
    thread_id thread = spawn_thread(CleanUpAfterTheKill, "slow to end", Z_NORMAL_PRIORITY, &never);
    ASSERT_GT(thread, 0);
    ZMessage message('Athr');
    message.AddInt32("ThreadID", thread);
    registry.HandleMessage(&message);
    resume_thread(thread);
    registry.KillThreads();
    // Checked before the wait below, which would itself give the thread time to finish and hide a
    // KillThreads that returned early.
    EXPECT_TRUE(gCleanedUp);
    status_t exitValue = Z_OK;
    EXPECT_EQ(wait_for_thread_etc(thread, Z_RELATIVE_TIMEOUT, 5000000, &exitValue), Z_OK);
    delete_sem(never);
}

class ThreadRegistryEmbrelTest : public testing::Test {
protected:
    void SetUp() override { gRunningAsEmbrel = true; }
    // The flag is global, so it is reset for the tests that follow.
    void TearDown() override { gRunningAsEmbrel = false; }
};

TEST_F(ThreadRegistryEmbrelTest, InsideAnotherApplicationNothingIsRegisteredOrKilled)
{
    gKilled.clear();
    RegistryApp app;
    ThreadRegistry::AddThread(5);
    app.RunPosted();
    ZMessage message('Athr');
    message.AddInt32("ThreadID", 6);
    // The message still counts as handled, although no thread is added.
    EXPECT_TRUE(app.registry.HandleMessage(&message));
    EXPECT_TRUE(app.Threads().empty());
    app.registry.KillThreads();
    EXPECT_TRUE(gKilled.empty());
}

TEST(ThreadRegistryTest, FoundationCodeRegistersThroughTheHooks)
{
    RegistryApp app;
    RegisterThread(11);  // no hooks yet: nothing happens
    ThreadRegistry::InstallHooks();
    RegisterThread(12);
    RegisterThread(13);
    UnregisterThread(12);
    // Removing the hooks stops new registrations, such as 14, but what was already posted is still
    // delivered by RunPosted: 12 comes and goes, and 13 stays.
    ThreadRegistry::RemoveHooks();
    RegisterThread(14);
    app.RunPosted();
    EXPECT_EQ(app.Threads(), (std::vector<thread_id>{13}));
}

}  // namespace
