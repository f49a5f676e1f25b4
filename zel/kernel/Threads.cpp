/*
 * Runs threads by id on top of detached std::threads. Spawning only creates a record in the live
 * table; resuming starts the thread, which runs its entry function and then passes through Finish,
 * where the record moves to a bounded table of ended threads and waiters are woken. Threads
 * started elsewhere get a record when they first need one, for instance on their first
 * ZBlockingWait. The table lock guards both tables and the names, while each record's mutex guards
 * its started and finished flags and its exit value.
 */
#include <pthread.h>
#include <sched.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>
#include <unordered_map>

#include "zel/kernel/Clock.h"
#include "zel/kernel/KernelPrivate.h"

using zel_kernel::ThreadRecord;

namespace {

// Never destroyed: detached threads may still use it while the process exits.
std::mutex& sThreadsLock = *new std::mutex;
std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>>& sThreads = *new std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>>;
std::atomic<thread_id> sNextThreadId{1};

// Spawned threads that have ended, kept so that a wait_for_thread that comes late still
// gets the exit value; the oldest are forgotten once there are many.
constexpr size_t kFinishedKept = 4096;
std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>>& sFinished = *new std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>>;
std::deque<thread_id>& sFinishedOrder = *new std::deque<thread_id>;

// Keeps the calling thread's record alive for as long as the thread runs, and removes
// threads the kernel did not spawn from the table when they end.
struct CurrentRecord {
    std::shared_ptr<ThreadRecord> record;
    // Spawned threads are taken out of the table by Finish instead. The record is null if this
    // thread never asked for one.
    ~CurrentRecord()
    {
        if (record && !record->spawned) {
            std::lock_guard<std::mutex> guard(sThreadsLock);
            sThreads.erase(record->id);
        }
    }
};
thread_local CurrentRecord tCurrent;

std::shared_ptr<ThreadRecord> Lookup(thread_id id)
{
    std::lock_guard<std::mutex> guard(sThreadsLock);
    auto found = sThreads.find(id);
    return found == sThreads.end() ? nullptr : found->second;
}

void SetName(ThreadRecord& record, const char* name)
{
    snprintf(record.name, sizeof(record.name), "%s", name ? name : "");
}

void Finish(ThreadRecord& record, status_t exitValue)
{
    // Leave the table of live threads first, so a waiter that wakes finds the thread gone.
    {
        std::lock_guard<std::mutex> guard(sThreadsLock);
        auto found = sThreads.find(record.id);
        if (found != sThreads.end()) {
            sFinished[record.id] = found->second;
            sFinishedOrder.push_back(record.id);
            sThreads.erase(found);
            // The 4,097th entry pushes out the oldest, and waiting for that id then gives
            // Z_BAD_THREAD_ID. A waiter that already holds the record is not affected.
            if (sFinishedOrder.size() > kFinishedKept) {
                sFinished.erase(sFinishedOrder.front());
                sFinishedOrder.pop_front();
            }
        }
    }
    {
        std::lock_guard<std::mutex> guard(record.mutex);
        record.finished = true;
        record.exitValue = exitValue;
    }
    record.done.notify_all();
}

// A live or recently finished spawned thread, for waiting on it.
std::shared_ptr<ThreadRecord> LookupForWait(thread_id id)
{
    // One lock covers both lookups, so a thread that ends meanwhile cannot be missed while it
    // moves from one table to the other.
    std::lock_guard<std::mutex> guard(sThreadsLock);
    auto live = sThreads.find(id);
    if (live != sThreads.end())
        return live->second;
    auto finished = sFinished.find(id);
    return finished == sFinished.end() ? nullptr : finished->second;
}

void RunThread(std::shared_ptr<ThreadRecord> record)
{
    // Must come before the entry function runs; otherwise CurrentThread would create a second
    // record with another id, and kill_thread on the spawned id would not reach this thread's
    // waits.
    tCurrent.record = record;
    char shortName[16];  // the longest name Linux keeps for a thread
    {
        std::lock_guard<std::mutex> guard(sThreadsLock);
        // Cut to 15 characters and a terminator, since Linux refuses longer names:
        // "render-worker-thread" becomes "render-worker-t". The record keeps its longer name.
        snprintf(shortName, sizeof(shortName), "%.15s", record->name);
    }
    pthread_setname_np(pthread_self(), shortName);
    record->state = Z_THREAD_RUNNING;
    status_t exitValue = record->entry(record->data);
    Finish(*record, exitValue);
}

}  // namespace

namespace zel_kernel {

// Takes sThreadsLock on a thread's first call, so it must not be called with that lock held.
ThreadRecord& CurrentThread()
{
    if (!tCurrent.record) {
        auto record = std::make_shared<ThreadRecord>();
        record->id = sNextThreadId.fetch_add(1);
        record->state = Z_THREAD_RUNNING;
        record->started = true;
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        SetName(*record, name);
        std::lock_guard<std::mutex> guard(sThreadsLock);
        sThreads[record->id] = record;
        tCurrent.record = record;
    }
    return *tCurrent.record;
}

void WakeThread(ThreadRecord& thread)
{
    // Held throughout, because a wait must take this lock to unregister; its slot therefore stays
    // valid during the loop. The caller must not hold the mutex of any of these waits.
    std::lock_guard<std::mutex> guard(thread.waitsLock);
    for (WaitSlot* slot : thread.waits) {
        std::lock_guard<std::mutex> waiter(*slot->mutex);
        slot->condition->notify_all();
    }
}

}  // namespace zel_kernel

// No system thread exists yet, so running out of threads shows up only in resume_thread. The data
// pointer is stored as it is and must stay valid for as long as the entry function uses it.
thread_id spawn_thread(thread_func entry, const char* name, int32 priority, void* data)
{
    if (!entry)
        return Z_BAD_VALUE;
    auto record = std::make_shared<ThreadRecord>();
    record->id = sNextThreadId.fetch_add(1);
    record->entry = entry;
    record->data = data;
    record->priority = priority;
    record->spawned = true;
    SetName(*record, name ? name : "unnamed thread");
    std::lock_guard<std::mutex> guard(sThreadsLock);
    sThreads[record->id] = record;
    return record->id;
}

status_t resume_thread(thread_id id)
{
    std::shared_ptr<ThreadRecord> record = Lookup(id);
    if (!record)
        return Z_BAD_THREAD_ID;
    {
        std::lock_guard<std::mutex> guard(record->mutex);
        // Tested and set under one lock, so of two concurrent resumes, or a resume and a kill,
        // only one claims the thread.
        if (record->started || !record->spawned)
            return Z_BAD_THREAD_STATE;
        record->started = true;
    }
    record->state = Z_THREAD_READY;
    try {
        std::thread(RunThread, record).detach();
    } catch (const std::system_error&) {
        // The record is finished as if the thread had run, so anyone waiting for it wakes with
        // Z_NO_MORE_THREADS as the exit value.
        Finish(*record, Z_NO_MORE_THREADS);
        return Z_NO_MORE_THREADS;
    }
    return Z_OK;
}

status_t wait_for_thread(thread_id id, status_t* exitValue)
{
    return wait_for_thread_etc(id, 0, 0, exitValue);
}

status_t wait_for_thread_etc(thread_id id, uint32 flags, bigtime_t timeout, status_t* exitValue)
{
    std::shared_ptr<ThreadRecord> record = LookupForWait(id);
    if (!record)
        return Z_BAD_THREAD_ID;
    // A thread that was not spawned here never passes through Finish, so a wait for it would have
    // no end.
    if (record.get() == &zel_kernel::CurrentThread() || !record->spawned)
        return Z_DONT_DO_THAT;
    bool notStarted;
    {
        std::lock_guard<std::mutex> guard(record->mutex);
        notStarted = !record->started;
    }
    // The result can be ignored: if another caller started the thread first, the wait below works
    // as usual, and if the start failed, the record is already finished.
    if (notStarted)
        resume_thread(id);

    bigtime_t deadline = Z_INFINITE_TIMEOUT;
    if (flags & Z_ABSOLUTE_TIMEOUT)
        deadline = timeout;
    else if (flags & Z_RELATIVE_TIMEOUT)
        deadline = ZBlockingWait::DeadlineAfter(timeout);

    ZBlockingWait wait(record->mutex, record->done, deadline);
    std::unique_lock<std::mutex> lock(record->mutex);
    status_t status = wait.Wait(lock, [&] { return record->finished; });
    // After a time-out or a cancellation of the caller, *exitValue is left untouched. The returned
    // status tells how the wait went, not how the thread ended.
    if (status == Z_OK && exitValue)
        *exitValue = record->exitValue;
    return status;
}

status_t kill_thread(thread_id id)
{
    std::shared_ptr<ThreadRecord> record = Lookup(id);
    if (!record)
        return Z_BAD_THREAD_ID;
    // Set before WakeThread, so that a woken wait finds the mark in WaitOnce and returns
    // Z_INTERRUPTED.
    record->cancelled = true;
    bool neverStarted;
    {
        std::lock_guard<std::mutex> guard(record->mutex);
        neverStarted = record->spawned && !record->started;
        // Claims the start, so a later resume_thread cannot run a discarded thread.
        if (neverStarted)
            record->started = true;
    }
    if (neverStarted) {
        Finish(*record, Z_INTERRUPTED);
        return Z_OK;
    }
    // Returns without waiting for the thread to end; use wait_for_thread for that.
    zel_kernel::WakeThread(*record);
    return Z_OK;
}

bool is_thread_cancelled(thread_id id)
{
    // Looks at live threads only, so the answer for a cancelled thread turns false once it has
    // ended.
    std::shared_ptr<ThreadRecord> record = Lookup(id);
    return record && record->cancelled.load();
}

thread_id find_thread(const char* name)
{
    if (!name)
        return zel_kernel::CurrentThread().id;
    std::lock_guard<std::mutex> guard(sThreadsLock);
    // The table has no order, so if several threads share a name, any one of them may be returned.
    for (const auto& [id, record] : sThreads) {
        if (strcmp(record->name, name) == 0)
            return id;
    }
    return Z_NAME_NOT_FOUND;
}

status_t get_thread_info(thread_id id, thread_info* info)
{
    if (!info)
        return Z_BAD_VALUE;
    std::shared_ptr<ThreadRecord> record = Lookup(id);
    if (!record)
        return Z_BAD_THREAD_ID;
    info->thread = record->id;
    {
        std::lock_guard<std::mutex> guard(sThreadsLock);
        memcpy(info->name, record->name, sizeof(info->name));
    }
    info->priority = record->priority;
    info->state = thread_state(record->state.load());
    {
        std::lock_guard<std::mutex> guard(record->waitsLock);
        // Waiting is not stored in the state field but derived here: a registered ZBlockingWait
        // overrides the recorded state.
        if (!record->waits.empty())
            info->state = Z_THREAD_WAITING;
    }
    return Z_OK;
}

status_t rename_thread(thread_id id, const char* name)
{
    std::shared_ptr<ThreadRecord> record = Lookup(id);
    if (!record)
        return Z_BAD_THREAD_ID;
    std::lock_guard<std::mutex> guard(sThreadsLock);
    // Changes only the record; the system's name for the thread stays as RunThread set it. A null
    // name becomes empty.
    SetName(*record, name);
    return Z_OK;
}

status_t set_thread_priority(thread_id id, int32 priority)
{
    std::shared_ptr<ThreadRecord> record = Lookup(id);
    if (!record)
        return Z_BAD_THREAD_ID;
    int32 old = record->priority;
    record->priority = priority;
    // Success gives the previous priority, not Z_OK: raising a thread from 10 to 15 returns 10.
    return old;
}
