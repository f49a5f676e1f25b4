#pragma once
// The process-wide tables that let messengers address loopers and handlers by id, never by
// raw pointer: a looper that is gone simply is not found.

#include <atomic>
#include <memory>

#include "zel/app/MessagePort.h"
#include "zel/support/ZLocker.h"

class ZHandler;
class ZLooper;

// The part of a looper that may outlive it: its port, its lock and whether it still exists.
struct ZLooperState {
    ZLooperState(ZLooper* owner, int32 capacity, const char* name)
        : port(std::make_shared<ZMessagePort>(capacity)), locker(name), looper(owner)
    {
    }

    std::shared_ptr<ZMessagePort> port;
    ZLocker locker;
    ZLooper* const looper;
    int32 id = -1;
    std::atomic<bool> alive{true};
    std::atomic<thread_id> thread{-1};
};

namespace ZLooperRegistry {

// Registers a looper's state and gives it an id that is never reused.
int32 Add(const std::shared_ptr<ZLooperState>& state);
void Remove(int32 id);
std::shared_ptr<ZLooperState> ById(int32 id);
std::shared_ptr<ZLooperState> ByPointer(const ZLooper* looper);
std::shared_ptr<ZLooperState> ByThread(thread_id thread);
int32 CountLoopers();

// Handler tokens, also never reused.
int32 AddHandler(ZHandler* handler);
void RemoveHandler(int32 token);
// The handler of a token, or null. Only safe to use while the handler's looper is locked.
ZHandler* HandlerForToken(int32 token);

}  // namespace ZLooperRegistry
