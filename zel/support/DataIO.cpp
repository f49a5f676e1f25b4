/*
 * Implements positioned streams over a caller's fixed buffer and over a growing heap buffer. The
 * sequential Read and Write are built once on ReadAt, WriteAt, Seek and Position, which the two
 * memory streams supply. Both streams share SeekTarget and ReadFrom, so they agree on bounds and
 * errors. The position is independent of the length: it may lie past the end, where reads give 0
 * and a write first fills the gap with zeros.
 */
#include "zel/support/DataIO.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(size_t) >= sizeof(off_t_z), "every stream position must fit a size_t");

namespace {

// The position a seek leads to, or Z_BAD_VALUE.
off_t_z SeekTarget(off_t_z offset, int32 whence, off_t_z current, off_t_z end)
{
    off_t_z base;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = current; break;
        case SEEK_END: base = end; break;
        default: return Z_BAD_VALUE;
    }
    // The overflow check comes first, since a wrapped sum could look like a valid position. There
    // is no upper limit: seeking past the end is allowed.
    off_t_z target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return Z_BAD_VALUE;
    return target;
}

// A read of up to size bytes at position from `length` bytes of data.
ssize_t ReadFrom(const char* data, size_t length, off_t_z position, void* buffer, size_t size)
{
    if (position < 0 || (!buffer && size > 0))
        return Z_BAD_VALUE;
    // Testing this before the subtraction below keeps it from wrapping, and an empty stream
    // returns here before its possibly null data is used.
    if (uint64(position) >= length)
        return 0;
    size_t count = std::min({size, length - size_t(position), size_t(SSIZE_MAX)});
    memcpy(buffer, data + position, count);
    return ssize_t(count);
}

// Sizes here are at most ZMallocIO::kMaxSize, so the sum cannot overflow.
size_t RoundUp(size_t size, size_t block)
{
    return (size + block - 1) / block * block;
}

}  // namespace

ZDataIO::~ZDataIO() = default;

// The position moves by the count really transferred, so a short read continues at the right byte
// and an error leaves it where it was.
ssize_t ZPositionIO::Read(void* buffer, size_t size)
{
    ssize_t count = ReadAt(Position(), buffer, size);
    if (count > 0)
        Seek(count, SEEK_CUR);
    return count;
}

ssize_t ZPositionIO::Write(const void* buffer, size_t size)
{
    ssize_t count = WriteAt(Position(), buffer, size);
    if (count > 0)
        Seek(count, SEEK_CUR);
    return count;
}

// A null buffer gets capacity 0 whatever length says, so later calls never touch it. mLength is
// initialised from mCapacity and relies on being declared after it.
ZMemoryIO::ZMemoryIO(void* buffer, size_t length)
    : mBuffer(static_cast<char*>(buffer)),
      mCapacity(buffer ? length : 0),
      mLength(mCapacity),
      mReadOnly(false)
{
}

// The const is cast away only to share one member with the writable case; mReadOnly makes WriteAt
// and SetSize refuse before they touch the buffer.
ZMemoryIO::ZMemoryIO(const void* buffer, size_t length)
    : mBuffer(static_cast<char*>(const_cast<void*>(buffer))),
      mCapacity(buffer ? length : 0),
      mLength(mCapacity),
      mReadOnly(true)
{
}

ssize_t ZMemoryIO::ReadAt(off_t_z position, void* buffer, size_t size)
{
    return ReadFrom(mBuffer, mLength, position, buffer, size);
}

ssize_t ZMemoryIO::WriteAt(off_t_z position, const void* buffer, size_t size)
{
    if (mReadOnly)
        return Z_NOT_ALLOWED;
    if (position < 0 || (!buffer && size > 0))
        return Z_BAD_VALUE;
    if (size == 0)
        return 0;
    if (uint64(position) >= mCapacity)
        return Z_BUFFER_OVERFLOW;
    size_t start = size_t(position);
    // With capacity 10 and length 4, writing 5 bytes at 7 stores 3, zeroes bytes 4 to 6 and makes
    // the length 10.
    size_t count = std::min({size, mCapacity - start, size_t(SSIZE_MAX)});
    if (start > mLength)
        memset(mBuffer + mLength, 0, start - mLength);
    memcpy(mBuffer + start, buffer, count);
    mLength = std::max(mLength, start + count);
    return ssize_t(count);
}

off_t_z ZMemoryIO::Seek(off_t_z position, int32 whence)
{
    off_t_z target = SeekTarget(position, whence, mPosition, off_t_z(mLength));
    if (target >= 0)
        mPosition = target;
    return target;
}

// The position stays as it is, even when it ends up past the new end.
status_t ZMemoryIO::SetSize(off_t_z size)
{
    if (mReadOnly)
        return Z_NOT_ALLOWED;
    if (size < 0)
        return Z_BAD_VALUE;
    if (uint64(size) > mCapacity)
        return Z_BUFFER_OVERFLOW;
    if (size_t(size) > mLength)
        memset(mBuffer + mLength, 0, size_t(size) - mLength);
    mLength = size_t(size);
    return Z_OK;
}

status_t ZMemoryIO::GetSize(off_t_z* size) const
{
    if (!size)
        return Z_BAD_VALUE;
    *size = off_t_z(mLength);
    return Z_OK;
}

ZMallocIO::~ZMallocIO()
{
    free(mBuffer);
}

ssize_t ZMallocIO::ReadAt(off_t_z position, void* buffer, size_t size)
{
    return ReadFrom(mBuffer, mLength, position, buffer, size);
}

ssize_t ZMallocIO::WriteAt(off_t_z position, const void* buffer, size_t size)
{
    if (position < 0 || (!buffer && size > 0))
        return Z_BAD_VALUE;
    if (size == 0)
        return 0;
    // Comparing with kMaxSize - size instead of adding keeps the sum from overflowing; the first
    // test keeps that subtraction from wrapping.
    if (size > kMaxSize || uint64(position) > kMaxSize - size)
        return Z_NO_MEMORY;
    size_t end = size_t(position) + size;
    // Grow also sets mLength and zeroes any gap, so the copy below always lands inside the data.
    if (end > mLength) {
        status_t status = Grow(end);
        if (status != Z_OK)
            return status;
    }
    memcpy(mBuffer + position, buffer, size);
    return ssize_t(size);
}

off_t_z ZMallocIO::Seek(off_t_z position, int32 whence)
{
    off_t_z target = SeekTarget(position, whence, mPosition, off_t_z(mLength));
    if (target >= 0)
        mPosition = target;
    return target;
}

status_t ZMallocIO::SetSize(off_t_z size)
{
    if (size < 0)
        return Z_BAD_VALUE;
    if (size_t(size) > mLength)
        return Grow(size_t(size));
    // Shrinking keeps the allocation. The old bytes beyond the new end do not come back, because
    // Grow zeroes from mLength on.
    mLength = size_t(size);
    return Z_OK;
}

status_t ZMallocIO::GetSize(off_t_z* size) const
{
    if (!size)
        return Z_BAD_VALUE;
    *size = off_t_z(mLength);
    return Z_OK;
}

void ZMallocIO::SetBlockSize(size_t blockSize)
{
    // At least 1, because RoundUp divides by it. Only later allocations are affected.
    mBlockSize = std::clamp<size_t>(blockSize, 1, kMaxSize);
}

// Makes the data `length` bytes long (longer than now), the new bytes zero. The allocation
// at least doubles so that many small writes cost linear time; when that much memory is
// not to be had, just enough is tried.
status_t ZMallocIO::Grow(size_t length)
{
    if (length > kMaxSize)
        return Z_NO_MEMORY;
    if (length > mAllocated) {
        size_t exact = RoundUp(length, mBlockSize);
        // With 512 bytes allocated and 600 needed in blocks of 256, exact is 768 but 1024 is asked
        // for. The doubled size is capped at kMaxSize.
        size_t allocated = std::max(exact, std::min(RoundUp(mAllocated * 2, mBlockSize), kMaxSize));
        char* buffer = static_cast<char*>(realloc(mBuffer, allocated));
        if (!buffer && allocated != exact) {
            allocated = exact;
            buffer = static_cast<char*>(realloc(mBuffer, allocated));
        }
        // A failed realloc leaves the old block valid, and the members are still unchanged, so the
        // stream keeps its data.
        if (!buffer)
            return Z_NO_MEMORY;
        mBuffer = buffer;
        mAllocated = allocated;
    }
    memset(mBuffer + mLength, 0, length - mLength);
    mLength = length;
    return Z_OK;
}
