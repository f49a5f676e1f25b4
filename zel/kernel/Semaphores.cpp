/*
 * Counting semaphores built on a mutex and a condition variable, found by id in one table. Callers
 * copy a shared_ptr out of the table and release the table lock before they touch the semaphore's
 * own mutex, so a long wait blocks no other semaphore, and a deleted one stays in memory until its
 * last user leaves.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "zel/kernel/Clock.h"
#include "zel/kernel/KernelPrivate.h"

namespace {

struct Semaphore {
    std::mutex mutex;
    std::condition_variable available;
    // Never negative, because an acquire subtracts only what is there. It is 64 bits wide so that
    // releases can go past INT32_MAX; get_sem_count caps what it reports.
    int64 count = 0;
    bool deleted = false;
    char name[Z_OS_NAME_LENGTH] = {};
};

// Never destroyed: detached threads may still use it while the process exits.
std::mutex& sSemaphoresLock = *new std::mutex;
std::unordered_map<sem_id, std::shared_ptr<Semaphore>>& sSemaphores = *new std::unordered_map<sem_id, std::shared_ptr<Semaphore>>;
std::atomic<sem_id> sNextSemId{1};

std::shared_ptr<Semaphore> Lookup(sem_id id)
{
    std::lock_guard<std::mutex> guard(sSemaphoresLock);
    auto found = sSemaphores.find(id);
    return found == sSemaphores.end() ? nullptr : found->second;
}

}  // namespace

sem_id create_sem(int32 count, const char* name)
{
    if (count < 0)
        return Z_BAD_VALUE;
    auto semaphore = std::make_shared<Semaphore>();
    semaphore->count = count;
    snprintf(semaphore->name, sizeof(semaphore->name), "%s", name ? name : "");
    sem_id id = sNextSemId.fetch_add(1);
    std::lock_guard<std::mutex> guard(sSemaphoresLock);
    sSemaphores[id] = semaphore;
    return id;
}

status_t delete_sem(sem_id id)
{
    std::shared_ptr<Semaphore> semaphore;
    {
        std::lock_guard<std::mutex> guard(sSemaphoresLock);
        auto found = sSemaphores.find(id);
        if (found == sSemaphores.end())
            return Z_BAD_SEM_ID;
        semaphore = found->second;
        // Leaving the table stops new lookups; the deleted flag below reaches threads that already
        // hold the pointer.
        sSemaphores.erase(found);
    }
    std::lock_guard<std::mutex> guard(semaphore->mutex);
    semaphore->deleted = true;
    semaphore->available.notify_all();
    return Z_OK;
}

status_t acquire_sem(sem_id id)
{
    return acquire_sem_etc(id, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
    if (count < 1)
        return Z_BAD_VALUE;
    std::shared_ptr<Semaphore> semaphore = Lookup(id);
    if (!semaphore)
        return Z_BAD_SEM_ID;

    // Only an acquire that must wait registers a wait (and so shows on a test clock).
    {
        std::lock_guard<std::mutex> guard(semaphore->mutex);
        if (semaphore->deleted)
            return Z_BAD_SEM_ID;
        // All or nothing: with 2 available, a request for 3 takes none and leaves the 2 to others.
        if (semaphore->count >= count) {
            semaphore->count -= count;
            return Z_OK;
        }
        if ((flags & Z_RELATIVE_TIMEOUT) && timeout <= 0)
            return Z_WOULD_BLOCK;
    }

    bigtime_t deadline = Z_INFINITE_TIMEOUT;
    if (flags & Z_ABSOLUTE_TIMEOUT)
        deadline = timeout;
    else if (flags & Z_RELATIVE_TIMEOUT)
        deadline = ZBlockingWait::DeadlineAfter(timeout);

    ZBlockingWait wait(semaphore->mutex, semaphore->available, deadline);
    std::unique_lock<std::mutex> lock(semaphore->mutex);
    // The mutex was free between the quick check and this lock, so both conditions are tested
    // afresh before any sleep.
    status_t status = wait.Wait(lock, [&] { return semaphore->deleted || semaphore->count >= count; });
    // Deletion wins over a sufficient count and over a time-out, so it is tested before the
    // status.
    if (semaphore->deleted)
        return Z_BAD_SEM_ID;
    if (status == Z_OK)
        semaphore->count -= count;
    return status;
}

status_t release_sem(sem_id id)
{
    return release_sem_etc(id, 1, 0);
}

status_t release_sem_etc(sem_id id, int32 count, uint32 /*flags*/)
{
    if (count < 0)
        return Z_BAD_VALUE;
    std::shared_ptr<Semaphore> semaphore = Lookup(id);
    if (!semaphore)
        return Z_BAD_SEM_ID;
    std::lock_guard<std::mutex> guard(semaphore->mutex);
    semaphore->count += count;
    // Waiters may want different counts. After a release of 1, waking a single thread could pick
    // one that needs 3 and leave one that needs 1 asleep.
    semaphore->available.notify_all();
    return Z_OK;
}

status_t get_sem_count(sem_id id, int32* count)
{
    if (!count)
        return Z_BAD_VALUE;
    std::shared_ptr<Semaphore> semaphore = Lookup(id);
    if (!semaphore)
        return Z_BAD_SEM_ID;
    std::lock_guard<std::mutex> guard(semaphore->mutex);
    *count = int32(std::min<int64>(semaphore->count, INT32_MAX));
    return Z_OK;
}
