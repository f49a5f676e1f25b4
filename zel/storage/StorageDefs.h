#pragma once
// Limits, open modes and small types shared by the storage kit.

#include <fcntl.h>
#include <sys/types.h>

#include "zel/support/SupportDefs.h"

// Buffer sizes, terminating NUL included.
constexpr int32 Z_FILE_NAME_LENGTH = 256;
constexpr int32 Z_PATH_NAME_LENGTH = 4096;
constexpr int32 Z_ATTR_NAME_LENGTH = 256;
constexpr int32 Z_MIME_TYPE_LENGTH = 256;

// Open modes of ZFile: one access mode, optionally combined with the creation flags.
enum : uint32 {
    Z_READ_ONLY = 0x0000,
    Z_WRITE_ONLY = 0x0001,
    Z_READ_WRITE = 0x0002,
    Z_ACCESS_MODE_MASK = 0x0003,
    Z_CREATE_FILE = 0x0100,     // create the file when it does not exist
    Z_ERASE_FILE = 0x0200,      // cut an existing file to length 0
    Z_FAIL_IF_EXISTS = 0x0400,  // with Z_CREATE_FILE: fail when the file exists already
    Z_OPEN_AT_END = 0x0800,     // every write appends
};

// Whether a rename or move may replace an existing entry of the target name.
enum class ZClobber { No, Yes };

// Whether an entry that is a symbolic link stands for itself or for what it points to.
enum class ZTraverse { No, Yes };

// What GetAttrInfo reports of one attribute.
struct attr_info {
    type_code type = 0;
    off_t_z size = 0;
};
