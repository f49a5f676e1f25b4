#pragma once
// A byte store holds the bytes of one resource while they arrive and while readers map
// them. Its lock is also the lock of the resource that owns it: the store's own operations
// take no lock, so callers hold it around GetData ... ReleaseData and around writes that
// may move memory.

#include "zel/support/SupportDefs.h"
#include "zel/support/ZLocker.h"
#include "zel/support/ZString.h"

// How far the loading of a resource has come. Only kStoreComplete means the bytes are whole;
// code that asks whether a resource is unfinished treats every value from 9 up alike.
enum StoreStatus : int32 {
    kStoreNoStatus = 0,
    kStoreOpening = 1,
    kStoreLookingUpHost = 2,
    kStoreConnecting = 3,
    kStoreRequestSent = 4,
    kStoreDownloading = 5,
    kStoreComplete = 6,
    kStoreLoadingText = 7,
    kStoreLoadingImages = 8,
    kStoreAborted = 10,
    kStoreFailed = 11,
};

// Whether Open may pull the whole of a small store into memory.
enum class ReadAll { No, Yes };

class Store {
public:
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    virtual ~Store();

    // Results are byte counts or 0 on success, and negative status codes on failure.
    virtual int32 Open(ReadAll readAll);
    virtual int32 Close();
    virtual int32 GetLength();
    virtual int32 GetPos();
    virtual int32 Seek(long pos);
    virtual int32 Read(void* buffer, long n);
    virtual int32 Write(const void* bytes, long n);
    virtual StoreStatus GetStatus();
    // Ends writing and records the final status.
    virtual void Flush(StoreStatus status);
    // The bytes from `offset` for `length` bytes, to be given back with ReleaseData; null
    // when they cannot be mapped.
    virtual void* GetData(long offset, long length);
    virtual int32 ReleaseData(void* data, long length);
    // Destroys what backs the store.
    virtual int32 Delete();
    // A URL naming what backs the store; empty for memory.
    virtual void GetURL(ZString& url);

    // The nesting lock: its holder may take it again, and each take needs its release.
    bool Lock() { return mLocker.Lock(); }
    status_t LockWithTimeout(bigtime_t microseconds) { return mLocker.LockWithTimeout(microseconds); }
    void Unlock() { mLocker.Unlock(); }
    ZLocker& Locker() { return mLocker; }

private:
    ZLocker mLocker;
};
