// Any bytes as the attribute record of a file in a watched folder (kept in the sidecar
// store, as on a file system without user extended attributes): the attributes read for
// the file's notice must survive the notice's trip between threads, whatever the record
// holds, so that one bad attribute never costs the item the others.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/FolderWatcher.h"
#include "fuzz/FuzzFiles.h"
#include "zel/app/ZMessage.h"
#include "zel/storage/NodeAttributes.h"
#include "zel/storage/ZFile.h"
#include "zel/support/TypeConstants.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseSidecarStoreQuietly();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzHome() + "/record";
    ZFile file(path.c_str(), Z_READ_WRITE | Z_CREATE_FILE);
    if (file.InitCheck() != Z_OK)
        abort();
    PlantSidecarRecord(path, data, size);

    ZMessage attributes;
    if (FolderWatcher::ReadFileAttributes(path.c_str(), attributes) != Z_OK)
        abort();
    ZMessage notice('FWfa');
    if (notice.AddMessage(kFolderNoticeAttrData, attributes) != Z_OK)
        abort();
    std::vector<char> flat(size_t(notice.FlattenedSize()));
    ZMessage arrived, carried;
    if (notice.Flatten(flat.data(), ssize_t(flat.size())) != Z_OK ||
        arrived.Unflatten(flat.data(), ssize_t(flat.size())) != Z_OK ||
        arrived.FindMessage(kFolderNoticeAttrData, &carried) != Z_OK ||
        carried.CountNames(Z_ANY_TYPE) != attributes.CountNames(Z_ANY_TYPE))
        abort();
    return 0;
}
