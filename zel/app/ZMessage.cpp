/*
 * Stores named, typed lists of values beside a command code, and turns them into flat bytes and
 * back. The typed Add, Find and Replace calls reduce to AddData, FindData and ReplaceData, which
 * check their arguments and leave storage to mFields; FindField is the lookup behind finding,
 * replacing and removing. Flat bytes from a buffer, a stream or a nested message are parsed by
 * MessageFormat::Read. Apart from this content, mDelivery records how the message arrived: who
 * waits for an answer, where replies go and whether it was dropped. Copying, moving and flattening
 * carry the content only.
 */
#include "zel/app/ZMessage.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "zel/app/MessageDelivery.h"
#include "zel/app/MessageFormat.h"
#include "zel/support/DataIO.h"

namespace {

constexpr size_t kRefHeader = 16;  // device and directory before the leaf name
constexpr size_t kStreamChunk = 64 * 1024;

// Shared body of the Get calls: a missing name, wrong type, bad index or wrong size all give the
// default. The type of the default also picks the overload of `find`, so a const char* default
// selects the FindString that returns a const char*.
template <typename T>
T FoundOr(const ZMessage& message, status_t (ZMessage::*find)(const char*, int32, T*) const, const char* name,
          int32 index, T defaultValue)
{
    T value = defaultValue;
    return (message.*find)(name, index, &value) == Z_OK ? value : defaultValue;
}

// Lays a ref out as device, directory and then the name with its terminator. A name "a" gives 16 +
// 2 = 18 bytes, and a ref without a name gives exactly 16, which is how FindRef tells that there
// is none.
std::vector<uint8> RefBytes(const entry_ref& ref)
{
    const size_t nameSize = ref.name ? strlen(ref.name) + 1 : 0;
    std::vector<uint8> bytes(kRefHeader + nameSize);
    memcpy(bytes.data(), &ref.device, sizeof(ref.device));
    memcpy(bytes.data() + sizeof(ref.device), &ref.directory, sizeof(ref.directory));
    if (nameSize != 0)
        memcpy(bytes.data() + kRefHeader, ref.name, nameSize);
    return bytes;
}

// Appends `size` bytes from the stream. The buffer grows with the bytes that arrive, so a
// hostile size in a header costs no more memory than the data behind it.
status_t ReadExactly(ZDataIO* stream, std::vector<uint8>& bytes, size_t size)
{
    while (size > 0) {
        // A size of 150000 is read as chunks of 65536, 65536 and 18928 bytes, and the buffer grows
        // only when the chunk before has been filled.
        const size_t chunk = std::min(size, kStreamChunk);
        const size_t start = bytes.size();
        bytes.resize(start + chunk);
        // A stream may return fewer bytes than asked for, so keep reading until the chunk is full.
        // A negative result is passed on as the error; zero means the data ended too early.
        for (size_t filled = 0; filled < chunk;) {
            const ssize_t read = stream->Read(bytes.data() + start + filled, chunk - filled);
            if (read < 0)
                return status_t(read);
            if (read == 0)
                return Z_BAD_DATA;
            filled += size_t(read);
        }
        size -= chunk;
    }
    return Z_OK;
}

// Collects one whole flattened message in `bytes`. The header is read first because it tells the
// total size, and a size of 0 is rejected as bad data.
status_t ReadFlattened(ZDataIO* stream, std::vector<uint8>& bytes)
{
    const status_t status = ReadExactly(stream, bytes, MessageFormat::kHeaderSize);
    if (status != Z_OK)
        return status;
    const uint32 size = MessageFormat::MessageSize(bytes.data());
    if (size == 0)
        return Z_BAD_DATA;
    // The total counts the header, which is already in the buffer, so only the rest is read. The
    // stream is left just behind this message, where another one may follow.
    return ReadExactly(stream, bytes, size - MessageFormat::kHeaderSize);
}

// The code as 'abcd' when its four bytes are printable, else in hex.
void PrintCode(uint32 code)
{
    // The highest byte comes first, so 0x61626364 prints as 'abcd', while 0x00000001 has
    // unprintable bytes and prints in hex.
    const char chars[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    for (char c : chars) {
        // Bytes from 0x80 up fail this test whether char is signed (they are negative) or unsigned
        // (they exceed 0x7e).
        if (c < 0x20 || c > 0x7e) {
            printf("0x%08" PRIx32, code);
            return;
        }
    }
    printf("'%.4s'", chars);
}

// Fallback for values that PrintValue can't show: the type, the size and at most the first 16
// bytes, with dots when more follow.
void PrintRaw(type_code type, const uint8* data, uint32 size)
{
    constexpr uint32 kShown = 16;
    PrintCode(type);
    printf(" %" PRIu32 " bytes", size);
    for (uint32 i = 0; i < size && i < kShown; i++)
        printf(" %02x", data[i]);
    printf(size > kShown ? " ...\n" : "\n");
}

}  // namespace

ZMessage::ZMessage() = default;

ZMessage::ZMessage(uint32 code) : what(code) {}

// The copy starts without delivery data, so it can't be replied to and its destruction answers
// nobody.
ZMessage::ZMessage(const ZMessage& other)
{
    CopyFrom(other);
}

ZMessage::ZMessage(ZMessage&& other) noexcept
{
    MoveFrom(other);
}

ZMessage::~ZMessage()
{
    // A sender blocked on this message would otherwise never hear from it once it is deleted. A
    // message without a waiter goes silently, even if it has a reply address.
    if (mDelivery && mDelivery->waiter && !mDelivery->replied)
        SendReply(Z_NO_REPLY);
}

ZMessage& ZMessage::operator=(const ZMessage& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

ZMessage& ZMessage::operator=(ZMessage&& other) noexcept
{
    if (this != &other)
        MoveFrom(other);
    return *this;
}

// mDelivery is left alone on purpose of keeping one replier: the target of an assignment keeps its
// own delivery data and does not gain that of `other`.
void ZMessage::CopyFrom(const ZMessage& other)
{
    what = other.what;
    mFields = other.mFields;
}

// Like CopyFrom, this leaves the delivery data of both messages where it is, so a moved-from
// message can still be replied to. It keeps its code but has no fields.
void ZMessage::MoveFrom(ZMessage& other)
{
    what = other.what;
    mFields = std::move(other.mFields);
    other.mFields.Clear();
}

// `index` counts only the fields of the wanted type. With fields a (int32), b (string) and c
// (int32), asking for int32 at index 1 finds c. The three outputs are optional and stay untouched
// on failure.
status_t ZMessage::GetInfo(type_code type, int32 index, const char** name, type_code* typeFound, int32* count) const
{
    int32 matched = 0;
    for (int32 i = 0; i < mFields.CountFields(); i++) {
        if (type != Z_ANY_TYPE && mFields.TypeAt(i) != type)
            continue;
        if (matched++ != index)
            continue;
        if (name)
            *name = mFields.NameAt(i);
        if (typeFound)
            *typeFound = mFields.TypeAt(i);
        if (count)
            *count = mFields.CountAt(i);
        return Z_OK;
    }
    // Z_BAD_TYPE means that no field has the wanted type; Z_BAD_INDEX means that there are too few
    // of them. An empty message asked for Z_ANY_TYPE gives Z_BAD_INDEX.
    return matched == 0 && type != Z_ANY_TYPE ? Z_BAD_TYPE : Z_BAD_INDEX;
}

status_t ZMessage::GetInfo(type_code type, int32 index, char** name, type_code* typeFound, int32* count) const
{
    return GetInfo(type, index, const_cast<const char**>(name), typeFound, count);
}

// Looks up item 0 of any type, so the answer describes the whole field: its type and how many
// items it holds.
status_t ZMessage::GetInfo(const char* name, type_code* typeFound, int32* count) const
{
    int32 field;
    const status_t status = FindField(name, Z_ANY_TYPE, 0, &field);
    if (status != Z_OK)
        return status;
    if (typeFound)
        *typeFound = mFields.TypeAt(field);
    if (count)
        *count = mFields.CountAt(field);
    return Z_OK;
}

int32 ZMessage::CountNames(type_code type) const
{
    int32 count = 0;
    for (int32 i = 0; i < mFields.CountFields(); i++) {
        if (type == Z_ANY_TYPE || mFields.TypeAt(i) == type)
            count++;
    }
    return count;
}

bool ZMessage::IsEmpty() const
{
    return mFields.IsEmpty();
}

void ZMessage::MakeEmpty()
{
    mFields.Clear();
}

status_t ZMessage::RemoveName(const char* name)
{
    int32 field;
    const status_t status = FindField(name, Z_ANY_TYPE, 0, &field);
    if (status == Z_OK)
        mFields.RemoveField(field);
    return status;
}

// Removes one item. The index is checked by FindField first, so RemoveItem is reached only with an
// item that exists.
status_t ZMessage::RemoveData(const char* name, int32 index)
{
    int32 field;
    const status_t status = FindField(name, Z_ANY_TYPE, index, &field);
    if (status == Z_OK)
        mFields.RemoveItem(field, index);
    return status;
}

// The old name is looked up first, so a missing field is reported even when `newName` is null.
// Renaming a field to its present name succeeds without a change, and a name held by another field
// is refused rather than merged.
status_t ZMessage::Rename(const char* oldName, const char* newName)
{
    int32 field;
    const status_t status = FindField(oldName, Z_ANY_TYPE, 0, &field);
    if (status != Z_OK)
        return status;
    if (!newName)
        return Z_BAD_VALUE;
    const int32 existing = mFields.IndexOf(newName);
    if (existing == field)
        return Z_OK;
    if (existing >= 0)
        return Z_NAME_IN_USE;
    return mFields.Rename(field, newName);
}

// The first value under a name creates the field and fixes its type; later ones are appended as
// further items. After AddInt32("n", 1), another AddInt32("n", 2) makes item 1, while
// AddString("n", "x") gives Z_BAD_TYPE.
status_t ZMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes, bool fixedSize)
{
    // Null data is accepted only together with a size of zero, which adds an empty item.
    if (!name || numBytes < 0 || (!data && numBytes > 0))
        return Z_BAD_VALUE;
    // Z_ANY_TYPE is the wildcard of the lookups, so a field stored under it could not be told from
    // a search for everything.
    if (type == Z_ANY_TYPE)
        return Z_BAD_TYPE;
    // Checked before the size is narrowed to uint32 below; the name length is checked for the same
    // reason.
    if (size_t(numBytes) > MessageFields::kMaxBytes)
        return Z_NO_MEMORY;
    const int32 field = mFields.IndexOf(name);
    if (field >= 0) {
        if (mFields.TypeAt(field) != type)
            return Z_BAD_TYPE;
        // `fixedSize` has no effect here: it is passed on only when the field is created.
        return mFields.Append(field, data, uint32(numBytes));
    }
    const size_t nameLength = strlen(name);
    if (nameLength > MessageFields::kMaxBytes)
        return Z_NO_MEMORY;
    return mFields.Create(name, uint32(nameLength), type, fixedSize, data, uint32(numBytes));
}

// Hands out a pointer to the stored bytes instead of a copy, so the caller must not free it or use
// it after the field has changed. `numBytes` may be null.
status_t ZMessage::FindData(const char* name, type_code type, int32 index, const void** data, ssize_t* numBytes) const
{
    if (!data)
        return Z_BAD_VALUE;
    int32 field;
    const status_t status = FindField(name, type, index, &field);
    if (status != Z_OK)
        return status;
    const MessageFields::Item item = mFields.ItemAt(field, index);
    *data = item.data;
    if (numBytes)
        *numBytes = ssize_t(item.size);
    return Z_OK;
}

// Overwrites an existing item and never adds one: a missing name, another type or an index past
// the end is an error. The new value may differ in size as far as Replace allows.
status_t ZMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data, ssize_t numBytes)
{
    if (numBytes < 0 || (!data && numBytes > 0))
        return Z_BAD_VALUE;
    if (size_t(numBytes) > MessageFields::kMaxBytes)
        return Z_NO_MEMORY;
    int32 field;
    const status_t status = FindField(name, type, index, &field);
    if (status != Z_OK)
        return status;
    return mFields.Replace(field, index, data, uint32(numBytes));
}

bool ZMessage::HasData(const char* name, type_code type, int32 index) const
{
    int32 field;
    return FindField(name, type, index, &field) == Z_OK;
}

// The checks run in a fixed order, so the error tells how far the lookup got: null name, unknown
// name, wrong type, then index. A field of two items accepts 0 and 1; -1 and 2 give Z_BAD_INDEX.
// `field` is written only on success.
status_t ZMessage::FindField(const char* name, type_code type, int32 index, int32* field) const
{
    if (!name)
        return Z_BAD_VALUE;
    const int32 found = mFields.IndexOf(name);
    if (found < 0)
        return Z_NAME_NOT_FOUND;
    if (type != Z_ANY_TYPE && mFields.TypeAt(found) != type)
        return Z_BAD_TYPE;
    if (index < 0 || index >= mFields.CountAt(found))
        return Z_BAD_INDEX;
    *field = found;
    return Z_OK;
}

status_t ZMessage::AddFixed(const char* name, type_code type, const void* value, size_t size)
{
    return AddData(name, type, value, ssize_t(size), true);
}

// Copies a value of known size out of the message. memcpy is used because the stored bytes need
// not be aligned for the value's type.
status_t ZMessage::FindFixed(const char* name, type_code type, int32 index, void* value, size_t size) const
{
    if (!value)
        return Z_BAD_VALUE;
    const void* data;
    ssize_t numBytes;
    const status_t status = FindData(name, type, index, &data, &numBytes);
    if (status != Z_OK)
        return status;
    // AddData takes any size under any type, so two bytes may be stored as Z_INT32_TYPE. Such an
    // item gives Z_BAD_DATA instead of being read past its end.
    if (size_t(numBytes) != size)
        return Z_BAD_DATA;
    memcpy(value, data, size);
    return Z_OK;
}

status_t ZMessage::ReplaceFixed(const char* name, type_code type, int32 index, const void* value, size_t size)
{
    return ReplaceData(name, type, index, value, ssize_t(size));
}

status_t ZMessage::AddBool(const char* name, bool value)
{
    // Stored as one byte of 0 or 1, so the format does not depend on the size of bool.
    const uint8 byte = value ? 1 : 0;
    return AddFixed(name, Z_BOOL_TYPE, &byte, sizeof(byte));
}

status_t ZMessage::AddInt8(const char* name, int8 value)
{
    return AddFixed(name, Z_INT8_TYPE, &value, sizeof(value));
}

status_t ZMessage::AddInt16(const char* name, int16 value)
{
    return AddFixed(name, Z_INT16_TYPE, &value, sizeof(value));
}

status_t ZMessage::AddInt32(const char* name, int32 value)
{
    return AddFixed(name, Z_INT32_TYPE, &value, sizeof(value));
}

status_t ZMessage::AddInt64(const char* name, int64 value)
{
    return AddFixed(name, Z_INT64_TYPE, &value, sizeof(value));
}

status_t ZMessage::AddFloat(const char* name, float value)
{
    return AddFixed(name, Z_FLOAT_TYPE, &value, sizeof(value));
}

status_t ZMessage::AddDouble(const char* name, double value)
{
    return AddFixed(name, Z_DOUBLE_TYPE, &value, sizeof(value));
}

status_t ZMessage::AddPointer(const char* name, const void* value)
{
    // Widened to 64 bits, so the item has the same size whatever the pointer size. Only the
    // address is stored, and the message does not own what it points to.
    const uint64 address = reinterpret_cast<uintptr_t>(value);
    return AddFixed(name, Z_POINTER_TYPE, &address, sizeof(address));
}

status_t ZMessage::AddPoint(const char* name, const ZPoint& value)
{
    // The coordinates are copied into a plain array, so the stored form is two floats in this
    // order and not the memory layout of ZPoint. FindPoint and ReplacePoint rely on the same
    // order.
    const float coordinates[2] = {value.x, value.y};
    return AddFixed(name, Z_POINT_TYPE, coordinates, sizeof(coordinates));
}

status_t ZMessage::AddRect(const char* name, const ZRect& value)
{
    // FindRect reads the edges back in this order: left, top, right, bottom.
    const float edges[4] = {value.left, value.top, value.right, value.bottom};
    return AddFixed(name, Z_RECT_TYPE, edges, sizeof(edges));
}

status_t ZMessage::AddRef(const char* name, const entry_ref& value)
{
    const std::vector<uint8> bytes = RefBytes(value);
    // Not fixed in size, because names differ in length from one ref to the next.
    return AddData(name, Z_REF_TYPE, bytes.data(), ssize_t(bytes.size()), false);
}

status_t ZMessage::AddString(const char* name, const char* value)
{
    if (!value)
        return Z_BAD_VALUE;
    // The terminator is stored too, so "ok" takes 3 bytes and an empty string 1. FindString
    // depends on it to hand out the stored text directly.
    return AddData(name, Z_STRING_TYPE, value, ssize_t(strlen(value) + 1), false);
}

status_t ZMessage::AddString(const char* name, const ZString& value)
{
    return AddData(name, Z_STRING_TYPE, value.String(), value.Length() + 1, false);
}

status_t ZMessage::AddMessage(const char* name, const ZMessage& value)
{
    // The nested message is stored as flat bytes, a snapshot: later changes to `value` don't reach
    // it, and its delivery data is left out.
    const std::vector<uint8> bytes = value.FlattenedBytes();
    return AddData(name, Z_MESSAGE_TYPE, bytes.data(), ssize_t(bytes.size()), false);
}

status_t ZMessage::FindBool(const char* name, int32 index, bool* value) const
{
    uint8 byte;
    // FindFixed would see only the address of the local byte, so a null `value` has to be caught
    // here. The pointer, point and rect versions do likewise.
    const status_t status = value ? FindFixed(name, Z_BOOL_TYPE, index, &byte, sizeof(byte)) : Z_BAD_VALUE;
    // Any byte other than zero counts as true, since AddData can store bytes that AddBool would
    // not.
    if (status == Z_OK)
        *value = byte != 0;
    return status;
}

status_t ZMessage::FindInt8(const char* name, int32 index, int8* value) const
{
    // A null `value` is caught by FindFixed. sizeof does not evaluate its operand, so nothing is
    // dereferenced here.
    return FindFixed(name, Z_INT8_TYPE, index, value, sizeof(*value));
}

status_t ZMessage::FindInt16(const char* name, int32 index, int16* value) const
{
    return FindFixed(name, Z_INT16_TYPE, index, value, sizeof(*value));
}

status_t ZMessage::FindInt32(const char* name, int32 index, int32* value) const
{
    return FindFixed(name, Z_INT32_TYPE, index, value, sizeof(*value));
}

status_t ZMessage::FindInt64(const char* name, int32 index, int64* value) const
{
    return FindFixed(name, Z_INT64_TYPE, index, value, sizeof(*value));
}

status_t ZMessage::FindFloat(const char* name, int32 index, float* value) const
{
    return FindFixed(name, Z_FLOAT_TYPE, index, value, sizeof(*value));
}

status_t ZMessage::FindDouble(const char* name, int32 index, double* value) const
{
    return FindFixed(name, Z_DOUBLE_TYPE, index, value, sizeof(*value));
}

status_t ZMessage::FindPointer(const char* name, int32 index, void** value) const
{
    uint64 address;
    const status_t status = value ? FindFixed(name, Z_POINTER_TYPE, index, &address, sizeof(address)) : Z_BAD_VALUE;
    // Narrowed back through uintptr_t, the reverse of AddPointer.
    if (status == Z_OK)
        *value = reinterpret_cast<void*>(uintptr_t(address));
    return status;
}

status_t ZMessage::FindPoint(const char* name, int32 index, ZPoint* value) const
{
    float coordinates[2];
    const status_t status =
        value ? FindFixed(name, Z_POINT_TYPE, index, coordinates, sizeof(coordinates)) : Z_BAD_VALUE;
    if (status == Z_OK)
        value->Set(coordinates[0], coordinates[1]);
    return status;
}

status_t ZMessage::FindRect(const char* name, int32 index, ZRect* value) const
{
    float edges[4];
    const status_t status = value ? FindFixed(name, Z_RECT_TYPE, index, edges, sizeof(edges)) : Z_BAD_VALUE;
    if (status == Z_OK)
        value->Set(edges[0], edges[1], edges[2], edges[3]);
    return status;
}

// Rebuilds a ref from the layout made by RefBytes. `value` is changed only once everything has
// succeeded.
status_t ZMessage::FindRef(const char* name, int32 index, entry_ref* value) const
{
    if (!value)
        return Z_BAD_VALUE;
    const void* data;
    ssize_t size;
    const status_t status = FindData(name, Z_REF_TYPE, index, &data, &size);
    if (status != Z_OK)
        return status;
    const uint8* bytes = static_cast<const uint8*>(data);
    // 16 bytes is a ref without a name. Anything longer must end in a terminator, or set_name
    // would read past the item; fewer than 16 can't hold the device and directory.
    if (size_t(size) < kRefHeader || (size_t(size) > kRefHeader && bytes[size - 1] != '\0'))
        return Z_BAD_DATA;
    entry_ref ref;
    memcpy(&ref.device, bytes, sizeof(ref.device));
    memcpy(&ref.directory, bytes + sizeof(ref.device), sizeof(ref.directory));
    if (size_t(size) > kRefHeader && !ref.set_name(reinterpret_cast<const char*>(bytes + kRefHeader)))
        return Z_NO_MEMORY;
    *value = std::move(ref);
    return Z_OK;
}

// The text returned belongs to the message and is not a copy. Use the ZString version to keep it
// beyond the next change.
status_t ZMessage::FindString(const char* name, int32 index, const char** value) const
{
    if (!value)
        return Z_BAD_VALUE;
    const void* data;
    ssize_t size;
    const status_t status = FindData(name, Z_STRING_TYPE, index, &data, &size);
    if (status != Z_OK)
        return status;
    const char* text = static_cast<const char*>(data);
    // The item may have come from AddData or from flattened data, so the terminator can't be
    // assumed. The size is tested first, as text[size - 1] needs at least one byte.
    if (size == 0 || text[size - 1] != '\0')
        return Z_BAD_DATA;
    *value = text;
    return Z_OK;
}

status_t ZMessage::FindString(const char* name, int32 index, ZString* value) const
{
    const char* text;
    const status_t status = value ? FindString(name, index, &text) : Z_BAD_VALUE;
    if (status == Z_OK)
        value->SetTo(text);
    return status;
}

// Parses the nested bytes into a message of its own, so changing the result does not change this
// one. Use ReplaceMessage to store it back.
status_t ZMessage::FindMessage(const char* name, int32 index, ZMessage* value) const
{
    if (!value)
        return Z_BAD_VALUE;
    const void* data;
    ssize_t size;
    status_t status = FindData(name, Z_MESSAGE_TYPE, index, &data, &size);
    if (status != Z_OK)
        return status;
    uint32 code;
    MessageFields fields;
    // Read fills locals, so bad data leaves `value` as it was. On success only its code and fields
    // are replaced, not its delivery data.
    status = MessageFormat::Read(static_cast<const uint8*>(data), size_t(size), kMaxNesting, &code, &fields);
    if (status != Z_OK)
        return status;
    value->what = code;
    value->mFields = std::move(fields);
    return Z_OK;
}

bool ZMessage::GetBool(const char* name, int32 index, bool defaultValue) const
{
    return FoundOr(*this, &ZMessage::FindBool, name, index, defaultValue);
}

int8 ZMessage::GetInt8(const char* name, int32 index, int8 defaultValue) const
{
    return FoundOr(*this, &ZMessage::FindInt8, name, index, defaultValue);
}

int16 ZMessage::GetInt16(const char* name, int32 index, int16 defaultValue) const
{
    return FoundOr(*this, &ZMessage::FindInt16, name, index, defaultValue);
}

int32 ZMessage::GetInt32(const char* name, int32 index, int32 defaultValue) const
{
    return FoundOr(*this, &ZMessage::FindInt32, name, index, defaultValue);
}

int64 ZMessage::GetInt64(const char* name, int32 index, int64 defaultValue) const
{
    return FoundOr(*this, &ZMessage::FindInt64, name, index, defaultValue);
}

float ZMessage::GetFloat(const char* name, int32 index, float defaultValue) const
{
    return FoundOr(*this, &ZMessage::FindFloat, name, index, defaultValue);
}

double ZMessage::GetDouble(const char* name, int32 index, double defaultValue) const
{
    return FoundOr(*this, &ZMessage::FindDouble, name, index, defaultValue);
}

void* ZMessage::GetPointer(const char* name, int32 index, void* defaultValue) const
{
    return FoundOr(*this, &ZMessage::FindPointer, name, index, defaultValue);
}

ZPoint ZMessage::GetPoint(const char* name, int32 index, const ZPoint& defaultValue) const
{
    return FoundOr(*this, &ZMessage::FindPoint, name, index, defaultValue);
}

ZRect ZMessage::GetRect(const char* name, int32 index, const ZRect& defaultValue) const
{
    return FoundOr(*this, &ZMessage::FindRect, name, index, defaultValue);
}

// The result points either into this message or at the caller's default, so the caller must not
// free it.
const char* ZMessage::GetString(const char* name, int32 index, const char* defaultValue) const
{
    return FoundOr(*this, &ZMessage::FindString, name, index, defaultValue);
}

// The Replace calls mirror the Add calls and must encode values the same way, since the Find calls
// can't tell which of the two stored an item.
status_t ZMessage::ReplaceBool(const char* name, int32 index, bool value)
{
    const uint8 byte = value ? 1 : 0;
    return ReplaceFixed(name, Z_BOOL_TYPE, index, &byte, sizeof(byte));
}

status_t ZMessage::ReplaceInt8(const char* name, int32 index, int8 value)
{
    return ReplaceFixed(name, Z_INT8_TYPE, index, &value, sizeof(value));
}

status_t ZMessage::ReplaceInt16(const char* name, int32 index, int16 value)
{
    return ReplaceFixed(name, Z_INT16_TYPE, index, &value, sizeof(value));
}

status_t ZMessage::ReplaceInt32(const char* name, int32 index, int32 value)
{
    return ReplaceFixed(name, Z_INT32_TYPE, index, &value, sizeof(value));
}

status_t ZMessage::ReplaceInt64(const char* name, int32 index, int64 value)
{
    return ReplaceFixed(name, Z_INT64_TYPE, index, &value, sizeof(value));
}

status_t ZMessage::ReplaceFloat(const char* name, int32 index, float value)
{
    return ReplaceFixed(name, Z_FLOAT_TYPE, index, &value, sizeof(value));
}

status_t ZMessage::ReplaceDouble(const char* name, int32 index, double value)
{
    return ReplaceFixed(name, Z_DOUBLE_TYPE, index, &value, sizeof(value));
}

status_t ZMessage::ReplacePointer(const char* name, int32 index, const void* value)
{
    const uint64 address = reinterpret_cast<uintptr_t>(value);
    return ReplaceFixed(name, Z_POINTER_TYPE, index, &address, sizeof(address));
}

status_t ZMessage::ReplacePoint(const char* name, int32 index, const ZPoint& value)
{
    const float coordinates[2] = {value.x, value.y};
    return ReplaceFixed(name, Z_POINT_TYPE, index, coordinates, sizeof(coordinates));
}

status_t ZMessage::ReplaceRect(const char* name, int32 index, const ZRect& value)
{
    const float edges[4] = {value.left, value.top, value.right, value.bottom};
    return ReplaceFixed(name, Z_RECT_TYPE, index, edges, sizeof(edges));
}

status_t ZMessage::ReplaceRef(const char* name, int32 index, const entry_ref& value)
{
    const std::vector<uint8> bytes = RefBytes(value);
    // The new ref may have a longer or shorter name than the old one, so the item can change size.
    return ReplaceData(name, Z_REF_TYPE, index, bytes.data(), ssize_t(bytes.size()));
}

status_t ZMessage::ReplaceString(const char* name, int32 index, const char* value)
{
    if (!value)
        return Z_BAD_VALUE;
    // As in AddString, the size includes the terminator that FindString looks for.
    return ReplaceData(name, Z_STRING_TYPE, index, value, ssize_t(strlen(value) + 1));
}

status_t ZMessage::ReplaceString(const char* name, int32 index, const ZString& value)
{
    return ReplaceData(name, Z_STRING_TYPE, index, value.String(), value.Length() + 1);
}

status_t ZMessage::ReplaceMessage(const char* name, int32 index, const ZMessage& value)
{
    const std::vector<uint8> bytes = value.FlattenedBytes();
    return ReplaceData(name, Z_MESSAGE_TYPE, index, bytes.data(), ssize_t(bytes.size()));
}

// Sizes the buffer first and then lets Write fill it. Used for nested messages and for streams.
std::vector<uint8> ZMessage::FlattenedBytes() const
{
    std::vector<uint8> bytes(MessageFormat::FlattenedSize(mFields));
    MessageFormat::Write(what, mFields, bytes.size(), bytes.data());
    return bytes;
}

ssize_t ZMessage::FlattenedSize() const
{
    return ssize_t(MessageFormat::FlattenedSize(mFields));
}

status_t ZMessage::Flatten(char* buffer, ssize_t size) const
{
    if (!buffer)
        return Z_BAD_VALUE;
    const size_t needed = MessageFormat::FlattenedSize(mFields);
    // Tests for a negative size first, as the cast would turn it into a huge one. Nothing is
    // written when the buffer is too small; a larger one is filled only up to `needed`.
    if (size < 0 || size_t(size) < needed)
        return Z_BUFFER_OVERFLOW;
    MessageFormat::Write(what, mFields, needed, reinterpret_cast<uint8*>(buffer));
    return Z_OK;
}

// Writes the flat bytes in as many calls as the stream needs. After a failure part of the message
// may already be in the stream, and `size` is left unset.
status_t ZMessage::Flatten(ZDataIO* stream, ssize_t* size) const
{
    if (!stream)
        return Z_BAD_VALUE;
    const std::vector<uint8> bytes = FlattenedBytes();
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t result = stream->Write(bytes.data() + written, bytes.size() - written);
        if (result < 0)
            return status_t(result);
        // A stream that accepts nothing would keep this loop going for ever, so zero ends it as a
        // partial write.
        if (result == 0)
            return Z_PARTIAL_WRITE;
        written += size_t(result);
    }
    if (size)
        *size = ssize_t(bytes.size());
    return Z_OK;
}

// Replaces the code and fields whatever happens: bad input leaves an empty message with code 0,
// not the old content. This differs from FindMessage, which keeps its target on failure.
status_t ZMessage::Unflatten(const char* buffer, ssize_t size)
{
    uint32 code = 0;
    MessageFields fields;
    const status_t status =
        buffer && size >= 0
            ? MessageFormat::Read(reinterpret_cast<const uint8*>(buffer), size_t(size), kMaxNesting, &code, &fields)
            : Z_BAD_VALUE;
    if (status != Z_OK) {
        // Read may have filled part of these before it failed, so they are reset before being
        // stored.
        code = 0;
        fields.Clear();
    }
    what = code;
    mFields = std::move(fields);
    return status;
}

status_t ZMessage::Unflatten(ZDataIO* stream)
{
    std::vector<uint8> bytes;
    // The message is collected in full before it is parsed, so the reading of buffers and streams
    // shares one set of checks.
    const status_t status = stream ? ReadFlattened(stream, bytes) : Z_BAD_VALUE;
    if (status != Z_OK) {
        what = 0;
        MakeEmpty();
        return status;
    }
    return Unflatten(reinterpret_cast<const char*>(bytes.data()), ssize_t(bytes.size()));
}

void ZMessage::PrintToStream() const
{
    Print(0);
    fflush(stdout);
}

void ZMessage::Print(int32 depth) const
{
    // Fields stand one level deeper than the closing brace. At depth 0 they are indented by 4 and
    // the brace by 0; at depth 1 by 8 and 4.
    const int indent = int(depth + 1) * 4;
    // The first line has no indent, because a nested message continues the line on which its field
    // name was printed.
    printf("ZMessage(");
    PrintCode(what);
    printf(") {\n");
    for (int32 field = 0; field < mFields.CountFields(); field++) {
        for (int32 i = 0; i < mFields.CountAt(field); i++) {
            printf("%*s%s[%" PRId32 "] ", indent, "", mFields.NameAt(field), i);
            // False means that nothing but the label has been printed, so the raw bytes can
            // complete the line.
            if (!PrintValue(field, i, depth)) {
                const MessageFields::Item item = mFields.ItemAt(field, i);
                PrintRaw(mFields.TypeAt(field), item.data, item.size);
            }
        }
    }
    printf("%*s}\n", indent - 4, "");
}

// Prints one item by its type and ends the line. Values are read through the Find calls, so a
// malformed item returns false before printing anything.
bool ZMessage::PrintValue(int32 field, int32 index, int32 depth) const
{
    const char* name = mFields.NameAt(field);
    switch (mFields.TypeAt(field)) {
        case Z_STRING_TYPE: {
            const char* value;
            if (FindString(name, index, &value) != Z_OK)
                return false;
            printf("string \"%s\"\n", value);
            return true;
        }
        case Z_REF_TYPE: {
            entry_ref value;
            if (FindRef(name, index, &value) != Z_OK)
                return false;
            printf("entry_ref (%" PRId64 ", %" PRId64 ", \"%s\")\n", value.device, value.directory,
                   value.name ? value.name : "");
            return true;
        }
        case Z_MESSAGE_TYPE: {
            // FindMessage refuses messages nested past kMaxNesting, which bounds this recursion.
            ZMessage value;
            if (FindMessage(name, index, &value) != Z_OK)
                return false;
            value.Print(depth + 1);
            return true;
        }
        default: {
            // FormatScalar only fills this buffer, which keeps it free of output when it fails on
            // an unknown type or a bad size.
            char text[128];
            if (!FormatScalar(field, index, text, sizeof(text)))
                return false;
            printf("%s\n", text);
            return true;
        }
    }
}

bool ZMessage::FormatScalar(int32 field, int32 index, char* text, size_t size) const
{
    const char* name = mFields.NameAt(field);
    bool flag;
    int8 int8Value;
    int16 int16Value;
    int32 int32Value;
    int64 int64Value;
    float floatValue;
    double doubleValue;
    void* pointer;
    // Declared before the switch because C++ does not allow a jump to a case label past an
    // initialised variable in the same scope.
    ZPoint point;
    ZRect rect;
    switch (mFields.TypeAt(field)) {
        case Z_BOOL_TYPE:
            if (FindBool(name, index, &flag) != Z_OK)
                return false;
            snprintf(text, size, "bool %s", flag ? "true" : "false");
            return true;
        case Z_INT8_TYPE:
            if (FindInt8(name, index, &int8Value) != Z_OK)
                return false;
            snprintf(text, size, "int8 %d", int8Value);
            return true;
        case Z_INT16_TYPE:
            if (FindInt16(name, index, &int16Value) != Z_OK)
                return false;
            snprintf(text, size, "int16 %d", int16Value);
            return true;
        case Z_INT32_TYPE:
            if (FindInt32(name, index, &int32Value) != Z_OK)
                return false;
            snprintf(text, size, "int32 %" PRId32, int32Value);
            return true;
        case Z_INT64_TYPE:
            if (FindInt64(name, index, &int64Value) != Z_OK)
                return false;
            snprintf(text, size, "int64 %" PRId64, int64Value);
            return true;
        case Z_FLOAT_TYPE:
            if (FindFloat(name, index, &floatValue) != Z_OK)
                return false;
            snprintf(text, size, "float %g", double(floatValue));
            return true;
        case Z_DOUBLE_TYPE:
            if (FindDouble(name, index, &doubleValue) != Z_OK)
                return false;
            snprintf(text, size, "double %g", doubleValue);
            return true;
        case Z_POINTER_TYPE:
            if (FindPointer(name, index, &pointer) != Z_OK)
                return false;
            snprintf(text, size, "pointer %p", pointer);
            return true;
        case Z_POINT_TYPE:
            if (FindPoint(name, index, &point) != Z_OK)
                return false;
            snprintf(text, size, "point (%g, %g)", double(point.x), double(point.y));
            return true;
        case Z_RECT_TYPE:
            if (FindRect(name, index, &rect) != Z_OK)
                return false;
            snprintf(text, size, "rect (%g, %g, %g, %g)", double(rect.left), double(rect.top), double(rect.right),
                     double(rect.bottom));
            return true;
        // Types without a text form end up as a raw dump in Print.
        default:
            return false;
    }
}

status_t ZMessage::SendReply(uint32 command, ZHandler* replyTo)
{
    ZMessage reply(command);
    return SendReply(&reply, replyTo);
}

// Answers the sender at most once, either by filling the slot on which it waits or by sending a
// message to its reply address. Z_BAD_REPLY means that there is nowhere to reply to, and
// Z_DUPLICATE_REPLY that an answer has already been given.
status_t ZMessage::SendReply(const ZMessage* reply, ZHandler* replyTo, bigtime_t timeout)
{
    if (!reply)
        return Z_BAD_VALUE;
    if (!mDelivery)
        return Z_BAD_REPLY;
    if (mDelivery->replied)
        return Z_DUPLICATE_REPLY;
    // A waiting sender takes precedence over a reply address. `replyTo` and `timeout` play no part
    // on this path, since filling the slot needs no queue.
    if (std::shared_ptr<ZReplySlot> waiter = mDelivery->waiter) {
        mDelivery->replied = true;
        std::lock_guard<std::mutex> guard(waiter->mutex);
        // The assignment copies only code and fields. Reply and done flag are set under one lock,
        // so the waiter can't see the flag without the complete reply.
        waiter->reply = *reply;
        waiter->done = true;
        waiter->arrived.notify_all();
        return Z_OK;
    }
    if (!mDelivery->replyTo.IsValid())
        return Z_BAD_REPLY;
    // Marked before delivery, so the message counts as answered whatever Deliver returns.
    mDelivery->replied = true;
    auto delivery = std::make_shared<ZMessageDelivery>();
    delivery->isReply = true;
    // With a reply handler the receiver can in turn answer this reply; without one the new
    // delivery has no address set.
    if (replyTo)
        delivery->replyTo = ZMessenger(replyTo);
    return mDelivery->replyTo.Deliver(*reply, delivery, timeout);
}

bool ZMessage::IsSourceWaiting() const
{
    // The same condition under which the destructor sends Z_NO_REPLY.
    return mDelivery && mDelivery->waiter && !mDelivery->replied;
}

bool ZMessage::IsReply() const
{
    return mDelivery && mDelivery->isReply;
}

// A message that was never delivered gives a default messenger.
ZMessenger ZMessage::ReturnAddress() const
{
    return mDelivery ? mDelivery->replyTo : ZMessenger();
}

bool ZMessage::WasDropped() const
{
    return mDelivery && mDelivery->dropped;
}

ZPoint ZMessage::DropPoint() const
{
    return mDelivery ? mDelivery->dropPoint : ZPoint();
}

void ZMessage::MarkDropped(ZPoint where)
{
    // A message made locally has no delivery data yet. The new record has no waiter set, so it
    // does not make the destructor send a reply.
    if (!mDelivery)
        mDelivery = std::make_shared<ZMessageDelivery>();
    mDelivery->dropped = true;
    mDelivery->dropPoint = where;
}
