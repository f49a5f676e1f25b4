#pragma once
// Shared state of the kernel stand-in's threads and waits. Not for use outside zel/kernel.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "zel/kernel/OS.h"

namespace zel_kernel {

// One waiter registered by a ZBlockingWait: what to notify to wake it.
struct WaitSlot {
    std::mutex* mutex;
    std::condition_variable* condition;
    bool timed;
};

struct ThreadRecord {
    thread_id id = 0;
    char name[Z_OS_NAME_LENGTH] = {};  // guarded by the thread table's lock once published
    std::atomic<int32> priority{Z_NORMAL_PRIORITY};
    thread_func entry = nullptr;
    void* data = nullptr;
    bool spawned = false;  // false for threads the kernel did not start (the main thread)

    std::atomic<bool> cancelled{false};
    std::atomic<int> state{Z_THREAD_SUSPENDED};

    std::mutex mutex;  // guards started, finished, exitValue
    std::condition_variable done;
    bool started = false;
    bool finished = false;
    status_t exitValue = 0;

    std::mutex waitsLock;  // a leaf lock: never held while taking another
    std::vector<WaitSlot*> waits;
};

// The calling thread's record, created on first use for threads the kernel did not spawn.
ThreadRecord& CurrentThread();

// Wakes every wait of a thread (after it has been marked cancelled).
void WakeThread(ThreadRecord& thread);

}  // namespace zel_kernel
