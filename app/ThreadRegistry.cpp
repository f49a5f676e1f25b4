#include "app/ThreadRegistry.h"

#include <cstdint>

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

void* AsItem(thread_id thread)
{
    return reinterpret_cast<void*>(intptr_t(thread));
}

}  // namespace

ThreadRegistry::ThreadRegistry(ThreadKiller killer)
    : mThreads(kThreadListBlockSize), mKiller(killer ? killer : kill_thread)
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
    if (gRunningAsEmbrel || message->FindInt32(kThreadIDField, &thread) != Z_OK || thread == 0)
        return true;
    if (message->what == kAddThreadMessage)
        mThreads.AddItem(AsItem(thread));
    else
        mThreads.RemoveItem(AsItem(thread));
    return true;
}

void ThreadRegistry::KillThreads()
{
    for (int32 i = mThreads.CountItems() - 1; i >= 0; --i) {
        thread_id thread = ThreadAt(i);
        if (thread != 0)
            mKiller(thread);
        mThreads.RemoveItem(i);
    }
}

thread_id ThreadRegistry::ThreadAt(int32 index) const
{
    return thread_id(intptr_t(mThreads.ItemAt(index)));
}
