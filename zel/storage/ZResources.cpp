/*
 * Looks up resources in a table compiled into the program. SetTo only decides whether the file is
 * the running image; the entries come from the process-wide sTable, which UseTable can swap under
 * existing objects. The lookups share the two Find overloads, which scan the table in order and
 * give a pointer into it, or null if SetTo has not succeeded.
 */
#include "zel/storage/ZResources.h"

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "zel/storage/ResourceTable.h"
#include "zel/storage/RunningImage.h"

namespace {

// Not null at any time, so Find may dereference it unchecked. The swap is atomic, but a replaced
// table must stay alive while a scan or a returned pointer still uses it.
std::atomic<const ResourceTable*> sTable{&kApplicationResources};

}  // namespace

const ResourceTable* ZResources::UseTable(const ResourceTable* table)
{
    return sTable.exchange(table ? table : &kApplicationResources);
}

ZResources::ZResources(const ZFile* file)
{
    SetTo(file);
}

status_t ZResources::SetTo(const ZFile* file)
{
    // The file is not kept, so it need not outlive this object.
    mStatus = is_running_image(file) ? Z_OK : Z_BAD_VALUE;
    return mStatus;
}

const CompiledResource* ZResources::Find(type_code type, const char* name) const
{
    if (mStatus != Z_OK || !name)
        return nullptr;
    // Loaded once, so a swap during the scan cannot mix two tables.
    const ResourceTable* table = sTable.load();
    for (size_t i = 0; i < table->count; i++) {
        const CompiledResource& resource = table->entries[i];
        // The first match wins among duplicates. Every entry needs a non-null name for strcmp.
        if (resource.type == type && strcmp(resource.name, name) == 0)
            return &resource;
    }
    return nullptr;
}

const CompiledResource* ZResources::Find(type_code type, int32 id) const
{
    if (mStatus != Z_OK)
        return nullptr;
    const ResourceTable* table = sTable.load();
    for (size_t i = 0; i < table->count; i++) {
        const CompiledResource& resource = table->entries[i];
        if (resource.type == type && resource.id == id)
            return &resource;
    }
    return nullptr;
}

bool ZResources::HasResource(type_code type, const char* name) const
{
    return Find(type, name) != nullptr;
}

bool ZResources::HasResource(type_code type, int32 id) const
{
    return Find(type, id) != nullptr;
}

bool ZResources::GetResourceInfo(type_code type, const char* name, int32* idFound, size_t* lengthFound) const
{
    const CompiledResource* resource = Find(type, name);
    if (!resource)
        return false;
    // Results are written only when the resource is found; LoadResource, by contrast, sets the
    // size to 0 on a miss.
    if (idFound)
        *idFound = resource->id;
    if (lengthFound)
        *lengthFound = resource->size;
    return true;
}

bool ZResources::GetResourceInfo(type_code type, int32 id, const char** nameFound, size_t* lengthFound) const
{
    const CompiledResource* resource = Find(type, id);
    if (!resource)
        return false;
    if (nameFound)
        *nameFound = resource->name;
    if (lengthFound)
        *lengthFound = resource->size;
    return true;
}

const void* ZResources::LoadResource(type_code type, const char* name, size_t* size) const
{
    const CompiledResource* resource = Find(type, name);
    if (size)
        *size = resource ? resource->size : 0;
    return resource ? resource->data : nullptr;
}

const void* ZResources::LoadResource(type_code type, int32 id, size_t* size) const
{
    const CompiledResource* resource = Find(type, id);
    if (size)
        *size = resource ? resource->size : 0;
    return resource ? resource->data : nullptr;
}

ssize_t ZResources::ReadResource(type_code type, int32 id, void* data, off_t_z offset, size_t length) const
{
    // Find would answer null here too, but the caller would then get Z_NAME_NOT_FOUND instead of
    // the real status.
    if (mStatus != Z_OK)
        return mStatus;
    if (offset < 0 || (!data && length > 0))
        return Z_BAD_VALUE;
    const CompiledResource* resource = Find(type, id);
    if (!resource)
        return Z_NAME_NOT_FOUND;
    if (uint64(offset) >= resource->size)
        return 0;
    // The test above keeps the subtraction above zero. With 10 bytes, offset 8 and length 4, 2 are
    // copied.
    size_t count = std::min(length, resource->size - size_t(offset));
    memcpy(data, resource->data + offset, count);
    return ssize_t(count);
}
