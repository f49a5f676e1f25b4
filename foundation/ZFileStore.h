#pragma once
// A store in a platform file. The file must exist already: the store never creates it.
// It is never mapped; readers of files receive a BufferedStore instead.

#include <memory>

#include "foundation/Store.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZFile.h"

class ZFileStore : public Store {
public:
    // Copies the entry and opens its file at once.
    explicit ZFileStore(const ZEntry& entry);
    ~ZFileStore() override;

    // Opens the file for reading and writing, or for reading only where writing is refused
    // (a local file the user may read but not change); 0 or the error of the open.
    int32 Open(ReadAll readAll) override;
    // Remembers the file's length, then closes it.
    int32 Close() override;
    // The file's size while it is open, else its length at the last Close.
    int32 GetLength() override;
    int32 GetPos() override;
    int32 Seek(long pos) override;
    int32 Read(void* buffer, long n) override;
    // Writes all n bytes or reports the failure: n, or a negative status.
    int32 Write(const void* bytes, long n) override;
    StoreStatus GetStatus() override;
    // Records the status; the file is neither closed nor synchronised.
    void Flush(StoreStatus status) override;
    // Closes the file and removes it from the disk.
    int32 Delete() override;
    void GetURL(ZString& url) override;

    // The file's MIME type, through the platform's node information; `buffer` holds
    // Z_MIME_TYPE_LENGTH bytes.
    status_t SetType(const char* mimeType);
    status_t GetType(char* buffer);
    // Names the file's source in its "META:url" attribute.
    status_t SetSourceURL(const char* url);
    ZEntry GetEntry() const { return mEntry; }

private:
    StoreStatus mStatus = kStoreOpening;
    ZEntry mEntry;
    std::unique_ptr<ZFile> mFile;
    int32 mClosedLength = 0;
};
