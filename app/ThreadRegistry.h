#pragma once
// The application's list of the threads the program spawned for its own work, so that the
// threads still alive when the application quits can be killed. Any thread registers or
// unregisters a thread by posting a message to the application; only the application's
// own loop changes the list, through HandleMessage, so the list needs no lock.

#include <atomic>

#include "zel/support/ZList.h"

class ZMessage;

// True while the browser view runs inside another application: then no thread is
// registered, unregistered or killed.
extern std::atomic<bool> gRunningAsEmbrel;

enum : uint32 {
    kAddThreadMessage = 'Athr',     // "ThreadID" int32
    kRemoveThreadMessage = 'Rthr',  // "ThreadID" int32
};

class ThreadRegistry {
public:
    using ThreadKiller = status_t (*)(thread_id thread);
    // Waits at most `timeout` for the thread to end.
    using ThreadWaiter = void (*)(thread_id thread, bigtime_t timeout);

    // How long KillThreads waits, all threads together, for the killed threads to end.
    static constexpr bigtime_t kEndWait = 3'000'000;
    // Removals of threads not (yet) listed that are remembered, so that a thread that
    // ended before its registration arrived is not listed for the process's life.
    static constexpr int32 kEarlyRemovalsKept = 64;

    // `killer` ends a thread at KillThreads and `waiter` waits for it; the platform's
    // kill_thread and wait_for_thread_etc unless a test watches the order.
    explicit ThreadRegistry(ThreadKiller killer = nullptr, ThreadWaiter waiter = nullptr);
    ThreadRegistry(const ThreadRegistry&) = delete;
    ThreadRegistry& operator=(const ThreadRegistry&) = delete;

    // Post 'Athr' or 'Rthr' to the application; callable from any thread, never waiting.
    static void AddThread(thread_id thread);
    static void RemoveThread(thread_id thread);

    // Makes the foundation's RegisterThread and UnregisterThread post through this class.
    static void InstallHooks();
    static void RemoveHooks();

    // For the application's MessageReceived: true when the message was a registry message.
    bool HandleMessage(ZMessage* message);
    // Kills the registered threads, the most recently registered first, empties the list,
    // and then waits (kEndWait at most in all) for them to end, so that what they use can be
    // freed after. Called once the application's loop has ended.
    void KillThreads();

    int32 CountThreads() const { return mThreads.CountItems(); }
    thread_id ThreadAt(int32 index) const;

private:
    ZList mThreads;
    ZList mEarlyRemovals;  // oldest first
    ThreadKiller mKiller;
    ThreadWaiter mWaiter;
};
