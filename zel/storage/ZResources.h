#pragma once
// The resources of an application file. The running program's resources are compiled into
// it (ResourceTable.h); any other file has none, and SetTo answers Z_BAD_VALUE for it.
// Tests read a table of their own through UseTable.

#include <sys/types.h>

#include <cstddef>

#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

class ZFile;
struct CompiledResource;
struct ResourceTable;

class ZResources {
public:
    ZResources() = default;
    explicit ZResources(const ZFile* file);

    status_t SetTo(const ZFile* file);
    status_t InitCheck() const { return mStatus; }

    bool HasResource(type_code type, const char* name) const;
    bool HasResource(type_code type, int32 id) const;
    bool GetResourceInfo(type_code type, const char* name, int32* idFound, size_t* lengthFound) const;
    bool GetResourceInfo(type_code type, int32 id, const char** nameFound, size_t* lengthFound) const;
    // The resource's bytes, valid for the life of the program, or null (size 0) when there
    // is no such resource.
    const void* LoadResource(type_code type, const char* name, size_t* size) const;
    const void* LoadResource(type_code type, int32 id, size_t* size) const;
    // Copies up to `length` bytes from `offset`; answers the number copied or an error.
    ssize_t ReadResource(type_code type, int32 id, void* data, off_t_z offset, size_t length) const;

    // The running program's resources come from `table` from now on (null: the
    // application's own). Answers the table used before.
    static const ResourceTable* UseTable(const ResourceTable* table);

private:
    const CompiledResource* Find(type_code type, const char* name) const;
    const CompiledResource* Find(type_code type, int32 id) const;

    status_t mStatus = Z_NO_INIT;
};
