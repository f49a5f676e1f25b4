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

    // `killer` ends a thread at KillThreads; the platform's kill_thread unless a test
    // watches the order.
    explicit ThreadRegistry(ThreadKiller killer = nullptr);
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
    // Kills the registered threads, the most recently registered first, and empties the
    // list. Called once the application's loop has ended.
    void KillThreads();

    int32 CountThreads() const { return mThreads.CountItems(); }
    thread_id ThreadAt(int32 index) const;

private:
    ZList mThreads;
    ThreadKiller mKiller;
};
