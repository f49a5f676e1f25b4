#pragma once
// How code below the application registers the threads it spawns with the application's
// thread registry, which the application installs at start-up. Until then, and after it is
// removed, registering does nothing.

#include "zel/support/SupportDefs.h"

using ThreadHook = void (*)(thread_id thread);

// Null hooks remove the registry.
void InstallThreadHooks(ThreadHook registerThread, ThreadHook unregisterThread);

// Callable from any thread; they never wait.
void RegisterThread(thread_id thread);
void UnregisterThread(thread_id thread);
