/*
 * Hands out contiguous runs of a power-of-two ring, where masking a counter gives its offset;
 * ReadBuffer and WriteBuffer then commit the bytes used.
 */
#include "net/Buffer.h"

#include <algorithm>

namespace {

uint32 RoundUpToPowerOfTwo(uint32 size)
{
    uint32 rounded = 1;
    while (rounded < size && rounded < 0x80000000u)
        rounded <<= 1;
    return rounded;
}

}  // namespace

Buffer::Buffer(uint32 size)
    : mSize(RoundUpToPowerOfTwo(size)), mMask(mSize - 1)
{
    mData = std::make_unique<uint8[]>(mSize);
}

Buffer::~Buffer() = default;

uint8* Buffer::GetReadBuffer(uint32* length)
{
    // With 16 bytes, mRead 14 and mWritten 20, the first run is 2 bytes at offset 14; the other 4
    // follow at offset 0.
    uint32 offset = mRead & mMask;
    *length = std::min(Pending(), mSize - offset);
    return mData.get() + offset;
}

void Buffer::ReadBuffer(uint32 length)
{
    mRead += std::min(length, Pending());
}

uint8* Buffer::GetWriteBuffer(uint32* length)
{
    uint32 offset = mWritten & mMask;
    *length = std::min(mSize - Pending(), mSize - offset);
    return mData.get() + offset;
}

void Buffer::WriteBuffer(uint32 length)
{
    mWritten += std::min(length, mSize - Pending());
}
