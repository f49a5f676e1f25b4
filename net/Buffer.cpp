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

int32 Buffer::ReadLine(char* line, int32 max)
{
    if (max < 1)
        return 1;
    uint32 pending = Pending();
    uint32 copied = 0;
    uint32 limit = uint32(max - 1);
    uint32 position = mRead;
    while (copied < pending && copied < limit) {
        uint8 byte = At(position + copied);
        if (byte == '\r' || byte == '\n') {
            uint32 used = copied + 1;
            // A CR that ends what has arrived may be the first half of a CR LF split between
            // packets: the line waits for the next byte.
            if (byte == '\r' && used == pending)
                return 1;
            line[copied] = '\0';
            // CR LF and LF CR are one line end; the partner is taken only once it has arrived.
            if (used < pending) {
                uint8 next = At(position + used);
                if ((next == '\r' || next == '\n') && next != byte)
                    used++;
            }
            mRead += used;
            return 0;
        }
        line[copied++] = char(byte);
    }
    if (copied == limit) {
        line[copied] = '\0';
        mRead += copied;
        return 0;
    }
    return 1;
}

uint8* Buffer::GetReadBuffer(uint32* length)
{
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
