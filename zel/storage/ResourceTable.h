#pragma once
// Tables of resources compiled into the binary at build time (CompileResources.cmake): each
// file of a folder is one resource of type 'data' named by its file name, with ids from 1 in
// the order of the names. The application's table comes from resources/data/.

#include <cstddef>

#include "zel/support/SupportDefs.h"

struct CompiledResource {
    type_code type;
    int32 id;
    const char* name;
    const uint8* data;
    size_t size;
};

struct ResourceTable {
    const CompiledResource* entries;
    size_t count;
};

extern const ResourceTable kApplicationResources;
