/*
 * Puts the store interface on a CBucket: writes append, and readers get pointers straight into its
 * block, which Flush can also move when it trims.
 */
#include "foundation/BucketStore.h"

#include "zel/support/Errors.h"

BucketStore::BucketStore(long chunkSize) : mBucket(chunkSize) {}

int32 BucketStore::GetLength()
{
    return mBucket.GetCount();
}

int32 BucketStore::Write(const void* bytes, long n)
{
    return mBucket.AddData(bytes, n) ? 0 : Z_NO_MEMORY;
}

StoreStatus BucketStore::GetStatus()
{
    return mStatus;
}

void BucketStore::Flush(StoreStatus status)
{
    mBucket.Trim();
    mStatus = status;
}

void* BucketStore::GetData(long offset, long length)
{
    long count = mBucket.GetCount();
    // Testing offset first keeps count - offset from going negative.
    if (!mBucket.GetData() || offset < 0 || length < 0 || offset > count || length > count - offset)
        return nullptr;
    return mBucket.GetData() + offset;
}
