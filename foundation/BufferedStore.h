#pragma once
// A read-only store over another store. Opened with ReadAll::Yes, a small source is read
// into memory whole and let go at once, so that many small cached files can be in use
// without as many open files; a larger one is passed through.

#include <memory>
#include <vector>

#include "foundation/Store.h"

class BufferedStore : public Store {
public:
    // Sources up to this many bytes are held in memory.
    static constexpr int32 kMaxInMemory = 32767;

    // Takes ownership of the source and records its length.
    explicit BufferedStore(Store* source);
    ~BufferedStore() override;

    // In memory: the bytes read, or a negative status when they could not all be read (the
    // store then holds nothing and reports itself failed). Passing through: the source's.
    int32 Open(ReadAll readAll) override;
    int32 Close() override;
    int32 GetLength() override;
    int32 GetPos() override;
    int32 Seek(long pos) override;
    // In memory: copies from the position and advances it.
    int32 Read(void* buffer, long n) override;
    // Passed to the source; a store in memory is not written.
    int32 Write(const void* bytes, long n) override;
    // Complete, unless the bytes could not be read into memory.
    StoreStatus GetStatus() override;
    void Flush(StoreStatus status) override;
    // In memory the bytes in place; passing through, a block read from the source that
    // ReleaseData frees. Null for a range outside the store or bytes that cannot be read
    // whole.
    void* GetData(long offset, long size) override;
    int32 ReleaseData(void* data, long length) override;

    // The wrapped store, or null once the data are in memory.
    Store* GetFile() const { return mSource.get(); }

private:
    int32 ReadIntoMemory();
    void* ReadFromSource(long offset, long size);

    std::unique_ptr<Store> mSource;
    char* mBuffer = nullptr;
    int32 mPosition = 0;
    std::vector<void*> mMapped;
    int32 mLength;
    bool mFailed = false;
    // The source was closed (a cached copy is closed once complete): it is opened again
    // before it is read.
    bool mSourceClosed = false;
};
