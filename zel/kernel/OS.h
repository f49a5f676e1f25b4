#pragma once
// Kernel services: threads, semaphores, atomic arithmetic, sleeping and clocks.
//
// Every time-out and sleep is measured against the clock of zel/kernel/Clock.h, which tests
// may replace with a virtual clock. Thread and semaphore ids are never reused.

#include "zel/kernel/StatusCodes.h"
#include "zel/kernel/BaseTypes.h"

// Priorities: 5 low, 10 normal, 14 and above urgent. They are recorded, not enforced.
enum : int32 {
    Z_LOW_PRIORITY = 5,
    Z_NORMAL_PRIORITY = 10,
    Z_DISPLAY_PRIORITY = 15,
    Z_URGENT_DISPLAY_PRIORITY = 20,
    Z_REAL_TIME_DISPLAY_PRIORITY = 100,
};

constexpr int32 Z_OS_NAME_LENGTH = 64;

typedef status_t (*thread_func)(void* data);

enum thread_state {
    Z_THREAD_RUNNING = 1,
    Z_THREAD_READY,
    Z_THREAD_RECEIVING,
    Z_THREAD_ASLEEP,
    Z_THREAD_SUSPENDED,
    Z_THREAD_WAITING,
};

struct thread_info {
    thread_id thread;
    char name[Z_OS_NAME_LENGTH];
    int32 priority;
    thread_state state;
};

// A new thread, suspended until resume_thread. Returns its id (> 0) or an error.
thread_id spawn_thread(thread_func entry, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
// Waits for the thread to end (resuming it first if it was never started) and returns its
// exit value in *exitValue. Waiting for oneself is refused.
status_t wait_for_thread(thread_id thread, status_t* exitValue);
status_t wait_for_thread_etc(thread_id thread, uint32 flags, bigtime_t timeout, status_t* exitValue);
// Cancels a thread: a POSIX thread cannot be killed safely, so the thread is marked
// cancelled, every blocking wait it is in or enters afterwards returns Z_INTERRUPTED, and it
// is expected to return. A thread that was never resumed is discarded.
status_t kill_thread(thread_id thread);
bool is_thread_cancelled(thread_id thread);
// The calling thread's id for a null name; else the id of a live thread with that name.
thread_id find_thread(const char* name);
status_t get_thread_info(thread_id thread, thread_info* info);
status_t rename_thread(thread_id thread, const char* name);
status_t set_thread_priority(thread_id thread, int32 priority);

// Time-out flags of the *_etc calls.
enum : uint32 {
    Z_TIMEOUT = 0x8,
    Z_RELATIVE_TIMEOUT = 0x8,
    Z_ABSOLUTE_TIMEOUT = 0x10,
    Z_DO_NOT_RESCHEDULE = 0x2,
};

sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
// With Z_RELATIVE_TIMEOUT or Z_ABSOLUTE_TIMEOUT: Z_TIMED_OUT after the time-out, or
// Z_WOULD_BLOCK at once for a relative time-out of 0. A deleted semaphore wakes its waiters
// with Z_BAD_SEM_ID.
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
status_t get_sem_count(sem_id sem, int32* count);

// Atomic read-modify-write; each returns the value before the change.
int32 atomic_add(int32* value, int32 delta);
int32 atomic_and(int32* value, int32 mask);
int32 atomic_or(int32* value, int32 mask);
int32 atomic_get(int32* value);
int32 atomic_set(int32* value, int32 newValue);
int64 atomic_add64(int64* value, int64 delta);

// Sleeps on the current clock; returns Z_INTERRUPTED when the thread is cancelled.
status_t snooze(bigtime_t microseconds);
status_t snooze_until(bigtime_t time, int timeBase);

// Monotonic microseconds since boot, and wall-clock microseconds and seconds since the epoch.
bigtime_t system_time();
bigtime_t real_time_clock_usecs();
uint32 real_time_clock();

struct system_info {
    int32 cpu_count;
    int64 cpu_clock_speed;  // Hz, 0 when unknown
    int64 max_pages;
    int64 used_pages;
    int64 page_size;
    bigtime_t boot_time;  // wall-clock microseconds
    char kernel_name[Z_OS_NAME_LENGTH];
};

status_t get_system_info(system_info* info);
