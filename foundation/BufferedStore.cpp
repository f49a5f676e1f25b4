/*
 * Serves bytes either from a copy in memory or from the source itself, and mSource tells which:
 * once it is null, the methods work on mBuffer and mPosition. Open makes that choice from the
 * recorded length, so it comes before reading. When passing through, GetData reads a separate
 * block for each request, and mMapped keeps it until ReleaseData or the destructor frees it.
 */
#include "foundation/BufferedStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zel/support/Errors.h"

namespace {

// Reads exactly `size` bytes, or reports why not.
int32 ReadWhole(Store& source, char* into, int32 size)
{
    int32 total = 0;
    while (total < size) {
        int32 result = source.Read(into + total, size - total);
        if (result < 0)
            return result;
        // Data that end before `size` bytes are an error, so a short copy is not taken for a whole
        // one.
        if (result == 0)
            return Z_PARTIAL_READ;
        total += result;
    }
    return total;
}

}  // namespace

BufferedStore::BufferedStore(Store* source) : mSource(source), mLength(source ? source->GetLength() : 0) {}

BufferedStore::~BufferedStore()
{
    for (void* block : mMapped)
        free(block);
    free(mBuffer);
}

int32 BufferedStore::Open(ReadAll readAll)
{
    if (!mSource)
        return 0;
    if (readAll == ReadAll::No || mLength > kMaxInMemory) {
        int32 result = mSource->Open(readAll);
        if (result >= 0)
            mSourceClosed = false;
        return result;
    }
    int32 result = mSource->Open(ReadAll::Yes);
    if (result == 0)
        result = ReadIntoMemory();
    // The source goes on success and failure alike, which switches the other methods to memory.
    mSource.reset();
    if (result < 0) {
        free(mBuffer);
        mBuffer = nullptr;
        mLength = 0;
        mFailed = true;
    }
    return result;
}

int32 BufferedStore::ReadIntoMemory()
{
    if (mLength == 0)
        return 0;
    mBuffer = static_cast<char*>(malloc(size_t(mLength)));
    if (!mBuffer)
        return Z_ERROR;
    if (mSource->Seek(0) < 0)
        return Z_IO_ERROR;
    // Gives the byte count, which Open passes on, so a successful Open can return more than 0.
    return ReadWhole(*mSource, mBuffer, mLength);
}

int32 BufferedStore::Close()
{
    if (!mSource)
        return 0;
    // The source object is kept, so ReadFromSource can open it again.
    mSourceClosed = true;
    return mSource->Close();
}

int32 BufferedStore::GetLength()
{
    return mLength;
}

int32 BufferedStore::GetPos()
{
    return mSource ? mSource->GetPos() : mPosition;
}

int32 BufferedStore::Seek(long pos)
{
    if (mSource)
        return mSource->Seek(pos);
    // Clamping keeps mLength - mPosition in Read from going negative: with 100 bytes, a seek to
    // 130 lands on 100 and the next Read gives 0.
    mPosition = int32(std::clamp<long>(pos, 0, mLength));
    return 0;
}

int32 BufferedStore::Read(void* buffer, long n)
{
    if (mSource)
        return mSource->Read(buffer, n);
    if (!buffer || n < 1 || !mBuffer)
        return 0;
    int32 count = int32(std::min<long>(n, mLength - mPosition));
    memcpy(buffer, mBuffer + mPosition, size_t(count));
    mPosition += count;
    return count;
}

int32 BufferedStore::Write(const void* bytes, long n)
{
    return mSource ? mSource->Write(bytes, n) : 0;
}

StoreStatus BufferedStore::GetStatus()
{
    return mFailed ? kStoreFailed : kStoreComplete;
}

void BufferedStore::Flush(StoreStatus) {}

void* BufferedStore::GetData(long offset, long size)
{
    if (mLength == 0 || offset < 0 || size < 1 || offset > mLength || size > mLength - offset)
        return nullptr;
    if (!mSource)
        return mBuffer ? mBuffer + offset : nullptr;
    return ReadFromSource(offset, size);
}

void* BufferedStore::ReadFromSource(long offset, long size)
{
    if (mSourceClosed) {
        if (mSource->Open(ReadAll::No) < 0)
            return nullptr;
        mSourceClosed = false;
    }
    char* block = static_cast<char*>(malloc(size_t(size)));
    if (!block)
        return nullptr;
    if (mSource->Seek(offset) < 0 || ReadWhole(*mSource, block, int32(size)) != size) {
        free(block);
        return nullptr;
    }
    mMapped.push_back(block);
    return block;
}

int32 BufferedStore::ReleaseData(void* data, long)
{
    // Pointers into mBuffer are not listed, so releasing them does nothing. A block is found only
    // by the start address that GetData gave.
    auto found = std::find(mMapped.begin(), mMapped.end(), data);
    if (found != mMapped.end()) {
        free(*found);
        mMapped.erase(found);
    }
    return 0;
}
