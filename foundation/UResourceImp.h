#pragma once
// The resource for one URL: its bytes (a store), what the server or the file system said
// of them, the disk cache's bookkeeping and the listeners told of arriving data, of the end
// of loading and of a replacement.
//
// References: whoever receives a resource from the resource layer holds one reference and
// drops it with RefCount(-1); each registered listener holds one more. The count starts at
// 0. The resource's lock guards its store and its texts; numbers and flags may be read
// without it.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/HashTable.h"
#include "foundation/Store.h"
#include "zel/app/ZMessenger.h"
#include "zel/storage/ZEntry.h"
#include "zel/support/ZLocker.h"
#include "zel/support/ZString.h"

// Notices to a resource's listeners; each carries the pointer "ResourceImp", except the
// switch, which carries "OldImp" and "NewImp".
enum ResourceNotifyCode : uint32 {
    kResourceChanged = 'Rchg',   // data arrived, or a complete resource was handed out
    kResourceFlushed = 'Rfls',   // loading ended, with any status
    // Replaced by another resource for the same URL, which has taken the listeners on; each
    // listener then leaves the old one (RemoveListener), which holds it until then.
    kResourceSwitched = 'Rswt',
};

enum class Notify { No, Yes };
enum class WaitForReply { No, Yes };

class UResourceImp : public HashEntry {
public:
    UResourceImp(const char* url, Store* store, ZMessenger* listener, const char* destinationPath);
    ~UResourceImp() override;
    UResourceImp(const UResourceImp&) = delete;
    UResourceImp& operator=(const UResourceImp&) = delete;

    // The URL without its fragment.
    const char* Key(int& length) const override;
    float CacheScore() const override { return GetCacheScore(); }

    virtual bool Lock();
    virtual status_t LockWithTimeout(bigtime_t timeout);
    virtual void Unlock();
    // Replaces any store by a new one: a file store on the destination (whose file the
    // caller has created), else a memory store sized by the content length. 0, or -1 when
    // no store could be made.
    virtual int32 CreateStore();

    // Adds delta and returns the new count. When it falls to 0 a complete resource filed in
    // the disk cache with a cache file drops only its bytes, and any other is destroyed (the
    // result is then 0).
    // That step takes the cache lock, so never drop a reference while holding the resource's
    // lock.
    int32 RefCount(long delta);
    int32 GetRefCount() const { return mRefCount.load(); }

    // A listener is told in its own looper; registering takes a reference, removing drops it.
    // The resource keeps a copy of the messenger, so listeners are told apart by target.
    void AddListener(ZMessenger* listener);
    void RemoveListener(ZMessenger* listener);
    void InheritListeners(UResourceImp* other);
    void NotifyListeners(uint32 code, WaitForReply wait = WaitForReply::No);
    void NotifyListenersOfSwitch(UResourceImp* replacement);
    // A switch to a replacement (the cached copy) carries the listeners over and moves the
    // caller's reference with them, unless that caller has let go already (LetGo); the
    // answer tells whether the reference moved. Both take the listeners' lock, so a caller
    // lets go either of this resource before the switch or of the replacement after it,
    // whether or not it has handled 'Rswt' yet.
    bool HandOverTo(UResourceImp* replacement);
    // The caller that listens drops its listener and its reference, wherever a switch has
    // put them.
    void LetGo(ZMessenger* listener);
    // The resource this one was handed over to, or null.
    UResourceImp* Replacement() const { return mReplacement.load(); }

    void SetStore(Store* store);
    // Hold the lock while using the store.
    Store* GetStore() const { return mStore; }
    // Appends through the store (made when there is none) and returns its result; the
    // writer holds the lock and notifies after releasing it.
    int32 Write(const void* bytes, long n, Notify notify);
    // The bytes, returned with the lock held until ReleaseData; null (and not locked) when
    // they cannot be mapped.
    void* GetData(long offset, long length);
    void ReleaseData(void* data, long length);
    int32 GetLength();
    // Bytes held and announced, and the status.
    StoreStatus GetProgress(long* done, long* of);
    // Ends loading: complete bytes go to the disk cache when asked for; any other status
    // makes the resource dead. Then 'Rfls' goes to the listeners.
    void Flush(StoreStatus status);

    // 11 when dead; the resource's own status when it is 10 or 11 or there is no store;
    // otherwise the store's.
    StoreStatus GetStatus();
    void SetStatus(StoreStatus status) { mStatus = status; }
    void MarkForDeath() { mDead = true; }
    bool IsDead() const { return mDead.load(); }
    void SetUpToDate(bool upToDate) { mUpToDate = upToDate; }
    bool IsUpToDate() const { return mUpToDate.load(); }
    void SetCacheOnDisk(bool cacheOnDisk) { mCacheOnDisk = cacheOnDisk; }
    bool GetCacheOnDisk() const { return mCacheOnDisk.load(); }

    // A copy of the URL, cut at its last '#' into URL and fragment. The texts returned by
    // the getters stay valid while their setter is not called: hold the lock across a use
    // where another thread may set them.
    void SetURL(const char* url);
    const char* GetURL() const { return mURL ? mURL : ""; }
    const char* GetFragment() const { return mFragment; }
    void SetContentType(const char* type);
    // The text stays valid as long as the resource: a replaced type is kept until the
    // resource goes, since readers on other threads may still hold it.
    const char* GetContentType() const { return mContentType.load(std::memory_order_acquire); }
    void SetCacheName(const char* name);
    const char* GetCacheName() const { return mCacheName; }
    void SetErrorMessage(const ZString& message);
    // The network result code of the transfer that loaded it (0 until one fails).
    void SetNetResult(int32 result) { mNetResult = result; }
    int32 GetNetResult() const { return mNetResult.load(); }
    // A redirect took the transfer from https to http, which the user may want to be warned of.
    void SetLeftSecureSite() { mLeftSecureSite = true; }
    bool LeftSecureSite() const { return mLeftSecureSite.load(); }
    ZString GetErrorMessage();
    void SetContentLength(long length) { mContentLength = int32(length); }
    int32 GetContentLength() const { return mContentLength.load(); }
    void SetDate(long date) { mDate = int32(date); }
    int32 GetDate() const { return mDate.load(); }
    void SetLastModified(long date) { mLastModified = int32(date); }
    int32 GetLastModified() const { return mLastModified.load(); }
    // The destination file of a download, or null.
    ZEntry* GetEntry() const { return mDestination.get(); }

    // Ignored below 1; otherwise the earlier of t and the default expiry, and "this
    // session" always wins.
    void SetExpires(long t);
    int32 GetExpires() const { return mExpires.load(); }
    void SetLastVisited(long t);
    int32 GetLastVisited() const { return mLastVisited.load(); }
    void SetUsageCount(long n);
    void IncrementUsageCount() { mUsageCount++; }
    int32 GetUsageCount() const { return mUsageCount.load(); }
    // Recent and frequent use scores higher; large resources more so.
    void RecalcCacheScore();
    float GetCacheScore() const { return mCacheScore.load(); }

    // The range of visit times and the highest usage count ever set, shared by all
    // resources for their scores.
    static std::atomic<int32> sEarliestVisited;
    static std::atomic<int32> sLatestVisited;
    static std::atomic<int32> sGreatestUsageCount;

private:
    int32 ReleaseLastReference(long delta);
    std::vector<ZMessenger> ListenerSnapshot() const;
    void Send(const ZMessage& message, WaitForReply wait) const;

    std::atomic<int32> mRefCount{0};
    ZLocker mLock;
    Store* mStore = nullptr;
    char* mURL = nullptr;
    const char* mFragment = nullptr;
    std::atomic<char*> mContentType{nullptr};
    std::vector<char*> mRetiredContentTypes;  // guarded by mLock
    std::atomic<int32> mContentLength{0};
    char* mCacheName = nullptr;
    std::atomic<int32> mDate{0};
    std::atomic<int32> mLastModified{0};
    std::atomic<int32> mExpires{0};
    std::atomic<int32> mLastVisited{0};
    std::atomic<int32> mUsageCount{0};
    std::atomic<float> mCacheScore{0};
    ZString mErrorMessage;
    mutable std::mutex mListenersLock;
    std::vector<ZMessenger> mListeners;
    // Both guarded by mListenersLock while they change.
    std::atomic<UResourceImp*> mReplacement{nullptr};
    bool mCallerGone = false;
    std::unique_ptr<ZEntry> mDestination;
    std::atomic<int32> mStatus{kStoreOpening};
    std::atomic<int32> mNetResult{0};
    std::atomic<bool> mLeftSecureSite{false};
    std::atomic<bool> mUpToDate{false};
    std::atomic<bool> mCacheOnDisk{false};
    std::atomic<bool> mDead{false};
};
