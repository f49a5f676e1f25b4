/*
 * Turns outside text into a single entry name, and checks relative paths component by component
 * without touching the disk.
 */
#include "foundation/FolderFileNames.h"

#include <cstring>

namespace {

bool IsControlByte(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7f;
}

bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

}  // namespace

ZString CleanRecordName(const char* text)
{
    ZString name;
    for (const char* next = text ? text : ""; *next; next++) {
        if (*next == '/')
            name += '_';
        else if (!IsControlByte(static_cast<unsigned char>(*next)))
            name += *next;
    }
    if (name.Length() > kMaxRecordNameLength) {
        // name[cut] is the first byte to go; while it continues a UTF-8 sequence the cut moves
        // back to the lead byte. A three-byte character at 230 to 232 moves the cut from 232 to
        // 230.
        int32 cut = kMaxRecordNameLength;
        while (cut > 0 && IsContinuationByte(name[cut]))
            cut--;
        name.Truncate(cut);
    }
    // Tested after the control bytes are gone, since dropping one can leave just "..".
    if (name == "." || name == "..")
        name.Truncate(0);
    return name;
}

bool IsInsideFolder(const char* path)
{
    if (!path || *path == '\0' || *path == '/')
        return false;
    for (const char* start = path;;) {
        const char* end = strchr(start, '/');
        size_t length = end ? size_t(end - start) : strlen(start);
        if (length == 0 || (length == 1 && start[0] == '.') || (length == 2 && strncmp(start, "..", 2) == 0))
            return false;
        if (!end)
            return true;
        start = end + 1;
    }
}
