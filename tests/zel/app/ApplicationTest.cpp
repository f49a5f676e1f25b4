/*
 * Checks an application's message loop: what Run delivers and in which order, how a quit is asked
 * for, refused or called directly from another thread, and how the loop sleeps in an event source.
 * Each test runs its own application on the test's thread until a quit ends the loop, then reads
 * what the hooks recorded. Helper threads are started from ReadyToRun, so they act on a running
 * loop, and they are joined before their results are read. WaitingSource takes the place of a
 * display; its lock guards the counts that the loop and the helper threads share.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zel/app/ZApplication.h"
#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"

namespace {

// Records the order of its hooks and quits once it is ready.
class HookRecorder : public ZApplication {
public:
    HookRecorder() : ZApplication("application/x-vnd.Zel-test") {}

    void ArgvReceived(int32 argc, char** argv) override
    {
        events.push_back("argv");
        for (int32 i = 0; i < argc; i++)
            arguments.push_back(argv[i]);
    }
    void ReadyToRun() override
    {
        events.push_back("ready");
        // Both messages are queued while this hook still runs, 'more' first, so a correct loop
        // records "more" before it asks whether to quit.
        PostMessage('more');
        PostMessage(Z_QUIT_REQUESTED);
    }
    void MessageReceived(ZMessage* message) override
    {
        if (message->what == 'more')
            events.push_back("more");
    }
    bool QuitRequested() override
    {
        events.push_back("quit?");
        // The counter moves only when refuseOnce is set. The first ask sees 0, posts a new request
        // and refuses; the second sees 1 and agrees. Without the new request nothing would end
        // Run.
        if (refuseOnce && quitAsks++ == 0) {
            PostMessage(Z_QUIT_REQUESTED);
            return false;
        }
        return true;
    }

    // Filled by hooks on the thread that called Run, so the tests can read it without a lock once
    // Run has returned.
    std::vector<std::string> events;
    std::vector<std::string> arguments;
    bool refuseOnce = false;
    int quitAsks = 0;
};

}  // namespace

TEST(Application, RunDeliversArgumentsThenReadyAndReturnsAfterQuit)
{
    HookRecorder application;
    const char* argv[] = {"kiravo", "http://example.test/", "page.html"};
    application.SetArgs(3, argv);
    EXPECT_EQ(ZApplication::Current(), &application);
    // Run returns the id of the thread it ran on, which has to be the test's own: the loop gets no
    // thread for itself.
    EXPECT_EQ(application.Run(), find_thread(nullptr));
    EXPECT_EQ(application.events, (std::vector<std::string>{"argv", "ready", "more", "quit?"}));
    EXPECT_EQ(application.arguments, (std::vector<std::string>{"kiravo", "http://example.test/", "page.html"}));
}

TEST(Application, NoArgumentsMeansNoArgvReceived)
{
    HookRecorder application;
    const char* argv[] = {"kiravo"};
    // The count includes the program's name, so 1 means that there are no real arguments.
    application.SetArgs(1, argv);
    application.Run();
    EXPECT_EQ(application.events, (std::vector<std::string>{"ready", "more", "quit?"}));
}

TEST(Application, RefusedQuitKeepsTheLoopRunning)
{
    HookRecorder application;
    application.refuseOnce = true;
    application.Run();
    EXPECT_EQ(application.events, (std::vector<std::string>{"ready", "more", "quit?", "quit?"}));
}

TEST(Application, MessengerBySignatureAndQuitFromAnotherThread)
{
    struct Waiting : ZApplication {
        Waiting() : ZApplication("application/x-vnd.Zel-waiting") {}
        void ReadyToRun() override
        {
            thread_id quitter = spawn_thread(
                [](void*) -> status_t {
                    // The signature is written in another case than the constructor's, so a valid
                    // messenger shows that the lookup ignores case.
                    ZMessenger bySignature("application/x-vnd.zel-WAITING");
                    if (!bySignature.IsValid())
                        return Z_ERROR;
                    // Quit is called directly, with no Z_QUIT_REQUESTED posted, so this call alone
                    // has to make Run return.
                    ZApplication::Current()->Quit();
                    return Z_OK;
                },
                "quitter", Z_NORMAL_PRIORITY, nullptr);
            resume_thread(quitter);
            mQuitter = quitter;
        }
        thread_id mQuitter = -1;
    } application;
    application.Run();
    // Starts as an error, so that Z_OK can only have come from the quitter's return value.
    status_t result = Z_ERROR;
    wait_for_thread(application.mQuitter, &result);
    EXPECT_EQ(result, Z_OK);
}

namespace {

// An event source that can wait, as the display's is: it counts its passes and blocks in its
// waits until woken, so that every pass it makes is one the application asked for.
class WaitingSource : public ZApplication::EventSource {
public:
    void Pump() override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mPumps++;
    }
    bool CanWait() const override { return true; }
    void WaitForEvents(bigtime_t timeout) override
    {
        std::unique_lock<std::mutex> lock(mLock);
        // The wait is recorded and announced under the lock, which is given up only inside
        // wait_for. A thread in PumpsWhenWaiting therefore sees the new entry only once the loop
        // is really waiting.
        mTimeouts.push_back(timeout);
        mChanged.notify_all();
        // Bounded all the same, so that a fault cannot hang the test.
        auto limit = timeout == Z_INFINITE_TIMEOUT ? std::chrono::microseconds(10'000'000)
                                                   : std::chrono::microseconds(timeout);
        // A wake that came before the wait is not lost: mWoken is already true and the wait ends
        // at once. Clearing it afterwards lets the next wait block again.
        mChanged.wait_for(lock, limit, [&] { return mWoken; });
        mWoken = false;
    }
    void Wake() override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mWoken = true;
        // The loop's wait and PumpsWhenWaiting share one condition variable with different
        // predicates, so all waiters have to be notified.
        mChanged.notify_all();
    }
    // Waits (real time, ten seconds at most) until the source has been waited in `waits` times;
    // the passes made until then.
    int32 PumpsWhenWaiting(size_t waits)
    {
        std::unique_lock<std::mutex> lock(mLock);
        // A wake still pending means that the current wait is about to end, so the pass count is
        // taken only when mWoken is clear.
        if (!mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mTimeouts.size() >= waits && !mWoken; }))
            return -1;
        return mPumps;
    }
    std::vector<bigtime_t> Timeouts()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mTimeouts;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    int32 mPumps = 0;
    bool mWoken = false;
    std::vector<bigtime_t> mTimeouts;
};

}  // namespace

// Idle, the application waits in its event source with no time limit, and passes again only
// when a message arrives: nothing pumps the display on an interval.
TEST(Application, AnIdleApplicationWaitsInItsEventSourceUntilAMessageWakesIt)
{
    struct Idle : ZApplication {
        Idle() : ZApplication("application/x-vnd.Zel-idle") {}
        void ReadyToRun() override
        {
            // An interval is given although the source can wait; the test then requires that no
            // wait was shortened to it.
            SetEventSource(&source, 5'000);
            thread_id driver = spawn_thread(
                [](void* data) -> status_t {
                    auto* self = static_cast<Idle*>(data);
                    // The count is taken while the loop sleeps, so any pass added later follows
                    // from the ping posted next.
                    self->pumpsAtFirstWait = self->source.PumpsWhenWaiting(1);
                    self->PostMessage('ping');
                    self->pumpsAtSecondWait = self->source.PumpsWhenWaiting(2);
                    self->PostMessage(Z_QUIT_REQUESTED);
                    return Z_OK;
                },
                "driver", Z_NORMAL_PRIORITY, this);
            resume_thread(driver);
            mDriver = driver;
        }
        void MessageReceived(ZMessage* message) override
        {
            if (message->what == 'ping')
                pings++;
        }
        WaitingSource source;
        thread_id mDriver = -1;
        int32 pumpsAtFirstWait = -1;
        int32 pumpsAtSecondWait = -1;
        int32 pings = 0;
    } application;
    application.Run();
    status_t result = Z_ERROR;
    wait_for_thread(application.mDriver, &result);
    // The source is a member of the derived class and is destroyed before the ZApplication base,
    // so it is detached first.
    application.SetEventSource(nullptr, 0);
    EXPECT_EQ(1, application.pings);
    ASSERT_GE(application.pumpsAtFirstWait, 1) << "the source was never waited in";
    // The message's wake is one pass (two when the pass it interrupts fell due meanwhile).
    EXPECT_GE(application.pumpsAtSecondWait, application.pumpsAtFirstWait + 1);
    EXPECT_LE(application.pumpsAtSecondWait, application.pumpsAtFirstWait + 2);
    std::vector<bigtime_t> timeouts = application.source.Timeouts();
    ASSERT_LE(2u, timeouts.size());
    for (bigtime_t timeout : timeouts)
        EXPECT_EQ(Z_INFINITE_TIMEOUT, timeout) << "an idle wait ends only when something happens";
}

// With a pulse, the wait ends in time for it.
TEST(Application, AWaitInTheEventSourceEndsInTimeForThePulse)
{
    struct Pulsing : ZApplication {
        Pulsing() : ZApplication("application/x-vnd.Zel-pulsing") {}
        void ReadyToRun() override
        {
            SetPulseRate(50'000);
            SetEventSource(&source, 5'000);
        }
        void Pulse() override
        {
            // The second pulse asks for the quit, which has to be handled before a third falls due
            // for the count to stay at 2.
            if (++pulses == 2)
                PostMessage(Z_QUIT_REQUESTED);
        }
        WaitingSource source;
        int32 pulses = 0;
    } application;
    application.Run();
    application.SetEventSource(nullptr, 0);
    EXPECT_EQ(2, application.pulses);
    std::vector<bigtime_t> timeouts = application.source.Timeouts();
    ASSERT_FALSE(timeouts.empty());
    for (bigtime_t timeout : timeouts) {
        // Only an upper bound can hold: if 12'000 of the 50'000 microseconds have passed when the
        // wait begins, 38'000 are left.
        EXPECT_LE(timeout, 50'000);
        EXPECT_NE(Z_INFINITE_TIMEOUT, timeout);
    }
}
