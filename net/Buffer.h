#pragma once
// The ring buffer between a connection and a transfer: the connection commits received bytes
// into its free space, the transfer reads runs of bytes out of it (lines through
// LineReader). Counters only grow (they wrap together), so written - read is always the
// number of pending bytes.

#include <memory>

#include "zel/support/SupportDefs.h"

class Buffer {
public:
    // The size is rounded up to a power of two, at least 1.
    explicit Buffer(uint32 size);
    virtual ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // The oldest pending bytes, as many as stand together before the storage wraps.
    virtual uint8* GetReadBuffer(uint32* length);
    virtual void ReadBuffer(uint32 length);
    // The first free byte and the free room that stands together from it.
    virtual uint8* GetWriteBuffer(uint32* length);
    virtual void WriteBuffer(uint32 length);

    void Reset() { mWritten = mRead = 0; }
    uint32 Pending() const { return mWritten - mRead; }
    // Bytes committed since the last Reset (modulo 2^32).
    uint32 Written() const { return mWritten; }
    uint32 Size() const { return mSize; }

private:
    uint8 At(uint32 position) const { return mData[position & mMask]; }

    std::unique_ptr<uint8[]> mData;
    uint32 mSize;
    uint32 mMask;
    uint32 mWritten = 0;
    uint32 mRead = 0;
};
