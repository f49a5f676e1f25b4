// The cache's threads: start-up, the cleaner (trim or sweep) and the eraser.

#include <cstring>
#include <memory>

#include "foundation/CacheLog.h"
#include "foundation/ThreadHooks.h"
#include "foundation/UResourceCache.h"
#include "foundation/UResourceImp.h"
#include "zel/kernel/OS.h"
#include "zel/storage/ZDirectory.h"

namespace {

constexpr int32 kInitPriority = 9;
constexpr int32 kWorkerPriority = 7;

// Compares two digit strings as numbers.
bool NumberBelow(const std::string& a, const std::string& b)
{
    // Holds for digits without leading zeros: "99" is below "100" because it is shorter, and only
    // equal lengths are compared as text. Nothing is converted, so a long name cannot overflow.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

struct ThreadJob {
    UResourceCache* cache;
    void (*run)(UResourceCache* cache, int32 argument);
    int32 argument;
};

status_t RunJob(void* data)
{
    // From here the thread owns the job and frees it on return.
    std::unique_ptr<ThreadJob> job(static_cast<ThreadJob*>(data));
    job->run(job->cache, job->argument);
    UnregisterThread(find_thread(nullptr));
    return Z_OK;
}

thread_id StartThread(const char* name, int32 priority, ThreadJob* job)
{
    thread_id thread = spawn_thread(RunJob, name, priority, job);
    if (thread < 0) {
        // No thread will run RunJob, so the job is still owned here.
        delete job;
        return thread;
    }
    // The spawned thread stays suspended until resumed; registering it first means RunJob cannot
    // unregister it too early.
    RegisterThread(thread);
    resume_thread(thread);
    return thread;
}

}  // namespace

thread_id UResourceCache::StartInit(int32 launchCount)
{
    auto run = [](UResourceCache* cache, int32 count) { cache->Init(count); };
    thread_id thread = StartThread("Cache init", kInitPriority, new ThreadJob{this, run, launchCount});
    if (thread > 0)
        mInitThread = thread;
    return thread;
}

thread_id UResourceCache::CleanCache(CleanKind kind)
{
    return StartWorker("Cache cleaner", kind == CleanKind::Sweep ? Job::Sweep : Job::Trim);
}

thread_id UResourceCache::EraseCache()
{
    return StartWorker("Cache eraser", Job::Erase);
}

// At most one cleaner or eraser runs; a second request while one runs is dropped.
thread_id UResourceCache::StartWorker(const char* name, Job job)
{
    // The old value 0 claims the single slot; a refused caller takes back only its own increment.
    if (mWorkers.fetch_add(1) != 0) {
        mWorkers--;
        return Z_NOT_ALLOWED;
    }
    auto run = [](UResourceCache* cache, int32 which) {
        if (Job(which) == Job::Sweep)
            cache->Sweep();
        else
            cache->DeleteFromIndex(Job(which) == Job::Trim ? Until::BelowMaximum : Until::Empty);
        cache->mWorkers--;
    };
    thread_id thread = StartThread(name, kWorkerPriority, new ThreadJob{this, run, int32(job)});
    // The lambda never ran, so its decrement has to happen here.
    if (thread < 0)
        mWorkers--;
    else
        mWorkerThread = thread;
    return thread;
}

// Lowest score first, one entry per hold of the lock; entries in use are passed over.
void UResourceCache::DeleteFromIndex(Until until)
{
    // Moves on only past entries that DeleteLocked refuses; after a deletion the same index is
    // read again.
    int32 index = 0;
    UResourceImp* previous = nullptr;
    while (until == Until::Empty || mCacheSize.load() > mMaxCacheSize.load()) {
        if (!Lock())
            break;
        auto* resource = static_cast<UResourceImp*>(mImps.Get(index));
        // Meeting the same entry twice in a row means no progress, which ends the loop. The
        // previous pointer may be stale, so it is compared and never dereferenced.
        bool done = !resource || resource == previous;
        if (!done && !DeleteLocked(resource))
            index++;
        previous = resource;
        Unlock();
        if (done)
            break;
        PauseIfWanted();
    }
}

// Removes cache files that no index entry names. Names issued this run are left alone even if no
// entry has them yet, and a file is kept when the lock cannot be had. The removal itself happens
// after Unlock.
void UResourceCache::Sweep()
{
    ZDirectory folder(FolderPath().c_str());
    if (folder.InitCheck() != Z_OK)
        return;
    ZEntry entry;
    while (folder.GetNextEntry(&entry) == Z_OK) {
        char name[Z_FILE_NAME_LENGTH] = {};
        entry.GetName(name);
        if (!CacheLog::IsCacheFileName(name) || IsIssuedThisRun(name) || !entry.IsFile())
            continue;
        if (!Lock())
            continue;
        bool named = IsNamedByEntry(name);
        Unlock();
        PauseIfWanted();
        if (!named)
            entry.Remove();
    }
}

bool UResourceCache::IsIssuedThisRun(const char* name) const
{
    // With a first name of 120, "119" gives false and "120" gives true.
    return !NumberBelow(name, std::to_string(mFirstNameOfRun));
}

bool UResourceCache::IsNamedByEntry(const char* name)
{
    for (int32 i = 0; i < mImps.Count(); i++) {
        auto* resource = static_cast<UResourceImp*>(mImps.Get(i));
        // SetCacheName replaces the text under this lock, so it is held until the comparison is
        // done. Sweep already holds the cache's lock here.
        resource->Lock();
        const char* cacheName = resource->GetCacheName();
        bool same = cacheName && strcmp(cacheName, name) == 0;
        resource->Unlock();
        if (same)
            return true;
    }
    return false;
}

void UResourceCache::PauseIfWanted()
{
    // Called between steps with the cache's lock released, so that waiting threads can get in.
    if (mLock.CountLockRequests() > 0)
        snooze(kPause);
}
