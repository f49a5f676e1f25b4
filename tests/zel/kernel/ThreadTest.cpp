/*
 * Starts real threads through the kernel calls and checks what their creator sees: exit values,
 * lookups by name or id, kills and refused ids. Two small entry functions serve most tests, one
 * handing its argument back as the exit value and one blocking on a semaphore. A spawned thread
 * does not run until resume_thread or wait_for_thread starts it. Tests that pass the address of a
 * local wait for the thread, or kill it before it starts, so it does not outlive that local. The
 * last tests cover the atomic operations and get_system_info.
 */
#include <atomic>
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/WaitUntil.h"
#include "zel/kernel/OS.h"

namespace {

// The pointer carries the value itself, not an address: 42 cast to a pointer by the spawner is
// cast back through intptr_t and comes out as exit value 42.
status_t ReturnArgument(void* data)
{
    return status_t(reinterpret_cast<intptr_t>(data));
}

// The result of the acquire becomes the exit value, so a waiter can tell a release from a
// broken-off wait. The id is read through the pointer once the thread runs, so the caller's
// variable must still exist then.
status_t BlockOnSemaphore(void* data)
{
    return acquire_sem(*static_cast<sem_id*>(data));
}

}  // namespace

TEST(Threads, RunAfterResumeAndReturnExitValue)
{
    thread_id id = spawn_thread(ReturnArgument, "exit value", Z_NORMAL_PRIORITY, reinterpret_cast<void*>(42));
    ASSERT_GT(id, 0);
    ASSERT_EQ(resume_thread(id), Z_OK);
    status_t exitValue = 0;
    ASSERT_EQ(wait_for_thread(id, &exitValue), Z_OK);
    EXPECT_EQ(exitValue, 42);
    // The thread is already gone here, so this also shows that a null info pointer is refused
    // before the id is looked up.
    EXPECT_EQ(get_thread_info(id, nullptr), Z_BAD_VALUE);
    thread_info info;
    EXPECT_EQ(get_thread_info(id, &info), Z_BAD_THREAD_ID) << "a finished thread no longer exists";
    EXPECT_EQ(wait_for_thread(id, &exitValue), Z_OK) << "but a late wait still gets its exit value";
    EXPECT_EQ(exitValue, 42);
}

TEST(Threads, WaitingForANeverResumedThreadStartsIt)
{
    thread_id id = spawn_thread(ReturnArgument, "lazy", Z_NORMAL_PRIORITY, reinterpret_cast<void*>(7));
    status_t exitValue = 0;
    // Nothing has resumed the thread, so a wait that did not start it would block forever.
    ASSERT_EQ(wait_for_thread(id, &exitValue), Z_OK);
    EXPECT_EQ(exitValue, 7);
}

TEST(Threads, NamesAreFoundAndReported)
{
    // With a count of zero the worker stays blocked, and so stays findable, until the release
    // below.
    sem_id gate = create_sem(0, "gate");
    thread_id id = spawn_thread(BlockOnSemaphore, "Named worker", Z_LOW_PRIORITY, &gate);
    ASSERT_EQ(resume_thread(id), Z_OK);
    EXPECT_EQ(find_thread("Named worker"), id);
    EXPECT_LT(find_thread("no such thread"), 0);
    thread_info info;
    ASSERT_EQ(get_thread_info(id, &info), Z_OK);
    EXPECT_STREQ(info.name, "Named worker");
    EXPECT_EQ(info.priority, Z_LOW_PRIORITY);
    EXPECT_EQ(info.thread, id);
    release_sem(gate);
    EXPECT_EQ(wait_for_thread(id, nullptr), Z_OK);
    delete_sem(gate);
}

TEST(Threads, OwnIdIsStableAndNotAnotherThreads)
{
    thread_id self = find_thread(nullptr);
    EXPECT_GT(self, 0);
    EXPECT_EQ(find_thread(nullptr), self);
    // A thread waiting for its own end could never return, so the call is refused instead of
    // hanging.
    EXPECT_EQ(wait_for_thread(self, nullptr), Z_DONT_DO_THAT);
}

TEST(Threads, IdsAreNeverReused)
{
    std::set<thread_id> seen;
    thread_id previous = 0;
    for (int i = 0; i < 50; i++) {
        thread_id id = spawn_thread(ReturnArgument, "short", Z_NORMAL_PRIORITY, nullptr);
        // Starting from 0, each id must exceed the last one, so a negative error code fails here
        // too.
        ASSERT_GT(id, previous);
        previous = id;
        ASSERT_TRUE(seen.insert(id).second);
        // The thread has ended before the next spawn, which is when a recycled id would show up.
        ASSERT_EQ(wait_for_thread(id, nullptr), Z_OK);
    }
}

TEST(Threads, KillInterruptsABlockingWait)
{
    sem_id never = create_sem(0, "never released");
    thread_id id = spawn_thread(BlockOnSemaphore, "blocked", Z_NORMAL_PRIORITY, &never);
    ASSERT_EQ(resume_thread(id), Z_OK);
    // Wait until the thread really blocks, so the kill lands in the wait, not before it.
    thread_info info;
    EXPECT_TRUE(WaitUntil([&] { return get_thread_info(id, &info) == Z_OK && info.state == Z_THREAD_WAITING; }))
        << "the thread never blocked";
    ASSERT_EQ(kill_thread(id), Z_OK);
    status_t exitValue = 0;
    ASSERT_EQ(wait_for_thread(id, &exitValue), Z_OK);
    EXPECT_EQ(exitValue, Z_INTERRUPTED);
    delete_sem(never);
}

TEST(Threads, KillBeforeResumeDiscardsTheThread)
{
    std::atomic<bool> ran{false};
    thread_id id = spawn_thread(
        [](void* data) -> status_t {
            static_cast<std::atomic<bool>*>(data)->store(true);
            return Z_OK;
        },
        "never runs", Z_NORMAL_PRIORITY, &ran);
    // A thread that never started is gone at once: the resume below no longer finds its id.
    ASSERT_EQ(kill_thread(id), Z_OK);
    EXPECT_EQ(resume_thread(id), Z_BAD_THREAD_ID);
    EXPECT_FALSE(ran.load());
}

TEST(Threads, BadIdsAreRefused)
{
    thread_info info;
    EXPECT_EQ(resume_thread(-5), Z_BAD_THREAD_ID);
    EXPECT_EQ(kill_thread(999999), Z_BAD_THREAD_ID);
    EXPECT_EQ(get_thread_info(999999, &info), Z_BAD_THREAD_ID);
    EXPECT_EQ(wait_for_thread(999999, nullptr), Z_BAD_THREAD_ID);
    EXPECT_LT(spawn_thread(nullptr, "no entry", Z_NORMAL_PRIORITY, nullptr), 0);
}

TEST(Atomic, AddReturnsThePreviousValueAndNeverLosesAnUpdate)
{
    int32 value = 5;
    // Apart from the add, the operations also return the old value: 5 + 3 leaves 8, 8 | 1 leaves
    // 9, 9 & 1 leaves 1, and the set returns that 1.
    EXPECT_EQ(atomic_add(&value, 3), 5);
    EXPECT_EQ(value, 8);
    EXPECT_EQ(atomic_or(&value, 1), 8);
    EXPECT_EQ(atomic_and(&value, 1), 9);
    EXPECT_EQ(atomic_set(&value, 0), 1);

    struct Shared {
        int32 counter = 0;
    } shared;
    std::vector<thread_id> threads;
    for (int i = 0; i < 8; i++) {
        threads.push_back(spawn_thread(
            [](void* data) -> status_t {
                // Eight threads adding 1 ten thousand times make 80000; an add that was not atomic
                // could lose some of them.
                for (int n = 0; n < 10000; n++)
                    atomic_add(&static_cast<Shared*>(data)->counter, 1);
                return Z_OK;
            },
            "adder", Z_NORMAL_PRIORITY, &shared));
        resume_thread(threads.back());
    }
    // The counter lives on this stack frame, so the threads have to end before it is read and goes
    // out of scope.
    for (thread_id id : threads)
        wait_for_thread(id, nullptr);
    EXPECT_EQ(atomic_get(&shared.counter), 80000);
}

TEST(SystemInfo, ReportsProcessorsAndMemory)
{
    system_info info;
    ASSERT_EQ(get_system_info(&info), Z_OK);
    EXPECT_GE(info.cpu_count, 1);
    EXPECT_GT(info.max_pages, 0);
    EXPECT_GT(info.page_size, 0);
    EXPECT_EQ(get_system_info(nullptr), Z_BAD_VALUE);
}
