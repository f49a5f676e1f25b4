/*
 * Finds a usable cache folder, loads the index there into a table keyed by URL, then serves,
 * files, renames and drops resources while writing their bytes to digit-named files. Init prepares
 * the folder and raises mInitialized before the index is read; Close writes the table back. Cached
 * reloads dropped bytes through ReadBack, and CacheOnDisk puts bytes on disk and keeps mCacheSize
 * in step with RemoveCacheFile. The table is reached under mLock; the helpers LookupLocked,
 * DeleteLocked and Displace expect their caller to hold it. Folder and location have mPathLock,
 * issued names mNameLock.
 */
#include "foundation/UResourceCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "foundation/BucketStore.h"
#include "foundation/BufferedStore.h"
#include "foundation/CacheLog.h"
#include "foundation/DestinationFile.h"
#include "foundation/ResourceExpiration.h"
#include "foundation/URLEscape.h"
#include "foundation/UResourceImp.h"
#include "foundation/ZFileStore.h"
#include "zel/kernel/OS.h"
#include "zel/storage/AsidePath.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/PathNames.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZNodeInfo.h"
#include "zel/storage/ZPath.h"
#include "zel/storage/ZStagedFile.h"

namespace {

constexpr int32 kSweepEvery = 20;
// Cached refuses a resource whose status is this or higher, even when expiry is ignored.
constexpr int32 kStatusUnusable = 9;

// Where the platform keeps settings and the user's home, and where they are here.
constexpr char kPlatformSettings[] = "/boot/home/config/settings";
constexpr char kPlatformHome[] = "/boot/home";

// Matches whole path segments. With the prefix "/boot/home", "/boot/home/cache" leaves "/cache"
// and the prefix alone leaves an empty rest, but "/boot/homes" fails because the next character is
// not '/'. On failure `rest` is untouched.
bool TakePrefix(const std::string& path, const char* prefix, std::string* rest)
{
    size_t length = strlen(prefix);
    if (path.compare(0, length, prefix) != 0 || (path.size() > length && path[length] != '/'))
        return false;
    *rest = path.substr(length);
    return true;
}

// The settings prefix is tried first because it begins with the home prefix itself; the other
// order would send every settings path to the home folder. A path under neither is answered
// unchanged, and an empty answer means the system folder could not be found.
std::string LocalFolder(const char* path)
{
    std::string rest;
    directory_which which;
    if (TakePrefix(path, kPlatformSettings, &rest))
        which = Z_USER_SETTINGS_DIRECTORY;
    else if (TakePrefix(path, kPlatformHome, &rest))
        which = Z_USER_DIRECTORY;
    else
        return path;
    ZPath folder;
    if (find_directory(which, &folder) != Z_OK)
        return std::string();
    return folder.Path() + rest;
}

bool IsUsableFolder(const std::string& path)
{
    if (path.empty() || create_directory(path.c_str(), 0700) != Z_OK)
        return false;
    ZDirectory folder(path.c_str());
    return folder.InitCheck() == Z_OK;
}

// The size of a regular file, or -1.
int64 FileSize(const std::string& path)
{
    // lstat does not follow symbolic links, so a link counts as -1: LoadEntry takes no entry for
    // it and RemoveCacheFile leaves it alone.
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return int64(info.st_size);
}

std::string TextOf(const char* text)
{
    return text ? std::string(text) : std::string();
}

// The texts are copied under the resource's lock, since its pointers may be replaced once that is
// released. Close calls this while holding the cache lock, which keeps to the order of cache lock
// first, resource lock second.
CacheLogEntry LogEntryOf(UResourceImp* resource)
{
    CacheLogEntry entry;
    resource->Lock();
    entry.cacheName = TextOf(resource->GetCacheName());
    entry.url = resource->GetURL();
    entry.contentType = TextOf(resource->GetContentType());
    resource->Unlock();
    entry.lastVisited = resource->GetLastVisited();
    entry.lastModified = resource->GetLastModified();
    entry.expires = resource->GetExpires();
    entry.contentLength = resource->GetContentLength();
    entry.usageCount = resource->GetUsageCount();
    return entry;
}

}  // namespace

UResourceCache::UResourceCache(const CacheNames& names) : mNames(names), mLock("cache") {}

UResourceCache::~UResourceCache()
{
    // The start-up thread may start a cleaner, so it is waited for first.
    status_t result;
    if (thread_id thread = mInitThread.load(); thread > 0)
        wait_for_thread(thread, &result);
    if (thread_id thread = mWorkerThread.load(); thread > 0)
        wait_for_thread(thread, &result);
    // Entries still referenced belong to their holders now; the rest go with the table.
    ZAutolock lock(mLock);
    // Counting down keeps the positions still to be visited valid as entries are removed.
    for (int32 i = mImps.Count() - 1; i >= 0; i--) {
        auto* resource = static_cast<UResourceImp*>(mImps.Get(i));
        if (resource && resource->GetRefCount() == 0) {
            // DeleteLocked is not used here: it would also unlink the cache file, which the next
            // run wants to find through the index.
            mImps.Remove(resource);
            delete resource;
        }
    }
}

// Start-up.

thread_id UResourceCache::Init(int32 launchCount)
{
    if (mInitStarted.exchange(true))
        return Z_NOT_ALLOWED;
    SetUpFolder();
    mFirstNameOfRun = real_time_clock_usecs();
    // This must come after the folder is set and before the index is read. ReadIndex goes through
    // ReadCacheData, which waits for this flag and would otherwise give up after the time-out with
    // nothing read.
    mInitialized = true;
    // Data files that a damaged index no longer names would otherwise stay for ever.
    const bool damaged = ReadIndex();
    return CleanCache(damaged || launchCount % kSweepEvery == 0 ? CleanKind::Sweep : CleanKind::Trim);
}

// The folder is worked out before mPathLock is taken, because CacheLocation takes the same mutex,
// which does not nest.
void UResourceCache::SetUpFolder()
{
    std::string folder = FolderFor(CacheLocation().c_str(), mNames);
    std::lock_guard<std::mutex> lock(mPathLock);
    mFolder = folder;
}

// The wanted location is tried first, then the fallback inside the program's settings folder. The
// last check covers the fallback, and also the location itself when no settings folder was found.
// An empty result later makes Close, WriteCacheData and GetFileFromCache refuse.
std::string UResourceCache::FolderFor(const char* location, const CacheNames& names)
{
    std::string folder = LocalFolder(location ? location : "");
    ZPath settings;
    if (find_directory(Z_USER_SETTINGS_DIRECTORY, &settings, ZCreateFolder::Yes) == Z_OK) {
        std::string appFolder = PathNames::Join(settings.Path(), TextOf(names.appFolderName));
        create_directory(appFolder.c_str(), 0700);
        if (!IsUsableFolder(folder))
            folder = PathNames::Join(appFolder, TextOf(names.folderName));
    }
    if (!IsUsableFolder(folder))
        folder.clear();
    return folder;
}

void UResourceCache::SetCacheLocation(const char* path)
{
    if (!path || !*path)
        return;
    std::lock_guard<std::mutex> lock(mPathLock);
    mLocation = path;
}

std::string UResourceCache::CacheLocation() const
{
    std::lock_guard<std::mutex> lock(mPathLock);
    return mLocation;
}

std::string UResourceCache::FolderPath() const
{
    std::lock_guard<std::mutex> lock(mPathLock);
    return mFolder;
}

// The index.

void UResourceCache::Open()
{
    ReadIndex();
}

// Answers true only for an index that was read and found damaged; an absent index or a missed lock
// gives false. An index of marker, entry, marker counts three lines and is whole. An empty file
// counts none and is damaged.
bool UResourceCache::ReadIndex()
{
    std::unique_ptr<Store> store(ReadCacheData(mNames.indexFileName));
    if (!store || !Lock())
        return false;
    long length = store->GetLength();
    const char* data = length > 0 ? static_cast<const char*>(store->GetData(0, length)) : nullptr;
    std::set<std::string> names;
    std::string line;
    std::string first;
    std::string last;
    long lines = 0;
    long position = 0;
    auto take = [&](const std::string& text) {
        if (lines++ == 0)
            first = text;
        last = text;
        CacheLogEntry entry;
        // The first line to claim a cache file keeps it. Were two entries to share one, deleting
        // either would unlink the other's data.
        if (CacheLog::ParseLine(text.data(), text.size(), &entry) && names.insert(entry.cacheName).second)
            LoadEntry(entry);
    };
    while (data && position < length) {
        long used = NextStr(data + position, length - position, &line);
        if (used <= 0)
            break;
        position += used;
        take(line);
    }
    // NextStr leaves the last line to the caller: in a whole index the closing marker; in one
    // cut short after a line end, an entry line that is still whole.
    std::string rest = data ? std::string(data + position, size_t(length - position)) : std::string();
    // Noted before the line ends are stripped below. Text without one may have lost its tail and
    // still parse, for instance with a number short of its last digits, so it is taken only if it
    // is the complete marker.
    const bool restEnded = !rest.empty() && (rest.back() == '\n' || rest.back() == '\r');
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r'))
        rest.pop_back();
    if (!rest.empty()) {
        if (restEnded || rest == CacheLog::kMarker)
            take(rest);
        else
            last.clear();  // cut short inside a line: that line is lost
    }
    // At least two lines are required because a lone marker would pass as both first and last.
    const bool whole = lines >= 2 && first == CacheLog::kMarker && last == CacheLog::kMarker;
    if (data)
        store->ReleaseData(const_cast<char*>(data), length);
    // The scores are brought up to date before BuildIndex, since the index is ordered by them.
    for (int32 i = 0; i < mImps.Count(); i++)
        static_cast<UResourceImp*>(mImps.Get(i))->RecalcCacheScore();
    mImps.BuildIndex();
    Unlock();
    // The store reads the index file, so it is let go before that file is moved aside.
    store.reset();
    if (whole)
        return false;
    // Kept for a look; Close writes a whole index in its place.
    SetAside(PathNames::Join(FolderPath(), TextOf(mNames.indexFileName)));
    return true;
}

// An entry is believed only when its file is there, and only once per URL.
void UResourceCache::LoadEntry(const CacheLogEntry& line)
{
    int64 size = FileSize(PathNames::Join(FolderPath(), line.cacheName));
    if (size < 0 || LookupLocked(line.url.c_str()))
        return;
    // Created without a store: the bytes stay on disk until ReadBack fetches them for the first
    // Cached call.
    auto* resource = new UResourceImp(line.url.c_str(), nullptr, nullptr, nullptr);
    resource->SetDate(0);
    resource->SetLastVisited(line.lastVisited);
    resource->SetLastModified(line.lastModified);
    resource->SetExpires(line.expires);
    resource->SetCacheName(line.cacheName.c_str());
    resource->SetContentType(line.contentType.c_str());
    resource->SetContentLength(line.contentLength);
    resource->SetUsageCount(line.usageCount);
    int32 now = int32(real_time_clock());
    // An expiry of 100 read at time 200 loads as stale. One good for the session only is stale
    // too, because that session has ended; Cached then serves it only when told to ignore expiry.
    resource->SetUpToDate(line.expires > now && line.expires != kExpiresThisSession &&
                          resource->GetExpires() != kExpiresThisSession);
    // The file's real size is counted, not the content length from the index, because
    // RemoveCacheFile subtracts the real size as well.
    mCacheSize += size;
    mImps.Add(resource);
}

status_t UResourceCache::Close()
{
    if (FolderPath().empty())
        return Z_NO_INIT;
    std::string text = std::string(CacheLog::kMarker) + "\n";
    if (!Lock())
        return Z_TIMED_OUT;
    for (int32 i = 0; i < mImps.Count(); i++) {
        auto* resource = static_cast<UResourceImp*>(mImps.Get(i));
        if (!resource || resource->IsDead())
            continue;
        CacheLogEntry entry = LogEntryOf(resource);
        // A password in a URL never reaches the disk.
        std::string line;
        if (WithoutPassword(entry.url) == entry.url && CacheLog::FormatLine(entry, &line))
            text += line;
    }
    // The text is complete, so the slow disk write happens without holding up other users of the
    // table.
    Unlock();
    text += std::string(CacheLog::kMarker) + "\n";
    BucketStore store(long(text.size()));
    if (store.Write(text.data(), long(text.size())) < 0)
        return Z_NO_MEMORY;
    return WriteCacheData(mNames.indexFileName, "text/plain", &store);
}

// The table.

bool UResourceCache::Lock()
{
    return mLock.LockWithTimeout(kLockTimeout) == Z_OK;
}

void UResourceCache::Unlock()
{
    mLock.Unlock();
}

UResourceImp* UResourceCache::LookupLocked(const char* url)
{
    if (!url)
        return nullptr;
    return static_cast<UResourceImp*>(mImps.Lookup(url, int(strlen(url))));
}

// Takes no reference. A caller that goes on to use the pointer should hold the cache lock around
// the call, which nests, or the entry may be deleted in between.
UResourceImp* UResourceCache::Lookup(const char* url)
{
    if (!Lock())
        return nullptr;
    UResourceImp* resource = LookupLocked(url);
    Unlock();
    return resource;
}

// Compares the object, not just the URL: a resource displaced by a newer one for the same URL is
// not contained.
bool UResourceCache::Contains(UResourceImp* resource)
{
    if (!resource || !Lock())
        return false;
    bool found = LookupLocked(resource->GetURL()) == resource;
    Unlock();
    return found;
}

bool UResourceCache::HasBeenVisited(const char* url)
{
    return Lookup(url) != nullptr;
}

// A dead, unusable or, unless `ignoreExpiry`, stale entry gives null but stays in the table. An
// expiry equal to the present second already counts as stale.
UResourceImp* UResourceCache::Cached(const char* url, bool ignoreExpiry)
{
    if (!Lock())
        return nullptr;
    UResourceImp* resource = LookupLocked(url);
    if (resource && !resource->IsDead() && !ignoreExpiry) {
        int32 expires = resource->GetExpires();
        if (!resource->IsUpToDate() || (expires != kExpiresThisSession && expires <= int32(real_time_clock())))
            resource = nullptr;
    }
    if (resource && (resource->IsDead() || resource->GetStatus() >= kStatusUnusable))
        resource = nullptr;
    if (resource && !ReadBack(resource)) {
        // The cache file is gone. The mark comes first, since an entry that is not dead would be
        // kept on account of its cache name; RefCount(0) then changes no count but lets an unused
        // entry go.
        resource->MarkForDeath();
        resource->RefCount(0);
        resource = nullptr;
    }
    if (resource) {
        // The reference is taken before the cache lock is released; from then on DeleteLocked
        // refuses the resource.
        resource->RefCount(1);
        resource->IncrementUsageCount();
        resource->SetLastVisited(long(real_time_clock()));
        resource->RecalcCacheScore();
    }
    Unlock();
    return resource;
}

// Gives an entry whose bytes were dropped its store back from its cache file.
bool UResourceCache::ReadBack(UResourceImp* resource)
{
    // Held throughout, so that two callers cannot both find the store missing and each install
    // one. The resource's own lock is dropped before the disk is read.
    ZAutolock lock(mLock);
    resource->Lock();
    std::string name = TextOf(resource->GetCacheName());
    bool ready = name.empty() || resource->GetStore();
    resource->Unlock();
    if (ready)
        return true;
    Store* store = ReadCacheData(name.c_str());
    if (!store)
        return false;
    resource->SetStore(store);
    return true;
}

void UResourceCache::Add(UResourceImp* resource)
{
    if (!resource || !Lock())
        return;
    UResourceImp* existing = LookupLocked(resource->GetURL());
    if (existing && existing != resource)
        Displace(existing);
    resource->SetUpToDate(true);
    if (resource->GetUsageCount() == 0)
        resource->SetUsageCount(1);
    if (resource->GetLastVisited() == 0)
        resource->SetLastVisited(long(real_time_clock()));
    resource->RecalcCacheScore();
    // Adding a resource that is already filed only refreshes its fields and makes no second entry.
    if (existing != resource)
        mImps.Add(resource);
    Unlock();
}

// An entry in use cannot go now: it is taken out of the table and marked dead, so that it
// goes with its file when its last reference does, and the new entry is the one found.
void UResourceCache::Displace(UResourceImp* existing)
{
    if (DeleteLocked(existing))
        return;
    existing->MarkForDeath();
    mImps.Remove(existing);
}

bool UResourceCache::Delete(UResourceImp* resource)
{
    if (!resource || !Lock())
        return false;
    bool deleted = DeleteLocked(resource);
    Unlock();
    return deleted;
}

// Refuses a resource in use. The name is copied out first because it dies with the resource, and
// the table lets go of the entry before the object is destroyed.
bool UResourceCache::DeleteLocked(UResourceImp* resource)
{
    if (resource->GetRefCount() != 0)
        return false;
    mImps.Remove(resource);
    std::string name = TextOf(resource->GetCacheName());
    delete resource;
    RemoveCacheFile(name.c_str());
    return true;
}

// The name check keeps the index and other files of the folder from being unlinked. The size is
// measured while the file exists, and subtracted only once it is really gone.
void UResourceCache::RemoveCacheFile(const char* name)
{
    if (!CacheLog::IsCacheFileName(name))
        return;
    std::string path = PathNames::Join(FolderPath(), name);
    int64 size = FileSize(path);
    if (size >= 0 && unlink(path.c_str()) == 0)
        Subtract(size);
}

void UResourceCache::Subtract(int64 bytes)
{
    int64 size = mCacheSize.load();
    // A failed exchange reloads `size`, so a change made by another thread is kept and the result
    // worked out anew. It stops at 0: taking 500 from 300 leaves 0, not -200.
    while (!mCacheSize.compare_exchange_weak(size, size > bytes ? size - bytes : 0)) {
    }
}

void UResourceCache::Purge(const char* url)
{
    if (!Lock())
        return;
    if (UResourceImp* resource = LookupLocked(url)) {
        resource->MarkForDeath();
        // This may destroy the resource, so it is not touched afterwards.
        resource->RefCount(0);
    }
    Unlock();
}

void UResourceCache::ChangeURL(UResourceImp* resource, const char* url)
{
    if (!resource || !url || !Lock())
        return;
    // Taken out while it still carries its old URL, the key it is filed under; after SetURL the
    // table would look in the wrong place.
    mImps.Remove(resource);
    resource->SetURL(url);
    UResourceImp* existing = LookupLocked(resource->GetURL());
    if (existing && existing != resource)
        Displace(existing);
    mImps.Add(resource);
    Unlock();
}

// Cache files.

// Called with the resource's lock held, so the cache lock is not taken here.
void UResourceCache::CacheOnDisk(UResourceImp* resource)
{
    if (!resource || resource->IsDead() || !resource->GetStore() || !mInitialized.load())
        return;
    // A fresh name is used even when the resource has a file already. The old file is removed only
    // after the new one is written and named, so a failed write leaves the resource with its
    // earlier copy.
    std::string name = NewCacheName();
    const char* type = resource->GetContentType();
    if (WriteCacheData(name.c_str(), type && *type ? type : "application/octet-stream", resource->GetStore()) != Z_OK)
        return;
    std::string previous = TextOf(resource->GetCacheName());
    resource->SetCacheName(name.c_str());
    mCacheSize += resource->GetStore()->GetLength();
    if (!previous.empty())
        RemoveCacheFile(previous.c_str());
    // The trim runs on its own thread, so the caller does not wait for it. A total equal to the
    // maximum does not start one.
    if (mCacheSize.load() > mMaxCacheSize.load())
        CleanCache(CleanKind::Trim);
}

void UResourceCache::AddToCacheSize(long) {}

// Names are clock readings in microseconds, pushed past the last one issued. With the clock at
// 1000 and the last name 1000 the candidate is 1001, or 1002 if a file "1001" exists. A clock set
// back therefore cannot repeat a name.
std::string UResourceCache::NewCacheName()
{
    std::string folder = FolderPath();
    std::lock_guard<std::mutex> lock(mNameLock);
    int64 candidate = std::max<int64>(real_time_clock_usecs(), mLastName + 1);
    while (access(PathNames::Join(folder, std::to_string(candidate)).c_str(), F_OK) == 0)
        candidate++;
    mLastName = candidate;
    return std::to_string(candidate);
}

Store* UResourceCache::ReadCacheData(const char* name)
{
    // Waits in steps of 0.05 s, at most 200 of them, for Init to set the folder.
    for (bigtime_t waited = 0; !mInitialized.load(); waited += kPause) {
        if (waited >= kLockTimeout)
            return nullptr;
        snooze(kPause);
    }
    ZEntry entry;
    if (GetFileFromCache(name, &entry) != Z_OK || !entry.IsFile())
        return nullptr;
    auto store = std::make_unique<BufferedStore>(new ZFileStore(entry));
    if (store->Open(ReadAll::Yes) < 0)
        return nullptr;
    return store.release();
}

status_t UResourceCache::WriteCacheData(const char* name, const char* mimeType, Store* store)
{
    std::string folder = FolderPath();
    if (!store || folder.empty() || !name || !PathNames::IsValidLeaf(name))
        return Z_BAD_VALUE;
    long length = store->GetLength();
    if (length < 0)
        return Z_ERROR;
    // An empty store is valid and gives an empty file; null data is an error only when there
    // should be bytes.
    void* data = length > 0 ? store->GetData(0, length) : nullptr;
    if (length > 0 && !data)
        return Z_ERROR;
    ZStagedFile staged;
    status_t status = staged.SetTo(PathNames::Join(folder, name).c_str(), 0600);
    if (status == Z_OK && length > 0)
        status = staged.WriteAll(data, size_t(length));
    if (data)
        store->ReleaseData(data, length);
    if (status == Z_OK) {
        // Type and application are set on the staged file, so the final name appears with them
        // already in place.
        ZNodeInfo info(staged.File());
        info.SetType(mimeType);
        info.SetPreferredApp(mNames.appSignature);
        status = staged.Commit(ZClobber::Yes);
    }
    return status;
}

status_t UResourceCache::GetFileFromCache(const char* name, ZEntry* entry)
{
    std::string folder = FolderPath();
    if (folder.empty() || !name || !PathNames::IsValidLeaf(name))
        return Z_BAD_VALUE;
    status_t status = entry->SetTo(PathNames::Join(folder, name).c_str());
    // SetTo can succeed for a name that has no file yet, so existence is tested separately.
    if (status == Z_OK && !entry->Exists())
        status = Z_ENTRY_NOT_FOUND;
    return status;
}

bool UResourceCache::CopyFromCache(const char* name, const char* destinationPath)
{
    ZEntry entry;
    return GetFileFromCache(name, &entry) == Z_OK && CopyFile(entry, destinationPath) == Z_OK;
}
