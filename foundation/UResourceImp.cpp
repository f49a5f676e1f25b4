/*
 * Takes a resource from creation through loading to release, and scores it for the cache. Bytes
 * arrive through Write, which makes a store on demand; Flush then either closes a complete store
 * or marks the resource dead. One lock guards the store and texts, another the listeners and the
 * state of a handover, and notices are sent from a copy of the list. Registered listeners add to
 * the reference count, whose last drop decides between keeping the entry without its bytes and
 * destroying it. Scores compare a resource's own visits and usage with extremes shared by all
 * resources.
 */
#include "foundation/UResourceImp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/BucketStore.h"
#include "foundation/ResourceExpiration.h"
#include "foundation/ResourceServices.h"
#include "foundation/StringUtils.h"
#include "foundation/ZFileStore.h"
#include "zel/app/ZMessage.h"
#include "zel/kernel/OS.h"

std::atomic<int32> UResourceImp::sEarliestVisited{kExpiresNever};
std::atomic<int32> UResourceImp::sLatestVisited{0};
// Starts at 1 and only rises, so the division in RecalcCacheScore never has a zero divisor.
std::atomic<int32> UResourceImp::sGreatestUsageCount{1};

namespace {

// A growth step announced by a server is outside input: past this a large body grows in
// steps instead of being reserved whole before its bytes arrive.
constexpr int32 kMaxStoreStep = 8 * 1024 * 1024;

void Lower(std::atomic<int32>& value, int32 candidate)
{
    // A failed exchange reloads current, so the loop retries against the newest value and stops
    // once the candidate is no longer lower.
    int32 current = value.load();
    while (candidate < current && !value.compare_exchange_weak(current, candidate)) {}
}

void Raise(std::atomic<int32>& value, int32 candidate)
{
    int32 current = value.load();
    while (candidate > current && !value.compare_exchange_weak(current, candidate)) {}
}

}  // namespace

UResourceImp::UResourceImp(const char* url, Store* store, ZMessenger* listener, const char* destinationPath)
    : mStore(store)
{
    SetURL(url);
    // A URL with a query gets the moment of creation as its expiry instead of the default.
    mExpires = (url && strchr(url, '?')) ? int32(real_time_clock()) : GetDefaultExpiration();
    if (destinationPath && *destinationPath)
        mDestination = std::make_unique<ZEntry>(destinationPath, ZTraverse::No);
    // Takes a reference, so a resource made with a listener starts at a count of 1, otherwise at
    // 0.
    AddListener(listener);
}

UResourceImp::~UResourceImp()
{
    // The fragment points into this block and needs no free of its own.
    free(mURL);
    free(mContentType.load());
    for (char* type : mRetiredContentTypes)
        free(type);
    free(mCacheName);
    delete mStore;
}

const char* UResourceImp::Key(int& length) const
{
    const char* url = GetURL();
    length = int(strlen(url));
    return url;
}

bool UResourceImp::Lock()
{
    return mLock.Lock();
}

status_t UResourceImp::LockWithTimeout(bigtime_t timeout)
{
    return mLock.LockWithTimeout(timeout);
}

void UResourceImp::Unlock()
{
    mLock.Unlock();
}

int32 UResourceImp::CreateStore()
{
    ZAutolock lock(mLock);
    // The old store goes first, so a failed Open leaves the resource with none. SetStore takes
    // mLock again, which its holder may do.
    SetStore(nullptr);
    if (mDestination) {
        auto store = std::make_unique<ZFileStore>(*mDestination);
        if (store->Open(ReadAll::No) != 0)
            return -1;
        if (GetContentType())
            store->SetType(GetContentType());
        if (mURL)
            store->SetSourceURL(mURL);
        SetStore(store.release());
        return 0;
    }
    int32 length = mContentLength.load();
    // A length of 20,000,000 gives a step of 8,388,608, one of 300,000 is used as it is, and 0 or
    // less takes the store's default.
    SetStore(length > 0 ? new BucketStore(length < kMaxStoreStep ? length : kMaxStoreStep) : new BucketStore);
    return 0;
}

int32 UResourceImp::RefCount(long delta)
{
    // Handles each change that leaves the count positive without the cache lock: 2 with -1 becomes
    // 1 here, while 1 with -1 goes to ReleaseLastReference.
    int32 current = mRefCount.load();
    while (current + delta > 0) {
        if (mRefCount.compare_exchange_weak(current, int32(current + delta)))
            return int32(current + delta);
    }
    return ReleaseLastReference(delta);
}

// The count falls to 0 only here. With a disk cache that happens under the cache's lock, the
// lock under which the cache hands out new references, so a lookup never finds a resource
// that is being destroyed or losing its store.
int32 UResourceImp::ReleaseLastReference(long delta)
{
    ResourceCache* cache = GetResourceServices().cache;
    // Without the cache lock the count is still adjusted, but nothing is destroyed.
    if (cache && !cache->Lock())
        return mRefCount.fetch_add(int32(delta)) + int32(delta);
    // Counted afresh under the lock, since another thread may have taken a reference after
    // RefCount's loop; the resource then stays as it is.
    int32 count = mRefCount.fetch_add(int32(delta)) + int32(delta);
    if (count > 0) {
        if (cache)
            cache->Unlock();
        return count;
    }
    mRefCount = 0;
    if (!cache) {
        delete this;
        return 0;
    }
    // A live, indexed resource with a cache file gives up just its store. After Delete this object
    // may be gone, so the unlock goes through the local pointer.
    if (!IsDead() && GetCacheName() && cache->Contains(this))
        SetStore(nullptr);
    else
        cache->Delete(this);
    cache->Unlock();
    return 0;
}

void UResourceImp::AddListener(ZMessenger* listener)
{
    if (!listener)
        return;
    std::lock_guard<std::mutex> lock(mListenersLock);
    // A repeated target takes no second count, which matches the single drop in RemoveListener.
    if (std::find(mListeners.begin(), mListeners.end(), *listener) != mListeners.end())
        return;
    mListeners.push_back(*listener);
    RefCount(1);
}

void UResourceImp::RemoveListener(ZMessenger* listener)
{
    if (!listener)
        return;
    {
        std::lock_guard<std::mutex> lock(mListenersLock);
        auto found = std::find(mListeners.begin(), mListeners.end(), *listener);
        if (found == mListeners.end())
            return;
        mListeners.erase(found);
    }
    // Done after the listeners' lock is released, because this drop may destroy the resource and
    // that mutex with it.
    RefCount(-1);
}

void UResourceImp::InheritListeners(UResourceImp* other)
{
    if (!other || other == this)
        return;
    // The snapshot releases the other resource's lock before AddListener takes this one's, so the
    // two are never held together.
    for (ZMessenger listener : other->ListenerSnapshot())
        AddListener(&listener);
}

std::vector<ZMessenger> UResourceImp::ListenerSnapshot() const
{
    std::lock_guard<std::mutex> lock(mListenersLock);
    return mListeners;
}

// Sends to a copy of the list, without holding any lock, so that a listener may add or
// remove itself meanwhile.
void UResourceImp::NotifyListeners(uint32 code, WaitForReply wait)
{
    ZMessage message(code);
    message.AddPointer("ResourceImp", this);
    Send(message, wait);
}

bool UResourceImp::HandOverTo(UResourceImp* replacement)
{
    if (!replacement || replacement == this)
        return false;
    // The replacement is held by whoever switches, so taking counts on it never falls to 0
    // and never takes the cache lock under this one.
    std::lock_guard<std::mutex> lock(mListenersLock);
    // The listeners are copied, not moved: each stays in this list, with its count, until it
    // leaves.
    for (ZMessenger& listener : mListeners)
        replacement->AddListener(&listener);
    mReplacement = replacement;
    // If LetGo came first, the caller's count was dropped there and the replacement gets none.
    // Otherwise the replacement gains one for LetGo to drop later; the caller's count on this
    // resource is not dropped here or in LetGo.
    if (mCallerGone)
        return false;
    replacement->RefCount(1);
    return true;
}

void UResourceImp::LetGo(ZMessenger* listener)
{
    bool listened = false;
    UResourceImp* replacement = nullptr;
    {
        std::lock_guard<std::mutex> lock(mListenersLock);
        auto found = listener ? std::find(mListeners.begin(), mListeners.end(), *listener) : mListeners.end();
        listened = found != mListeners.end();
        if (listened)
            mListeners.erase(found);
        replacement = mReplacement.load();
        if (!replacement)
            mCallerGone = true;
    }
    if (replacement) {
        // The caller's own count keeps the replacement alive through this call and is dropped
        // next.
        replacement->RemoveListener(listener);
        replacement->RefCount(-1);
    }
    // Last, since it may destroy this resource: the listener's count, and the caller's when
    // it did not move.
    int32 drops = (listened ? 1 : 0) + (replacement ? 0 : 1);
    // Two drops for a registered listener without a switch, one if it is still listed here after a
    // switch, and none if it has already left.
    if (drops > 0)
        RefCount(-drops);
}

void UResourceImp::NotifyListenersOfSwitch(UResourceImp* replacement)
{
    ZMessage message(kResourceSwitched);
    message.AddPointer("OldImp", this);
    message.AddPointer("NewImp", replacement);
    Send(message, WaitForReply::No);
}

void UResourceImp::Send(const ZMessage& message, WaitForReply wait) const
{
    for (const ZMessenger& listener : ListenerSnapshot()) {
        // Waits for each listener's answer in turn, so a caller must not hold a lock that a
        // listener needs in order to reply.
        if (wait == WaitForReply::Yes) {
            ZMessage reply;
            listener.SendMessage(&message, &reply);
        } else {
            listener.SendMessage(&message, static_cast<ZHandler*>(nullptr), Z_INFINITE_TIMEOUT);
        }
    }
}

void UResourceImp::SetStore(Store* store)
{
    Store* old;
    {
        ZAutolock lock(mLock);
        old = mStore;
        mStore = store;
    }
    // Deleted outside the lock; setting the store already in place must not destroy it.
    if (old != store)
        delete old;
}

int32 UResourceImp::Write(const void* bytes, long n, Notify notify)
{
    int32 result;
    {
        ZAutolock lock(mLock);
        if (!mStore && CreateStore() != 0)
            return -1;
        result = mStore->Write(bytes, n);
    }
    if (result < 0)
        return result;
    if (ResourceCache* cache = GetResourceServices().cache)
        cache->AddToCacheSize(n);
    // An empty write succeeds without a notice. The lock is released by now, so a listener can
    // read the new bytes.
    if (notify == Notify::Yes && n >= 1)
        NotifyListeners(kResourceChanged);
    return result;
}

void* UResourceImp::GetData(long offset, long length)
{
    if (!Lock())
        return nullptr;
    void* data = mStore ? mStore->GetData(offset, length) : nullptr;
    if (!data)
        Unlock();
    return data;
}

void UResourceImp::ReleaseData(void* data, long length)
{
    // Call only after GetData returned non-null, from the same thread, since this gives back the
    // lock taken there.
    if (mStore)
        mStore->ReleaseData(data, length);
    Unlock();
}

int32 UResourceImp::GetLength()
{
    ZAutolock lock(mLock);
    return mStore ? mStore->GetLength() : 0;
}

StoreStatus UResourceImp::GetProgress(long* done, long* of)
{
    // Held across all three reads so that they describe the same store.
    ZAutolock lock(mLock);
    if (done)
        *done = GetLength();
    if (of)
        *of = GetContentLength();
    return GetStatus();
}

void UResourceImp::Flush(StoreStatus status)
{
    if (!Lock())
        return;
    if (mStore && status == kStoreComplete) {
        mStore->Flush(status);
        ResourceCache* cache = GetResourceServices().cache;
        // Runs after the store's Flush and before its Close, so the cache receives the resource
        // with its bytes written out and the store not yet closed.
        if (GetCacheOnDisk() && cache)
            cache->CacheOnDisk(this);
        mStore->Close();
    } else {
        if (mStore)
            mStore->Flush(status);
        // Being dead also makes the last RefCount drop delete the resource instead of keeping its
        // entry.
        MarkForDeath();
    }
    SetStatus(status);
    // Cleared so that a second Flush does not file the resource again.
    SetCacheOnDisk(false);
    Unlock();
    NotifyListeners(kResourceFlushed);
}

StoreStatus UResourceImp::GetStatus()
{
    if (IsDead())
        return kStoreFailed;
    StoreStatus own = StoreStatus(mStatus.load());
    if (own == kStoreAborted || own == kStoreFailed)
        return own;
    ZAutolock lock(mLock);
    return mStore ? mStore->GetStatus() : own;
}

void UResourceImp::SetURL(const char* url)
{
    ZAutolock lock(mLock);
    mURL = SetStr(mURL, url);
    mFragment = nullptr;
    // "page#a#b" becomes the URL "page#a" and the fragment "b"; "page#" gives an empty fragment,
    // not null. The fragment lies inside mURL, so the next SetURL invalidates it.
    if (char* hash = mURL ? strrchr(mURL, '#') : nullptr) {
        *hash = '\0';
        mFragment = hash + 1;
    }
}

void UResourceImp::SetContentType(const char* type)
{
    ZAutolock lock(mLock);
    char* old = mContentType.load(std::memory_order_relaxed);
    // An unchanged type keeps its pointer and adds nothing to the retired list.
    if (old && type && strcmp(old, type) == 0)
        return;
    // Pairs with the acquire in GetContentType: a reader without the lock sees the whole text.
    mContentType.store(type ? strdup(type) : nullptr, std::memory_order_release);
    if (old)
        mRetiredContentTypes.push_back(old);
}

void UResourceImp::SetCacheName(const char* name)
{
    ZAutolock lock(mLock);
    mCacheName = SetStr(mCacheName, name);
}

void UResourceImp::SetErrorMessage(const ZString& message)
{
    ZAutolock lock(mLock);
    mErrorMessage = message;
}

ZString UResourceImp::GetErrorMessage()
{
    ZAutolock lock(mLock);
    return mErrorMessage;
}

void UResourceImp::SetExpires(long t)
{
    if (t < 1)
        return;
    int32 defaultExpiry = GetDefaultExpiration();
    // With a default of 1000, a t of 600 gives 600 and a t of 2000 gives 1000.
    mExpires = (defaultExpiry != kExpiresThisSession && defaultExpiry > t) ? int32(t) : defaultExpiry;
}

void UResourceImp::SetLastVisited(long t)
{
    mLastVisited = int32(t);
    Lower(sEarliestVisited, int32(t));
    Raise(sLatestVisited, int32(t));
}

void UResourceImp::SetUsageCount(long n)
{
    mUsageCount = int32(n);
    Raise(sGreatestUsageCount, int32(n));
}

void UResourceImp::RecalcCacheScore()
{
    if (!IsUpToDate()) {
        // The cleaner deletes lowest scores first, so outdated resources rank low for removal.
        mCacheScore = 0;
        return;
    }
    int64 earliest = sEarliestVisited.load();
    int64 latest = sLatestVisited.load();
    int32 usage = GetUsageCount();
    // Visits from 100 to 199 and a last visit at 150 give 50/100 + 1 = 1.5. The extra 1 in the
    // divisor avoids zero when all visits share one time, and double keeps large times exact.
    float recency = float(double(GetLastVisited() - earliest) / double(latest - earliest + 1)) + 1;
    float score = recency * float(1 + double(usage) / double(sGreatestUsageCount.load()));
    // With recency 1.5 and usage 2 of at most 4, the score is 2.25; above 8191 bytes it is
    // multiplied by ln 4 and ln 3, giving about 3.43. Usage 0 makes the last factor ln 2, which
    // lowers the score. The cast makes a negative length count as large.
    if (uint32(GetContentLength()) > 8191)
        score = float(std::log(recency + 2.5)) * score * float(std::log(0.5 * usage + 2));
    mCacheScore = score;
}
