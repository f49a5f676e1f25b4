#pragma once
// The application's resources, compiled into the binary at build time from the files in
// resources/data/ (CompileResources.cmake): each file is one resource of type 'data' named
// by its file name, with ids from 1 in the order of the names.

#include <cstddef>

#include "zel/support/SupportDefs.h"

struct CompiledResource {
    type_code type;
    int32 id;
    const char* name;
    const uint8* data;
    size_t size;
};

extern const CompiledResource kCompiledResources[];
extern const size_t kCompiledResourceCount;
