#pragma once
// The disk cache: keeps fetched resources between uses and between runs. In memory it is a
// table of resources keyed by URL whose index runs in ascending cache score; on disk it is
// one folder holding one file per cached resource (named by digits only) and the index
// "CacheLog" (see CacheLog.h). Threads of its own load the index at start, trim the folder to
// the size limit or sweep out files that no entry names, and erase everything on request.
//
// References: the table holds no reference of its own. A resource filed here whose count
// falls to 0 keeps its entry (dropping its bytes) while it has a cache file and is not dead;
// any other is removed and destroyed through Delete. Entries read from the index are owned
// by the table until Delete removes them; the table itself lives as long as the cache.
//
// Locking: one nesting cache lock guards the table; every wait for it is bounded (10 s).
// The cache lock is taken before a resource's lock, never after.

#include <atomic>
#include <mutex>
#include <string>

#include "foundation/HashTable.h"
#include "foundation/ResourceServices.h"
#include "zel/support/ZLocker.h"

class Store;
class ZEntry;

// The names the cache gives its files and folders; the application passes its own.
struct CacheNames {
    const char* appFolderName = nullptr;   // the program's folder in the settings folder
    const char* folderName = nullptr;      // the fallback cache folder inside it
    const char* indexFileName = nullptr;   // "CacheLog"
    const char* cookieFileName = nullptr;  // kept in the folder by the cookie list
    const char* appSignature = nullptr;    // preferred application of every cache file
};

enum class CleanKind { Trim, Sweep };

class UResourceCache : public ResourceCache {
public:
    // A lookup or an addition gives up after this long without the cache lock.
    static constexpr bigtime_t kLockTimeout = 10'000'000;
    static constexpr bigtime_t kPause = 50'000;
    static constexpr int64 kDefaultMaxSize = 5'242'880;

    explicit UResourceCache(const CacheNames& names);
    ~UResourceCache() override;
    UResourceCache(const UResourceCache&) = delete;
    UResourceCache& operator=(const UResourceCache&) = delete;

    // Sets up the folder and reads the index, then cleans: the sweep when `launchCount` is a
    // multiple of 20 (0 included), otherwise the trim. Runs once; later calls do nothing.
    // Answers the cleaning thread, or an error when none was started.
    thread_id Init(int32 launchCount);
    // Runs Init on the registered thread "Cache init"; its id, or an error.
    thread_id StartInit(int32 launchCount);
    bool IsInitialized() const { return mInitialized.load(); }
    // Reads the index into the table (Init does it). An index that is not begun and ended by
    // its marker line is damaged: its whole lines are still read, and it is set aside
    // ("CacheLog.damaged", or ".damaged-N" beside earlier ones) so that Close writes a whole
    // one; Init then sweeps the data files no entry names, whatever the launch count.
    void Open();
    // Writes the index from the table, through a temporary file renamed over the old one.
    status_t Close();

    // The cache lock, taken with the bounded wait.
    bool Lock() override;
    void Unlock() override;
    UResourceImp* Cached(const char* url, bool ignoreExpiry) override;
    UResourceImp* Lookup(const char* url) override;
    bool Contains(UResourceImp* resource) override;
    // An entry for the same URL is deleted, or, while in use, marked dead and taken out of
    // the table, so that it goes (with its file) when its last reference does.
    void Add(UResourceImp* resource) override;
    bool Delete(UResourceImp* resource) override;
    // A dead or not-in-use entry goes now; one in use when its last reference goes.
    void Purge(const char* url) override;
    // Takes the cache lock: call it without holding the resource's lock.
    void ChangeURL(UResourceImp* resource, const char* url) override;
    bool HasBeenVisited(const char* url);
    void CacheOnDisk(UResourceImp* resource) override;
    // The counted size follows the cache files written and deleted; bytes that resources
    // hold in memory are not on disk and are not counted, so this does nothing.
    void AddToCacheSize(long n) override;
    bool CopyFromCache(const char* name, const char* destinationPath) override;
    int32 CacheOption() const override { return mCacheOption.load(); }

    // Starts the thread "Cache cleaner" unless a cleaner or eraser runs; its id, or an error.
    thread_id CleanCache(CleanKind kind);
    // Starts the thread "Cache eraser" likewise.
    thread_id EraseCache();

    // A path under the platform's settings folder ("/boot/home/config/settings/...") or home
    // ("/boot/home/...") is taken in this system's; null or empty is ignored. It takes
    // effect at the next Init.
    void SetCacheLocation(const char* path);
    // The folder the cache uses for that location, made when missing: the location taken in
    // this system's folders, or, when it cannot be used, the fallback folder inside the
    // program's settings folder. Empty when neither can be used. Others that keep files in
    // the cache folder (the cookie list) find it with this before the cache has started.
    static std::string FolderFor(const char* location, const CacheNames& names);
    std::string CacheLocation() const;
    void SetMaxCacheSize(int64 bytes) { mMaxCacheSize = bytes; }
    int64 MaxCacheSize() const { return mMaxCacheSize.load(); }
    void SetCacheOption(int32 option) { mCacheOption = option; }
    // Bytes in the cache files the table knows of.
    int64 CacheSize() const { return mCacheSize.load(); }
    // The folder in use once initialised.
    std::string FolderPath() const;

    // A store over the named file of the cache folder, owned by the caller; null when there
    // is none, the name is not a plain file name, or the cache is not initialised within
    // the lock time-out.
    Store* ReadCacheData(const char* name);
    // Replaces the named file with the store's bytes, typed `mimeType` (0600, written aside
    // and renamed into place); the error when nothing was written.
    status_t WriteCacheData(const char* name, const char* mimeType, Store* store);
    status_t GetFileFromCache(const char* name, ZEntry* entry);
    // A digits-only name no file of the folder has and none issued before.
    std::string NewCacheName();

private:
    enum class Job : int32 { Trim, Sweep, Erase };
    enum class Until { BelowMaximum, Empty };

    void SetUpFolder();
    // Open's work; whether the index was damaged (and set aside).
    bool ReadIndex();
    void LoadEntry(const struct CacheLogEntry& line);
    bool DeleteLocked(UResourceImp* resource);
    void RemoveCacheFile(const char* name);
    bool ReadBack(UResourceImp* resource);
    thread_id StartWorker(const char* name, Job job);
    void Sweep();
    void DeleteFromIndex(Until until);
    bool IsNamedByEntry(const char* name);
    bool IsIssuedThisRun(const char* name) const;
    UResourceImp* LookupLocked(const char* url);
    void Displace(UResourceImp* existing);
    void PauseIfWanted();
    void Subtract(int64 bytes);

    const CacheNames mNames;
    mutable ZLocker mLock;
    ImpTable mImps;
    std::string mLocation;
    std::string mFolder;
    std::atomic<bool> mInitialized{false};
    std::atomic<int64> mCacheSize{0};
    std::atomic<int64> mMaxCacheSize{kDefaultMaxSize};
    std::atomic<int32> mCacheOption{1};
    std::atomic<int32> mWorkers{0};
    std::atomic<bool> mInitStarted{false};
    std::atomic<thread_id> mInitThread{-1};
    std::atomic<thread_id> mWorkerThread{-1};
    mutable std::mutex mPathLock;
    std::mutex mNameLock;
    int64 mLastName = 0;
    // Names from here on were issued in this run; the sweep leaves them alone, since a file
    // may be written before its resource is given its name.
    int64 mFirstNameOfRun = 0;
};
