/*
 * Checks the kernel clock calls against real time and against a virtual clock that moves only when
 * a test advances it. The virtual tests start a thread that blocks with a timeout, wait until it
 * is blocked, advance the time and then read the thread's exit status. This lets them cover waits
 * of minutes without spending that time. The last test goes back to the real clock and runs child
 * processes to cover the end of a process.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/VirtualClock.h"
#include "tests/support/WaitUntil.h"
#include "zel/kernel/OS.h"

TEST(RealClock, SystemTimeIsMonotonicAndWallClockIsRecent)
{
    bigtime_t first = system_time();
    bigtime_t second = system_time();
    EXPECT_LE(first, second);
    // 1,600,000,000 seconds after the Unix epoch falls in September 2020, so a clock that counts
    // from boot would fail here.
    EXPECT_GT(real_time_clock(), 1'600'000'000u);
    EXPECT_EQ(int64(real_time_clock()), real_time_clock_usecs() / 1'000'000);
}

TEST(RealClock, ShortTimeOutExpires)
{
    // The count is zero and nobody releases the semaphore, so only the timeout can end the wait.
    // Just the lower bound is checked, since a busy machine may wake the thread late.
    sem_id sem = create_sem(0, "expires");
    bigtime_t start = system_time();
    EXPECT_EQ(acquire_sem_etc(sem, 1, Z_RELATIVE_TIMEOUT, 2000), Z_TIMED_OUT);
    EXPECT_GE(system_time() - start, 2000);
    delete_sem(sem);
}

class VirtualTime : public VirtualClockTest {};

TEST_F(VirtualTime, StandsStillUntilAdvanced)
{
    bigtime_t now = system_time();
    bigtime_t wall = real_time_clock_usecs();
    EXPECT_EQ(system_time(), now);
    mClock.Advance(1500);
    EXPECT_EQ(system_time(), now + 1500);
    EXPECT_EQ(real_time_clock_usecs(), wall + 1500);
}

TEST_F(VirtualTime, SnoozeEndsOnlyWhenVirtualTimeHasPassed)
{
    std::atomic<bool> woke{false};
    struct Args {
        // The thread gets a pointer into this stack frame, which stays valid because the test
        // waits for the thread before it returns.
        std::atomic<bool>* woke;
    } args{&woke};
    thread_id sleeper = spawn_thread(
        [](void* data) -> status_t {
            status_t status = snooze(120'000'000);
            static_cast<Args*>(data)->woke->store(true);
            return status;
        },
        "sleeper", Z_NORMAL_PRIORITY, &args);
    resume_thread(sleeper);

    // Stops one microsecond short of the 120 seconds; the Advance(1) below completes them.
    AdvanceWhenWaiting(119'999'999);
    EXPECT_FALSE(woke.load()) << "one microsecond early";
    mClock.Advance(1);
    status_t exitValue = -1;
    ASSERT_EQ(wait_for_thread(sleeper, &exitValue), Z_OK);
    EXPECT_EQ(exitValue, Z_OK);
    EXPECT_TRUE(woke.load());
}

TEST_F(VirtualTime, SemaphoreTimeOutFollowsVirtualTime)
{
    struct Args {
        sem_id sem;
    } args{create_sem(0, "virtual")};
    thread_id waiter = spawn_thread(
        [](void* data) -> status_t {
            return acquire_sem_etc(static_cast<Args*>(data)->sem, 1, Z_RELATIVE_TIMEOUT, 10'000'000);
        },
        "waiter", Z_NORMAL_PRIORITY, &args);
    resume_thread(waiter);
    AdvanceWhenWaiting(10'000'000);
    // Starts with a value other than the expected one, so a wait that left it untouched would be
    // noticed.
    status_t result = Z_OK;
    ASSERT_EQ(wait_for_thread(waiter, &result), Z_OK);
    EXPECT_EQ(result, Z_TIMED_OUT);
    delete_sem(args.sem);
}

TEST_F(VirtualTime, KilledSleeperIsInterrupted)
{
    thread_id sleeper = spawn_thread([](void*) -> status_t { return snooze(1'000'000'000); }, "killed sleeper",
                                     Z_NORMAL_PRIORITY, nullptr);
    resume_thread(sleeper);
    // The sleeper must already be in its timed wait, or the kill could arrive before snooze.
    // Virtual time is never advanced here, so only the kill can end the sleep.
    ASSERT_TRUE(mClock.WaitForTimedWaiters(1));
    kill_thread(sleeper);
    status_t result = Z_OK;
    ASSERT_EQ(wait_for_thread(sleeper, &result), Z_OK);
    EXPECT_EQ(result, Z_INTERRUPTED);
}

TEST_F(VirtualTime, WaitForThreadTimesOut)
{
    sem_id gate = create_sem(0, "gate");
    // Waits without a timeout, so advancing the time affects only the watcher and the target is
    // still alive when the watcher gives up.
    thread_id blocked = spawn_thread([](void* d) -> status_t { return acquire_sem(*static_cast<sem_id*>(d)); },
                                     "blocked", Z_NORMAL_PRIORITY, &gate);
    resume_thread(blocked);
    struct Args {
        thread_id target;
    } args{blocked};
    thread_id watcher = spawn_thread(
        [](void* d) -> status_t {
            return wait_for_thread_etc(static_cast<Args*>(d)->target, Z_RELATIVE_TIMEOUT, 5000, nullptr);
        },
        "watcher", Z_NORMAL_PRIORITY, &args);
    resume_thread(watcher);
    AdvanceWhenWaiting(5000);
    status_t result = Z_OK;
    ASSERT_EQ(wait_for_thread(watcher, &result), Z_OK);
    EXPECT_EQ(result, Z_TIMED_OUT);
    // Lets the blocked thread finish normally. It has to be joined before the semaphore is
    // deleted, or its wait could end with an error instead.
    release_sem(gate);
    EXPECT_EQ(wait_for_thread(blocked, nullptr), Z_OK);
    delete_sem(gate);
}

// A thread still asking the time while the process exits (a looper that has not been told to
// quit yet) must find the clock alive: the process runs its static destructors while such
// threads go on running. Each run is a child process that exits under a busy reader.
TEST(RealClock, OutlivesThreadsStillRunningAtExit)
{
    // Whether a reader meets the static destructors is a matter of timing, so the exit is
    // repeated.
    for (int run = 0; run < 20; run++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The reader keeps using this flag's address, which stays valid because exit does not
            // unwind the stack. Unlike _exit, exit does run the static destructors, which this
            // test needs.
            std::atomic<bool> reading{false};
            thread_id reader = spawn_thread(
                [](void* data) -> status_t {
                    static_cast<std::atomic<bool>*>(data)->store(true);
                    for (;;)
                        (void)system_time();
                },
                "reader", Z_NORMAL_PRIORITY, &reading);
            resume_thread(reader);
            // A reader that never starts ends the child with a failure, not a hang.
            exit(WaitUntil([&] { return reading.load(); }) ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that crashed was ended by a signal, so WIFEXITED is false for it; status 2 means
        // that its reader never started.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run << ": status " << status;
    }
}
