#include "foundation/ThreadHooks.h"

#include <atomic>

namespace {

std::atomic<ThreadHook> sRegister{nullptr};
std::atomic<ThreadHook> sUnregister{nullptr};

}  // namespace

void InstallThreadHooks(ThreadHook registerThread, ThreadHook unregisterThread)
{
    sRegister.store(registerThread);
    sUnregister.store(unregisterThread);
}

void RegisterThread(thread_id thread)
{
    if (ThreadHook hook = sRegister.load())
        hook(thread);
}

void UnregisterThread(thread_id thread)
{
    if (ThreadHook hook = sUnregister.load())
        hook(thread);
}
