/*
 * Moves text between C strings and node attributes. Read asks for the attribute's size and type
 * first and fetches the value with the type it found, so callers are not told of an unexpected
 * type.
 */
#include "zel/storage/StringAttrs.h"

#include <cstring>
#include <vector>

#include "zel/storage/ZNode.h"

namespace StringAttrs {

status_t Read(const ZNode& node, const char* name, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return Z_BAD_VALUE;
    buffer[0] = '\0';
    attr_info info;
    status_t status = node.GetAttrInfo(name, &info);
    if (status != Z_OK)
        return status;
    if (info.size > off_t_z(size))
        return Z_BAD_DATA;
    std::vector<char> bytes(size_t(info.size) + 1, '\0');
    ssize_t got = node.ReadAttr(name, info.type, 0, bytes.data(), size_t(info.size));
    if (got < 0)
        return status_t(got);
    size_t length = strnlen(bytes.data(), size_t(got));
    // Without a NUL, a value can pass the size check above and still not fit: "hello" as 5 bytes
    // in a buffer of 5 has length 5, leaving no room for the NUL.
    if (length >= size)
        return Z_BAD_DATA;
    memcpy(buffer, bytes.data(), length);
    buffer[length] = '\0';
    return Z_OK;
}

status_t Write(ZNode& node, const char* name, type_code type, const char* text)
{
    if (!text) {
        status_t status = node.RemoveAttr(name);
        return status == Z_ENTRY_NOT_FOUND ? Z_OK : status;
    }
    size_t size = strlen(text) + 1;
    ssize_t written = node.WriteAttr(name, type, 0, text, size);
    if (written < 0)
        return status_t(written);
    return size_t(written) == size ? Z_OK : Z_PARTIAL_WRITE;
}

}  // namespace StringAttrs
