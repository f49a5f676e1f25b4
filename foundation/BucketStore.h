#pragma once
// A store in memory, on a buffer that grows in steps. Readers map its bytes in place.

#include "foundation/Bucket.h"
#include "foundation/Store.h"

class BucketStore : public Store {
public:
    BucketStore() = default;
    // Grows in steps of `chunkSize` bytes, so that a body of known length is one allocation.
    explicit BucketStore(long chunkSize);

    int32 GetLength() override;
    // Appends; 0 on success (also for nothing to append), Z_NO_MEMORY when the buffer
    // cannot grow.
    int32 Write(const void* bytes, long n) override;
    StoreStatus GetStatus() override;
    // Trims the buffer to the bytes held and records the status.
    void Flush(StoreStatus status) override;
    // The bytes in place, valid until the next Write; null for a range outside the bytes held.
    void* GetData(long offset, long length) override;

private:
    StoreStatus mStatus = kStoreOpening;
    CBucket mBucket;
};
