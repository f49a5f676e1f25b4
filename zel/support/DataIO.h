#pragma once
// Byte streams. Read and Write answer the number of bytes moved (0 at the end of the data)
// or a negative status code; positions are byte offsets from the start of the stream.

#include <sys/types.h>

#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

class ZDataIO {
public:
    ZDataIO() = default;
    ZDataIO(const ZDataIO&) = delete;
    ZDataIO& operator=(const ZDataIO&) = delete;
    virtual ~ZDataIO();

    virtual ssize_t Read(void* buffer, size_t size) = 0;
    virtual ssize_t Write(const void* buffer, size_t size) = 0;
};

// A stream with a position that can be read and written anywhere. Read and Write work at
// the position and move it past the bytes they moved.
class ZPositionIO : public ZDataIO {
public:
    ssize_t Read(void* buffer, size_t size) override;
    ssize_t Write(const void* buffer, size_t size) override;

    virtual ssize_t ReadAt(off_t_z position, void* buffer, size_t size) = 0;
    virtual ssize_t WriteAt(off_t_z position, const void* buffer, size_t size) = 0;
    // whence is SEEK_SET, SEEK_CUR or SEEK_END. Answers the new position, or Z_BAD_VALUE
    // (the position unchanged) for a bad whence or a position before the start.
    virtual off_t_z Seek(off_t_z position, int32 whence) = 0;
    virtual off_t_z Position() const = 0;
    virtual status_t SetSize(off_t_z size) = 0;
    virtual status_t GetSize(off_t_z* size) const = 0;
};

// A stream over a buffer the caller owns. It can hold at most the buffer's length; the
// const constructor makes it read-only.
class ZMemoryIO : public ZPositionIO {
public:
    ZMemoryIO(void* buffer, size_t length);
    ZMemoryIO(const void* buffer, size_t length);

    ssize_t ReadAt(off_t_z position, void* buffer, size_t size) override;
    // A write that does not fit is cut at the buffer's end; Z_BUFFER_OVERFLOW when nothing
    // fits, Z_NOT_ALLOWED when read-only.
    ssize_t WriteAt(off_t_z position, const void* buffer, size_t size) override;
    off_t_z Seek(off_t_z position, int32 whence) override;
    off_t_z Position() const override { return mPosition; }
    // Sizes up to the buffer's length; the bytes a larger size uncovers read as zero.
    status_t SetSize(off_t_z size) override;
    status_t GetSize(off_t_z* size) const override;

private:
    char* mBuffer;
    size_t mCapacity;
    size_t mLength;
    off_t_z mPosition = 0;
    bool mReadOnly;
};

// A stream in a growing buffer of its own. Writing past the end grows the buffer; a gap
// between the old end and the written bytes reads as zero. It holds at most kMaxSize bytes;
// a write or size beyond that gives Z_NO_MEMORY.
class ZMallocIO : public ZPositionIO {
public:
    static constexpr size_t kMaxSize = size_t(1) << 31;

    ZMallocIO() = default;
    ~ZMallocIO() override;

    ssize_t ReadAt(off_t_z position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t_z position, const void* buffer, size_t size) override;
    off_t_z Seek(off_t_z position, int32 whence) override;
    off_t_z Position() const override { return mPosition; }
    status_t SetSize(off_t_z size) override;
    status_t GetSize(off_t_z* size) const override;

    // The buffer is allocated in multiples of the block size (256 bytes at first).
    void SetBlockSize(size_t blockSize);
    // The bytes written so far, valid until the next change; null while nothing was written.
    const void* Buffer() const { return mBuffer; }
    size_t BufferLength() const { return mLength; }

private:
    status_t Grow(size_t length);

    char* mBuffer = nullptr;
    size_t mLength = 0;
    size_t mAllocated = 0;
    size_t mBlockSize = 256;
    off_t_z mPosition = 0;
};
