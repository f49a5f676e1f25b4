/*
 * Fills a staged file and gives it the destination's name only at Commit, after the bytes and, for
 * a copy, the MIME type are in it. An error while opening or writing returns before Commit is
 * reached.
 */
#include "foundation/DestinationFile.h"

#include <vector>

#include "zel/storage/StorageDefs.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZNodeInfo.h"
#include "zel/storage/ZStagedFile.h"

namespace {

constexpr size_t kCopyStep = 65536;

// Read answers 0 at the end and a negative error code on failure. A file of 150000 bytes takes
// steps of 65536, 65536 and 18928.
status_t CopyBytes(ZFile& from, ZStagedFile& to)
{
    std::vector<char> buffer(kCopyStep);
    for (;;) {
        ssize_t count = from.Read(buffer.data(), buffer.size());
        if (count < 0)
            return status_t(count);
        if (count == 0)
            return Z_OK;
        status_t status = to.WriteAll(buffer.data(), size_t(count));
        if (status != Z_OK)
            return status;
    }
}

void CopyType(ZFile& from, ZFile& to)
{
    char type[Z_MIME_TYPE_LENGTH];
    // A source without a readable type is still copied, just with no type set.
    if (ZNodeInfo(&from).GetType(type) == Z_OK)
        ZNodeInfo(&to).SetType(type);
}

}  // namespace

status_t CopyFile(const ZEntry& source, const char* destinationPath)
{
    ZFile from(&source, Z_READ_ONLY);
    if (from.InitCheck() != Z_OK)
        return from.InitCheck();
    ZStagedFile staged;
    status_t status = staged.SetTo(destinationPath);
    if (status == Z_OK)
        status = CopyBytes(from, staged);
    if (status != Z_OK)
        return status;
    CopyType(from, *staged.File());
    return staged.Commit(ZClobber::Yes);
}

status_t SaveBytes(const void* bytes, size_t size, const char* destinationPath)
{
    ZStagedFile staged;
    status_t status = staged.SetTo(destinationPath);
    if (status == Z_OK)
        status = staged.WriteAll(bytes, size);
    if (status != Z_OK)
        return status;
    return staged.Commit(ZClobber::Yes);
}
