#include <gtest/gtest.h>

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
        if (!registry.HandleMessage(message))
            ZApplication::MessageReceived(message);
    }
    // Delivers what was posted so far, then returns.
    void RunPosted()
    {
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
    ZMessage second('Rthr');
    second.AddInt32("ThreadID", 3);
    app.registry.HandleMessage(&second);
    EXPECT_TRUE(app.Threads().empty());
}

TEST(ThreadRegistryTest, MessagesWithoutAUsableIDAreIgnored)
{
    ThreadRegistry registry;
    ZMessage missing('Athr');
    ZMessage zero('Athr');
    zero.AddInt32("ThreadID", 0);
    ZMessage wrongType('Athr');
    wrongType.AddString("ThreadID", "12");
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
    ASSERT_EQ(ZApplication::Current(), nullptr);
    ThreadRegistry::AddThread(5);
    ThreadRegistry::RemoveThread(5);
}

std::vector<thread_id> gKilled;

status_t RecordKill(thread_id thread)
{
    gKilled.push_back(thread);
    return Z_OK;
}

TEST(ThreadRegistryTest, KillsTheMostRecentlyRegisteredFirstAndEmptiesTheList)
{
    gKilled.clear();
    ThreadRegistry registry(RecordKill);
    for (int32 id : {4, 8, 4, 6}) {
        ZMessage message('Athr');
        message.AddInt32("ThreadID", id);
        registry.HandleMessage(&message);
    }
    registry.KillThreads();
    EXPECT_EQ(gKilled, (std::vector<thread_id>{6, 4, 8, 4}));
    EXPECT_EQ(registry.CountThreads(), 0);
    registry.KillThreads();
    EXPECT_EQ(gKilled.size(), 4u);
}

status_t WaitUntilKilled(void* data)
{
    return acquire_sem(*static_cast<sem_id*>(data));
}

TEST(ThreadRegistryTest, KilledThreadsStopWaiting)
{
    sem_id never = create_sem(0, "never released");
    ASSERT_GE(never, 0);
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
        EXPECT_EQ(wait_for_thread_etc(thread, Z_RELATIVE_TIMEOUT, 5000000, &exitValue), Z_OK);
        EXPECT_EQ(exitValue, Z_INTERRUPTED);
    }
    delete_sem(never);
}

class ThreadRegistryEmbrelTest : public testing::Test {
protected:
    void SetUp() override { gRunningAsEmbrel = true; }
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
    ThreadRegistry::RemoveHooks();
    RegisterThread(14);
    app.RunPosted();
    EXPECT_EQ(app.Threads(), (std::vector<thread_id>{13}));
}

}  // namespace
