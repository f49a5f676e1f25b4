/*
 * Keeps the tables of live loopers and handlers in three maps behind one lock. Looper states are
 * held by shared pointer and found by id, by looper address or by thread, so a state that a lookup
 * returned stays valid after Remove drops it from the tables. Handlers are plain pointers found by
 * token, and the tables do nothing to keep them alive.
 */
#include "zel/app/LooperRegistry.h"

#include <mutex>
#include <unordered_map>

namespace {

// Never destroyed: detached threads may still use it while the process exits.
std::mutex& sLock = *new std::mutex;
std::unordered_map<int32, std::shared_ptr<ZLooperState>>& sLoopers = *new std::unordered_map<int32, std::shared_ptr<ZLooperState>>;
// A second index over the states in sLoopers; Add and Remove change both under one hold of the
// lock, so they stay in step.
std::unordered_map<const ZLooper*, std::shared_ptr<ZLooperState>>& sByPointer = *new std::unordered_map<const ZLooper*, std::shared_ptr<ZLooperState>>;
std::unordered_map<int32, ZHandler*>& sHandlers = *new std::unordered_map<int32, ZHandler*>;
int32 sNextLooperId = 1;
int32 sNextToken = 1;

}  // namespace

namespace ZLooperRegistry {

int32 Add(const std::shared_ptr<ZLooperState>& state)
{
    std::lock_guard<std::mutex> guard(sLock);
    // The id is written into the shared state before the state can be found through either map.
    state->id = sNextLooperId++;
    sLoopers[state->id] = state;
    sByPointer[state->looper] = state;
    return state->id;
}

void Remove(int32 id)
{
    std::lock_guard<std::mutex> guard(sLock);
    auto found = sLoopers.find(id);
    if (found == sLoopers.end())
        return;
    // The pointer entry goes first, because its key is read through the iterator that the next
    // erase invalidates.
    sByPointer.erase(found->second->looper);
    sLoopers.erase(found);
}

std::shared_ptr<ZLooperState> ById(int32 id)
{
    std::lock_guard<std::mutex> guard(sLock);
    auto found = sLoopers.find(id);
    return found == sLoopers.end() ? nullptr : found->second;
}

std::shared_ptr<ZLooperState> ByPointer(const ZLooper* looper)
{
    std::lock_guard<std::mutex> guard(sLock);
    auto found = sByPointer.find(looper);
    return found == sByPointer.end() ? nullptr : found->second;
}

std::shared_ptr<ZLooperState> ByThread(thread_id thread)
{
    std::lock_guard<std::mutex> guard(sLock);
    // There is no index by thread, so this scans all loopers.
    for (const auto& [id, state] : sLoopers) {
        if (state->thread.load() == thread)
            return state;
    }
    return nullptr;
}

int32 CountLoopers()
{
    std::lock_guard<std::mutex> guard(sLock);
    return int32(sLoopers.size());
}

int32 AddHandler(ZHandler* handler)
{
    std::lock_guard<std::mutex> guard(sLock);
    int32 token = sNextToken++;
    sHandlers[token] = handler;
    return token;
}

void RemoveHandler(int32 token)
{
    std::lock_guard<std::mutex> guard(sLock);
    sHandlers.erase(token);
}

ZHandler* HandlerForToken(int32 token)
{
    // The lock covers the lookup alone and is released before the caller uses the pointer.
    std::lock_guard<std::mutex> guard(sLock);
    auto found = sHandlers.find(token);
    return found == sHandlers.end() ? nullptr : found->second;
}

}  // namespace ZLooperRegistry
