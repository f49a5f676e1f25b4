/*
 * Carries out the Store calls on one platform file, with 64-bit sizes and positions narrowed to
 * int32. The constructor drops the result of Open, so a failed open shows only as a null mFile.
 * While mFile is null, reads, writes and seeks return 0, and the MIME type calls return Z_NO_INIT.
 * Open may be called again after Close, since the entry is kept.
 */
#include "foundation/ZFileStore.h"

#include <climits>
#include <cstring>

#include "foundation/URLEscape.h"
#include "zel/storage/ZNodeInfo.h"
#include "zel/support/TypeConstants.h"

namespace {

// Caps the top only: 3,000,000,000 becomes 2,147,483,647.
int32 ClampToInt32(int64 value)
{
    return value > INT32_MAX ? INT32_MAX : int32(value);
}

// Zero and negative counts become 0; cast directly, -1 would turn into a huge size_t. The cap
// keeps the byte count within the int32 results.
size_t ByteCount(long n)
{
    return n < 1 ? 0 : size_t(n > INT32_MAX ? INT32_MAX : n);
}

}  // namespace

ZFileStore::ZFileStore(const ZEntry& entry) : mEntry(entry)
{
    Open(ReadAll::No);
}

ZFileStore::~ZFileStore() = default;

int32 ZFileStore::Open(ReadAll)
{
    if (mFile)
        return 0;
    auto file = std::make_unique<ZFile>(&mEntry, Z_READ_WRITE);
    if (file->InitCheck() == Z_PERMISSION_DENIED || file->InitCheck() == Z_READ_ONLY_DEVICE)
        file->SetTo(&mEntry, Z_READ_ONLY);
    if (file->InitCheck() != Z_OK)
        return file->InitCheck();
    mFile = std::move(file);
    return 0;
}

int32 ZFileStore::Close()
{
    if (!mFile)
        return 0;
    // Must come before the reset, because GetLength can ask only an open file for its size.
    mClosedLength = GetLength();
    mFile.reset();
    return 0;
}

int32 ZFileStore::GetLength()
{
    off_t_z size = 0;
    if (mFile && mFile->GetSize(&size) == Z_OK)
        return ClampToInt32(size);
    return mClosedLength;
}

int32 ZFileStore::GetPos()
{
    if (!mFile)
        return 0;
    off_t_z position = mFile->Position();
    return position < 0 ? int32(position) : ClampToInt32(position);
}

int32 ZFileStore::Seek(long pos)
{
    if (!mFile)
        return 0;
    off_t_z position = mFile->Seek(pos, SEEK_SET);
    return position < 0 ? int32(position) : ClampToInt32(position);
}

int32 ZFileStore::Read(void* buffer, long n)
{
    if (!mFile)
        return 0;
    return int32(mFile->Read(buffer, ByteCount(n)));
}

int32 ZFileStore::Write(const void* bytes, long n)
{
    if (!mFile || !bytes)
        return 0;
    size_t total = ByteCount(n);
    size_t written = 0;
    // One call may take only part: of 10 bytes, 4 may go first, then the other 6 from offset 4.
    while (written < total) {
        ssize_t result = mFile->Write(static_cast<const char*>(bytes) + written, total - written);
        if (result < 0)
            return int32(result);
        // Without this exit, a file that takes nothing would keep the loop running forever.
        if (result == 0)
            return Z_PARTIAL_WRITE;
        written += size_t(result);
    }
    return int32(written);
}

StoreStatus ZFileStore::GetStatus()
{
    return mStatus;
}

void ZFileStore::Flush(StoreStatus status)
{
    mStatus = status;
}

int32 ZFileStore::Delete()
{
    mFile.reset();
    return mEntry.Remove();
}

void ZFileStore::GetURL(ZString& url)
{
    FileRefToURL(mEntry, url);
}

status_t ZFileStore::SetType(const char* mimeType)
{
    if (!mFile)
        return Z_NO_INIT;
    ZNodeInfo info(mFile.get());
    return info.SetType(mimeType);
}

status_t ZFileStore::GetType(char* buffer)
{
    if (!mFile)
        return Z_NO_INIT;
    ZNodeInfo info(mFile.get());
    return info.GetType(buffer);
}

status_t ZFileStore::SetSourceURL(const char* url)
{
    if (!url)
        return Z_BAD_VALUE;
    if (!mFile)
        return Z_NO_INIT;
    // The + 1 stores the terminating NUL too.
    ssize_t written = mFile->WriteAttr("META:url", Z_STRING_TYPE, 0, url, strlen(url) + 1);
    return written < 0 ? status_t(written) : Z_OK;
}
