// Time-outs on the virtual clock: they run once their delay has passed and not before, a
// cancelled one never runs, only the latest can be cancelled, each window has a bound, a
// killed thread ends cleanly, and none runs against a later page.

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "layout/TextDrawPort.h"
#include "script/BrowserTimeout.h"
#include "script/ScriptHost.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/VirtualClock.h"

namespace {

// The hooks append to the two lists under this lock, and tests take it to read them, since a
// time-out may still be ending on its own thread.
std::mutex sThreadsLock;
std::vector<thread_id> sAdded;
std::vector<thread_id> sRemoved;

class TimeoutTest : public VirtualClockTest {
protected:
    void SetUp() override
    {
        // The virtual clock goes in before the script environment exists, and TearDown() undoes
        // both in reverse, so the environment never outlives the clock it was made under.
        VirtualClockTest::SetUp();
        mEnvironment = std::make_unique<ScriptEnvironment>();
        // Emptied for each test, so that sAdded[0] and the list sizes speak of this test's
        // threads.
        sAdded.clear();
        sRemoved.clear();
        // Starting from the current host and replacing two hooks keeps the others, among them the
        // dialogs that the tests read through Recorded().
        ScriptHost host = GetScriptHost();
        host.addThread = [](thread_id thread) {
            std::lock_guard<std::mutex> lock(sThreadsLock);
            sAdded.push_back(thread);
        };
        host.removeThread = [](thread_id thread) {
            std::lock_guard<std::mutex> lock(sThreadsLock);
            sRemoved.push_back(thread);
        };
        InstallScriptHost(host);
    }
    void TearDown() override
    {
        mEnvironment.reset();
        VirtualClockTest::TearDown();
    }

    // Waits in real time (bounded) until the window has `count` time-outs left.
    static bool Settles(BrowserWindow* window, int32 count)
    {
        // 500 tries of 10 ms bound the wait to roughly five seconds. The virtual clock does not
        // move here, so no further time-out becomes due while waiting.
        for (int i = 0; i < 500; i++) {
            if (CountWindowTimeouts(window) == count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Moves the clock on in steps until the window's time-outs have all ended; a thread
    // that starts its wait late still sees its delay pass.
    bool AdvanceUntilSettled(BrowserWindow* window, bigtime_t step)
    {
        // With a step of 10,000 microseconds the 500 rounds cover five virtual seconds. The short
        // real sleep in each round gives the threads a chance to wake, run and leave the count.
        for (int i = 0; i < 500; i++) {
            if (CountWindowTimeouts(window) == 0)
                return true;
            mClock.Advance(step);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::unique_ptr<ScriptEnvironment> mEnvironment;
};

TEST_F(TimeoutTest, RunsOnceItsDelayHasPassed)
{
    FakeView view;
    ScriptPage page(&view);
    EXPECT_EQ(page.Eval("setTimeout(\"alert('fired')\", 100) > 0"), "true");
    // The delay of 100 ms is 100,000 microseconds, so this stops one microsecond short of it.
    AdvanceWhenWaiting(99'999);
    // Moves nothing: it checks that a thread still sits in a timed wait just before the delay is
    // over.
    AdvanceWhenWaiting(0);
    EXPECT_EQ(CountWindowTimeouts(&page.window), 1);
    EXPECT_TRUE(Recorded().dialogs.empty());
    mClock.Advance(1);
    ASSERT_TRUE(Settles(&page.window, 0));
    EXPECT_EQ(Recorded().dialogs, std::vector<std::string>{"alert:fired"});
    EXPECT_EQ(page.window.pending, nullptr);
    std::lock_guard<std::mutex> lock(sThreadsLock);
    EXPECT_EQ(sAdded.size(), 1u);
    // Equal lists mean that the thread that was added was also removed, exactly once.
    EXPECT_EQ(sRemoved, sAdded);
}

// A delay too long to count waits (a day on the clock is nothing to it) until it is cancelled.
TEST_F(TimeoutTest, AnEndlessDelayWaitsInsteadOfRunningAtOnce)
{
    // The delays are milliseconds. In microseconds 1e12 becomes 1e15 and 1e15 becomes 1e18, which
    // a signed 64-bit count can hold; 1e300, Number.MAX_VALUE and Infinity are far beyond it. Each
    // must give a valid handle and wait.
    for (const char* delay : {"1e12", "1e15", "1e300", "Infinity", "Number.MAX_VALUE"}) {
        FakeView view;
        ScriptPage page(&view);
        Recorded().dialogs.clear();
        EXPECT_EQ(page.Eval(std::string("setTimeout(\"alert('late')\", ") + delay + ") > 0"), "true") << delay;
        AdvanceWhenWaiting(86'400'000'000);
        AdvanceWhenWaiting(0);
        EXPECT_EQ(CountWindowTimeouts(&page.window), 1) << delay;
        EXPECT_TRUE(Recorded().dialogs.empty()) << delay;
        // Clearing has to wake the waiting thread, as the clock will never reach the delay. The
        // dialogs are checked once more afterwards, because a cleared time-out must end without
        // running its script.
        ClearWindowTimeouts(&page.window);
        ASSERT_TRUE(Settles(&page.window, 0)) << delay;
        EXPECT_TRUE(Recorded().dialogs.empty()) << delay;
    }
}

TEST_F(TimeoutTest, OnlyThePendingOneCanBeCancelled)
{
    // In the second case b has become the latest by the time a is cancelled, so clearTimeout(a)
    // does nothing and both fire. The last case passes an unknown number, a text and a negative
    // number, none of which may touch the waiting one.
    struct Case {
        const char* script;
        std::vector<std::string> fired;
    } cases[] = {
        {"var a = setTimeout(\"alert('a')\", 10); clearTimeout(a)", {}},
        {"var a = setTimeout(\"alert('a')\", 10); var b = setTimeout(\"alert('b')\", 10); clearTimeout(a)",
            {"alert:a", "alert:b"}},
        {"var a = setTimeout(\"alert('a')\", 10); var b = setTimeout(\"alert('b')\", 20); clearTimeout(b)",
            {"alert:a"}},
        {"var a = setTimeout(\"alert('a')\", 10); clearTimeout(a + 1000); clearTimeout('x'); clearTimeout(-1)",
            {"alert:a"}},
    };
    for (const Case& c : cases) {
        FakeView view;
        ScriptPage page(&view);
        Recorded().dialogs.clear();
        page.Run(c.script);
        // Each step is 10 ms, so a delay of 10 is reached by the first step and one of 20 by the
        // second.
        ASSERT_TRUE(AdvanceUntilSettled(&page.window, 10'000)) << c.script;
        std::vector<std::string> fired = Recorded().dialogs;
        // Two time-outs due at the same moment can fire in either order, so the texts are sorted
        // before they are compared.
        std::sort(fired.begin(), fired.end());
        EXPECT_EQ(fired, c.fired) << c.script;
    }
}

TEST_F(TimeoutTest, RefusedWithoutADocumentOrBeyondTheBound)
{
    FakeView view;
    ScriptPage page(&view);
    // Of the 70 calls the first 64, handles[0] to handles[63], get a positive handle and the last
    // six get 0. The clock stands still, so none ends and makes room meanwhile.
    page.Run("var handles = []; for (var i = 0; i < 70; i++) handles.push(setTimeout('x = 1', 1000));");
    EXPECT_EQ(page.Eval("handles.filter(function (h) { return h > 0; }).length"), "64");
    EXPECT_EQ(page.Eval("handles[64]"), "0");
    // The window is emptied first, so that the refusal below comes from the absent document and
    // not from the bound.
    ClearWindowTimeouts(&page.window);
    ASSERT_TRUE(Settles(&page.window, 0));

    Document* shown = view.current;
    view.current = nullptr;
    EXPECT_EQ(page.Eval("setTimeout('x = 2', 10)"), "0");
    view.current = shown;
}

TEST_F(TimeoutTest, NeverRunsAgainstALaterPage)
{
    FakeView view;
    ScriptPage page(&view);
    page.Run("setTimeout(\"alert('old page')\", 10)");
    Document* later = Document::CreateFromResource(nullptr, nullptr, new TextDrawPort, false, 14, false, nullptr,
        nullptr, nullptr, 0, nullptr, nullptr);
    view.current = later;
    // 10,000 microseconds is the whole delay, so the time-out does come due. It must then notice
    // that the view shows another document and end without running.
    AdvanceWhenWaiting(10'000);
    ASSERT_TRUE(Settles(&page.window, 0));
    EXPECT_TRUE(Recorded().dialogs.empty());
    // The view gets its own page back before the later document is released, so it is not left
    // pointing at a released one.
    view.current = page.document;
    later->Dereference();
}

TEST_F(TimeoutTest, AKilledThreadEndsWithoutRunningAndFreesItsRecordOnce)
{
    FakeView view;
    ScriptPage page(&view);
    page.Run("setTimeout(\"alert('killed')\", 1000)");
    thread_id thread;
    {
        std::lock_guard<std::mutex> lock(sThreadsLock);
        ASSERT_EQ(sAdded.size(), 1u);
        thread = sAdded[0];
    }
    // The kill is meant to hit a thread in the middle of its wait, so the test first makes sure
    // that it has got there.
    ASSERT_TRUE(mClock.WaitForTimedWaiters(1));
    kill_thread(thread);
    ASSERT_TRUE(Settles(&page.window, 0));
    // Two seconds is past the 1000 ms delay, so an alert that had survived the kill would show up
    // now.
    mClock.Advance(2'000'000);
    EXPECT_TRUE(Recorded().dialogs.empty());
    EXPECT_EQ(page.window.pending, nullptr);
    std::lock_guard<std::mutex> lock(sThreadsLock);
    EXPECT_EQ(sRemoved, std::vector<thread_id>{thread});
}

TEST_F(TimeoutTest, ClosingTheDocumentClearsItsTimeouts)
{
    FakeView view;
    // Held by pointer so that the page can be destroyed while the view and the environment live
    // on.
    auto page = std::make_unique<ScriptPage>(&view);
    page->Run("setTimeout(\"alert('late')\", 10)");
    BrowserWindow* window = &page->window;
    EXPECT_EQ(CountWindowTimeouts(window), 1);
    // The clock has not moved, so the time-out is still waiting when its page goes. The window
    // pointer refers into the page and must not be used after this.
    page.reset();
    EXPECT_TRUE(Recorded().dialogs.empty());
}

}  // namespace
