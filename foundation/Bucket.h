#pragma once
// A growable byte buffer. It grows by the whole steps the new bytes need, so it never holds
// more than one step beyond its bytes.

#include "zel/support/SupportDefs.h"

class CBucket {
public:
    static constexpr int32 kDefaultChunkSize = 16384;

    CBucket() = default;
    explicit CBucket(long chunkSize);
    CBucket(const CBucket&) = delete;
    CBucket& operator=(const CBucket&) = delete;
    virtual ~CBucket();

    // Appends n bytes. Nothing to append (n < 1 or no bytes) succeeds; a buffer that cannot
    // grow enough, in memory or within 32-bit sizes, leaves everything as it was.
    bool AddData(const void* bytes, long n);

    char* GetData() { return mData; }
    const char* GetData() const { return mData; }
    int32 GetCount() const { return mCount; }
    int32 GetCapacity() const { return mCapacity; }
    // Steps below 1 fall back to the default step.
    void SetChunkSize(long chunkSize);

    void Reset();
    // Shrinks the buffer to exactly the bytes held.
    void Trim();

private:
    bool Grow(int64 needed);

    char* mData = nullptr;
    int32 mCapacity = 0;
    int32 mCount = 0;
    int32 mChunkSize = kDefaultChunkSize;
};
