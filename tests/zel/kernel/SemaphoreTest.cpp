/*
 * Checks semaphore counting, the errors for bad arguments and deleted ids, and how blocked threads
 * are woken. The counting tests use a timeout of zero to probe without blocking. The waking tests
 * start a waiter, act on the semaphore and read the outcome from the thread's exit status.
 */
#include <gtest/gtest.h>

#include "tests/support/WaitUntil.h"
#include "zel/kernel/OS.h"

TEST(Semaphores, CountsAcquiresAndReleases)
{
    sem_id sem = create_sem(2, "counting");
    ASSERT_GT(sem, 0);
    int32 count = -1;
    EXPECT_EQ(acquire_sem(sem), Z_OK);
    EXPECT_EQ(acquire_sem_etc(sem, 1, Z_RELATIVE_TIMEOUT, 0), Z_OK);
    // Both units are taken by now, so a zero timeout answers "would block" at once. The release of
    // 3 then lifts the count above its initial 2.
    EXPECT_EQ(acquire_sem_etc(sem, 1, Z_RELATIVE_TIMEOUT, 0), Z_WOULD_BLOCK);
    EXPECT_EQ(release_sem_etc(sem, 3, 0), Z_OK);
    EXPECT_EQ(get_sem_count(sem, &count), Z_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(acquire_sem_etc(sem, 3, Z_RELATIVE_TIMEOUT, 0), Z_OK);
    EXPECT_EQ(delete_sem(sem), Z_OK);
}

TEST(Semaphores, BadArgumentsAndDeletedSemaphoresAreRefused)
{
    EXPECT_LT(create_sem(-1, "negative"), 0);
    sem_id sem = create_sem(0, "deleted");
    ASSERT_EQ(delete_sem(sem), Z_OK);
    EXPECT_EQ(acquire_sem(sem), Z_BAD_SEM_ID);
    EXPECT_EQ(release_sem(sem), Z_BAD_SEM_ID);
    EXPECT_EQ(delete_sem(sem), Z_BAD_SEM_ID);
    sem_id other = create_sem(0, "other");
    EXPECT_NE(other, sem) << "ids are not reused";
    EXPECT_EQ(acquire_sem_etc(other, 0, 0, 0), Z_BAD_VALUE);
    delete_sem(other);
}

TEST(Semaphores, DeletionWakesWaiters)
{
    struct Args {
        sem_id sem;
    } args{create_sem(0, "to delete")};
    thread_id waiter =
        spawn_thread([](void* d) -> status_t { return acquire_sem(static_cast<Args*>(d)->sem); }, "waiter",
                     Z_NORMAL_PRIORITY, &args);
    resume_thread(waiter);
    thread_info info;
    // Without this wait the deletion could come first, and acquiring a deleted semaphore gives the
    // same error, so the test would pass without waking anyone.
    EXPECT_TRUE(
        WaitUntil([&] { return get_thread_info(waiter, &info) == Z_OK && info.state == Z_THREAD_WAITING; }))
        << "the thread never blocked";
    delete_sem(args.sem);
    status_t result = Z_OK;
    ASSERT_EQ(wait_for_thread(waiter, &result), Z_OK);
    EXPECT_EQ(result, Z_BAD_SEM_ID);
}

TEST(Semaphores, ReleaseWakesABlockedThread)
{
    struct Args {
        sem_id sem;
    } args{create_sem(0, "handoff")};
    thread_id waiter =
        spawn_thread([](void* d) -> status_t { return acquire_sem_etc(static_cast<Args*>(d)->sem, 2, 0, 0); },
                     "pair waiter", Z_NORMAL_PRIORITY, &args);
    resume_thread(waiter);
    // The waiter wants two units, so one release is not enough. Both must be consumed, leaving a
    // count of 0, whether it blocks before or after these calls.
    release_sem(args.sem);
    release_sem(args.sem);
    status_t result = Z_ERROR;
    ASSERT_EQ(wait_for_thread(waiter, &result), Z_OK);
    EXPECT_EQ(result, Z_OK);
    int32 count = -1;
    get_sem_count(args.sem, &count);
    EXPECT_EQ(count, 0);
    delete_sem(args.sem);
}
