/*
 * Tracks thread ids through messages: AddThread and RemoveThread post an id to the application,
 * and HandleMessage applies it to mThreads. A removal that finds no entry is parked in
 * mEarlyRemovals, where a later registration of the same id uses it up. KillThreads works only
 * from mThreads, so registrations still waiting as messages are not killed.
 */
#include "app/ThreadRegistry.h"

#include <cstdint>
#include <vector>

#include "foundation/ThreadHooks.h"
#include "zel/app/ZApplication.h"
#include "zel/app/ZMessage.h"
#include "zel/kernel/OS.h"

std::atomic<bool> gRunningAsEmbrel{false};

namespace {

constexpr int32 kThreadListBlockSize = 20;
constexpr char kThreadIDField[] = "ThreadID";

void PostToApplication(uint32 what, thread_id thread)
{
    ZApplication* application = ZApplication::Current();
    if (gRunningAsEmbrel || !application)
        return;
    ZMessage message(what);
    message.AddInt32(kThreadIDField, thread);
    application->PostMessage(&message);
}

// The id itself is stored as the pointer value, so the lists own no memory; ThreadAt reverses the
// cast.
void* AsItem(thread_id thread)
{
    return reinterpret_cast<void*>(intptr_t(thread));
}

void WaitForEnd(thread_id thread, bigtime_t timeout)
{
    status_t ignored;
    wait_for_thread_etc(thread, Z_RELATIVE_TIMEOUT, timeout, &ignored);
}

}  // namespace

ThreadRegistry::ThreadRegistry(ThreadKiller killer, ThreadWaiter waiter)
    : mThreads(kThreadListBlockSize), mEarlyRemovals(kThreadListBlockSize), mKiller(killer ? killer : kill_thread),
      mWaiter(waiter ? waiter : WaitForEnd)
{
}

void ThreadRegistry::AddThread(thread_id thread)
{
    PostToApplication(kAddThreadMessage, thread);
}

void ThreadRegistry::RemoveThread(thread_id thread)
{
    PostToApplication(kRemoveThreadMessage, thread);
}

void ThreadRegistry::InstallHooks()
{
    InstallThreadHooks(AddThread, RemoveThread);
}

void ThreadRegistry::RemoveHooks()
{
    InstallThreadHooks(nullptr, nullptr);
}

bool ThreadRegistry::HandleMessage(ZMessage* message)
{
    if (message->what != kAddThreadMessage && message->what != kRemoveThreadMessage)
        return false;
    int32 thread = 0;
    // A registry message without a usable id still returns true, so the caller treats it as
    // handled.
    if (gRunningAsEmbrel || message->FindInt32(kThreadIDField, &thread) != Z_OK || thread == 0)
        return true;
    // A thread's registration may be posted after the thread started, so its removal can
    // come first: the two then cancel out.
    if (message->what == kAddThreadMessage) {
        if (!mEarlyRemovals.RemoveItem(AsItem(thread)))
            mThreads.AddItem(AsItem(thread));
    } else if (!mThreads.RemoveItem(AsItem(thread))) {
        // With 64 removals kept, the oldest makes room for the next. The int32 cast selects
        // removal by index, not by item pointer.
        if (mEarlyRemovals.CountItems() >= kEarlyRemovalsKept)
            mEarlyRemovals.RemoveItem(int32(0));
        mEarlyRemovals.AddItem(AsItem(thread));
    }
    return true;
}

void ThreadRegistry::KillThreads()
{
    std::vector<thread_id> killed;
    // Going backwards means that removing an entry does not shift those still to be visited.
    for (int32 i = mThreads.CountItems() - 1; i >= 0; --i) {
        thread_id thread = ThreadAt(i);
        // Only threads whose kill succeeded are waited for.
        if (thread != 0 && mKiller(thread) == Z_OK)
            killed.push_back(thread);
        mThreads.RemoveItem(i);
    }
    // All waits share one deadline: if the first thread takes 2 of the 3 seconds, the others have
    // 1 second left together.
    bigtime_t deadline = system_time() + kEndWait;
    for (thread_id thread : killed) {
        bigtime_t left = deadline - system_time();
        if (left <= 0)
            break;
        mWaiter(thread, left);
    }
}

thread_id ThreadRegistry::ThreadAt(int32 index) const
{
    return thread_id(intptr_t(mThreads.ItemAt(index)));
}
