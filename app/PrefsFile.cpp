#include "app/PrefsFile.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "zel/storage/ZEntry.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZPath.h"
#include "zel/storage/ZStagedFile.h"

namespace {

constexpr size_t kRectSize = 4 * sizeof(uint32);

uint32 ReadLittleEndian32(const uint8* bytes)
{
    return uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16 | uint32(bytes[3]) << 24;
}

void AppendLittleEndian32(uint32 value, std::vector<uint8>* bytes)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes->push_back(uint8(value >> shift));
}

float FloatFromBits(uint32 bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32 BitsFromFloat(float value)
{
    uint32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Whether an attribute of this type and size can hold a setting, judged before it is read.
bool SizeFitsType(type_code type, off_t_z size)
{
    switch (type) {
    case Z_BOOL_TYPE:
        return size == 1;
    case Z_INT32_TYPE:
        return size == 4;
    case Z_RECT_TYPE:
        return size == off_t_z(kRectSize);
    case Z_STRING_TYPE:
        return size >= 1 && size <= off_t_z(kMaxPrefStringSize);
    default:
        return false;
    }
}

status_t DecodeRect(const std::vector<uint8>& bytes, ZRect* rect)
{
    float sides[4];
    for (size_t i = 0; i < 4; ++i) {
        sides[i] = FloatFromBits(ReadLittleEndian32(bytes.data() + 4 * i));
        if (!std::isfinite(sides[i]))
            return Z_BAD_DATA;
    }
    *rect = ZRect(sides[0], sides[1], sides[2], sides[3]);
    return Z_OK;
}

// Replaces the field `name` with the attribute's value; the size is already known to fit.
status_t TakeValue(const char* name, type_code type, const std::vector<uint8>& bytes, ZMessage* fields)
{
    switch (type) {
    case Z_BOOL_TYPE:
        return fields->ReplaceBool(name, bytes[0] != 0);
    case Z_INT32_TYPE:
        return fields->ReplaceInt32(name, int32(ReadLittleEndian32(bytes.data())));
    case Z_STRING_TYPE:
        if (bytes.back() != 0)
            return Z_BAD_DATA;
        return fields->ReplaceString(name, reinterpret_cast<const char*>(bytes.data()));
    case Z_RECT_TYPE: {
        ZRect rect;
        const status_t status = DecodeRect(bytes, &rect);
        return status == Z_OK ? fields->ReplaceRect(name, rect) : status;
    }
    default:
        return Z_BAD_TYPE;
    }
}

// Reads a whole attribute; a value that changed size since its information was read fails.
status_t ReadWholeAttr(const ZNode& node, const char* name, const attr_info& info, std::vector<uint8>* bytes)
{
    bytes->resize(size_t(info.size));
    const ssize_t read = node.ReadAttr(name, info.type, 0, bytes->data(), bytes->size());
    if (read < 0)
        return status_t(read);
    return size_t(read) == bytes->size() ? Z_OK : Z_BAD_DATA;
}

bool IsFieldOfType(const ZMessage& fields, const char* name, type_code type)
{
    type_code fieldType;
    return fields.GetInfo(name, &fieldType) == Z_OK && fieldType == type;
}

status_t EncodeField(const ZMessage& fields, const char* name, type_code type, std::vector<uint8>* bytes)
{
    bytes->clear();
    status_t status = Z_BAD_TYPE;
    switch (type) {
    case Z_BOOL_TYPE: {
        bool value;
        if ((status = fields.FindBool(name, &value)) == Z_OK)
            bytes->push_back(value ? 1 : 0);
        break;
    }
    case Z_INT32_TYPE: {
        int32 value;
        if ((status = fields.FindInt32(name, &value)) == Z_OK)
            AppendLittleEndian32(uint32(value), bytes);
        break;
    }
    case Z_STRING_TYPE: {
        const char* value;
        if ((status = fields.FindString(name, &value)) == Z_OK)
            bytes->assign(value, value + std::strlen(value) + 1);
        break;
    }
    case Z_RECT_TYPE: {
        ZRect value;
        if ((status = fields.FindRect(name, &value)) == Z_OK) {
            for (float side : {value.left, value.top, value.right, value.bottom})
                AppendLittleEndian32(BitsFromFloat(side), bytes);
        }
        break;
    }
    default:
        break;
    }
    return status;
}

status_t WriteWholeAttr(ZNode* node, const char* name, type_code type, const std::vector<uint8>& bytes)
{
    const ssize_t written = node->WriteAttr(name, type, 0, bytes.data(), bytes.size());
    if (written < 0)
        return status_t(written);
    return size_t(written) == bytes.size() ? Z_OK : Z_PARTIAL_WRITE;
}

// Carries the attributes of the existing file that are not settings over to the new one,
// byte for byte, so that what other versions or other programs keep there survives. One
// that can no longer be read has nothing left to keep and is passed over; any other failure
// stops the write.
status_t CopyForeignAttrs(const char* path, const ZMessage& fields, ZNode* target)
{
    ZFile existing(path, Z_READ_ONLY);
    status_t status = existing.InitCheck();
    if (status != Z_OK)
        return status == Z_ENTRY_NOT_FOUND ? Z_OK : status;
    char name[Z_ATTR_NAME_LENGTH];
    while ((status = existing.GetNextAttrName(name)) == Z_OK) {
        type_code fieldType;
        attr_info info;
        if (fields.GetInfo(name, &fieldType) == Z_OK || existing.GetAttrInfo(name, &info) != Z_OK)
            continue;
        if ((status = existing.CopyAttrTo(name, target)) != Z_OK)
            return status;
    }
    return status == Z_ENTRY_NOT_FOUND ? Z_OK : status;
}

status_t WriteFields(const ZMessage& fields, ZNode* target)
{
    std::vector<uint8> bytes;
    const int32 count = fields.CountNames(Z_ANY_TYPE);
    for (int32 index = 0; index < count; ++index) {
        const char* name;
        type_code type;
        status_t status = fields.GetInfo(Z_ANY_TYPE, index, &name, &type);
        if (status == Z_OK)
            status = EncodeField(fields, name, type, &bytes);
        if (status == Z_OK)
            status = WriteWholeAttr(target, name, type, bytes);
        if (status != Z_OK)
            return status;
    }
    return Z_OK;
}

// The file a write replaces: the one a symbolic link at `path` points to, so that the link
// stays in place.
status_t ResolveDestination(const char* path, ZPath* destination)
{
    ZEntry entry(path, ZTraverse::Yes);
    const status_t status = entry.InitCheck();
    return status == Z_OK ? entry.GetPath(destination) : status;
}

}  // namespace

status_t ReadPrefsFile(const char* path, ZMessage* fields)
{
    ZFile file(path, Z_READ_ONLY);
    if (file.InitCheck() != Z_OK)
        return file.InitCheck();
    char name[Z_ATTR_NAME_LENGTH];
    std::vector<uint8> bytes;
    while (file.GetNextAttrName(name) == Z_OK) {
        attr_info info;
        if (file.GetAttrInfo(name, &info) != Z_OK)
            break;
        if (!IsFieldOfType(*fields, name, info.type) || !SizeFitsType(info.type, info.size))
            continue;
        if (ReadWholeAttr(file, name, info, &bytes) == Z_OK)
            TakeValue(name, info.type, bytes, fields);
    }
    return Z_OK;
}

status_t WritePrefsFile(const char* path, const ZMessage& fields)
{
    ZPath destination;
    status_t status = ResolveDestination(path, &destination);
    ZStagedFile staged;
    if (status == Z_OK)
        status = staged.SetTo(destination.Path());
    // Where attributes are kept apart from the file, one record rewrite for the whole set,
    // not one per setting; the staged file is out of sight until it is committed anyway.
    if (status == Z_OK)
        status = staged.File()->HoldAttrChanges();
    if (status == Z_OK)
        status = CopyForeignAttrs(destination.Path(), fields, staged.File());
    if (status == Z_OK)
        status = WriteFields(fields, staged.File());
    if (status == Z_OK)
        status = staged.File()->CommitAttrChanges();
    if (status == Z_OK)
        status = staged.Commit(ZClobber::Yes);
    return status;
}
