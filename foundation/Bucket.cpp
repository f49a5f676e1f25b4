/*
 * Collects bytes in one heap block that AddData extends through Grow and Trim cuts to size. Both
 * can move the block, so a pointer from GetData holds only until the next AddData, Trim or Reset.
 */
#include "foundation/Bucket.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/Debug.h"

CBucket::CBucket(long chunkSize)
{
    SetChunkSize(chunkSize);
}

CBucket::~CBucket()
{
    free(mData);
}

void CBucket::SetChunkSize(long chunkSize)
{
    if (chunkSize < 1)
        mChunkSize = kDefaultChunkSize;
    else if (chunkSize > INT32_MAX)
        mChunkSize = INT32_MAX;
    else
        mChunkSize = int32(chunkSize);
}

bool CBucket::Grow(int64 needed)
{
    // Rounds up to whole steps: going from 16384 to 40000 bytes with a step of 16384 takes (23616
    // + 16383) / 16384 = 2 steps, which makes 49152 bytes.
    int64 steps = (needed - mCapacity + mChunkSize - 1) / mChunkSize;
    int64 least = mCapacity + steps * mChunkSize;
    if (least > INT32_MAX) {
        pprintBig("CBucket: %lld bytes are too many\n", static_cast<long long>(least));
        return false;
    }
    int64 capacity = least;
    // On failure realloc leaves the old block alone, so mData is replaced only after the check.
    char* data = static_cast<char*>(realloc(mData, size_t(capacity)));
    if (!data) {
        pprintBig("CBucket: cannot grow to %lld bytes\n", static_cast<long long>(capacity));
        return false;
    }
    mData = data;
    mCapacity = int32(capacity);
    return true;
}

bool CBucket::AddData(const void* bytes, long n)
{
    if (n < 1 || !bytes)
        return true;
    if (n > INT32_MAX - mCount)
        return false;
    int64 needed = int64(mCount) + n;
    // Bytes taken from this very buffer must be found again after it moves.
    uintptr_t address = reinterpret_cast<uintptr_t>(bytes);
    uintptr_t start = reinterpret_cast<uintptr_t>(mData);
    bool own = mData && address >= start && address < start + uintptr_t(mCount);
    if (needed > mCapacity && !Grow(needed))
        return false;
    const void* source = own ? mData + (address - start) : bytes;
    memmove(mData + mCount, source, size_t(n));
    mCount = int32(needed);
    return true;
}

void CBucket::Reset()
{
    free(mData);
    mData = nullptr;
    mCapacity = 0;
    mCount = 0;
}

void CBucket::Trim()
{
    if (!mData || mCapacity == mCount)
        return;
    // realloc to size 0 has no portable result, so an empty buffer is freed through Reset.
    if (mCount == 0) {
        Reset();
        return;
    }
    char* data = static_cast<char*>(realloc(mData, size_t(mCount)));
    if (!data)
        return;
    mData = data;
    mCapacity = mCount;
}
