#pragma once
// A message: a four-character code (`what`) plus named fields. Each name holds one or more
// values of one type code; fields keep the order in which their names were first added.
//
// Lookups answer Z_BAD_VALUE for a null name or output, Z_NAME_NOT_FOUND for an absent name,
// Z_BAD_TYPE for a name holding another type, Z_BAD_INDEX for an index outside the field, and
// Z_BAD_DATA for a value whose bytes do not fit its type (raw data added under a known type
// code, or a flattened message from elsewhere). Outputs are left alone on failure. Pointers to
// data inside the message (names, strings, raw data) stay valid until the message changes.
//
// Values of the known types are stored as the raw data of their type code, so data added with
// AddData under Z_INT32_TYPE and 4 bytes is found by FindInt32, a Z_STRING_TYPE value is its
// bytes with a terminating NUL, a pointer is 8 bytes, a ZPoint 2 and a ZRect 4 floats, an
// entry_ref the device and directory (int64 each) followed by the leaf name with its NUL (no
// name: just the 16 bytes), and a nested message its flattened form.
//
// Flattened form, version 1. All integers are little-endian; sizes and counts are uint32.
//
//   header   "ZMSG"  4 bytes, the magic
//            version     1
//            size        bytes of the whole flattened message, header included
//            what
//            fields      number of fields
//   field    nameLength, then the name's bytes (no NUL; a name holds no NUL)
//            type        the type code
//            flags       bit 0: fixed size; every other bit 0
//            count       number of items, at least 1
//            fixed size: itemSize (at least 1), then count * itemSize bytes
//            otherwise:  for each item its size, then its bytes
//
// Item bytes are the stored values above (pointers as 64-bit values, nested messages as their
// own flattened form). Names are unique within a message. Unflatten checks every length
// against the bytes that remain, nested messages included down to kMaxNesting levels, and
// refuses anything else with Z_BAD_DATA, leaving the message empty.

#include <sys/types.h>

#include <memory>
#include <vector>

#include "zel/app/AppDefs.h"
#include "zel/app/MessageFields.h"
#include "zel/app/ZMessenger.h"
#include "zel/support/Rect.h"
#include "zel/support/EntryRef.h"
#include "zel/support/Errors.h"
#include "zel/support/TypeConstants.h"
#include "zel/support/ZString.h"

class ZDataIO;
class ZHandler;
struct ZMessageDelivery;

class ZMessage {
public:
    static constexpr int32 kMaxNesting = 64;

    uint32 what = 0;

    ZMessage();
    explicit ZMessage(uint32 what);
    ZMessage(const ZMessage& other);
    ZMessage(ZMessage&& other) noexcept;
    ~ZMessage();
    ZMessage& operator=(const ZMessage& other);
    ZMessage& operator=(ZMessage&& other) noexcept;

    // Fields.
    // Enumerates the fields of one type (Z_ANY_TYPE: all) in order: Z_BAD_INDEX past the last,
    // Z_BAD_TYPE when no field has that type.
    status_t GetInfo(type_code type, int32 index, const char** name, type_code* typeFound,
                     int32* count = nullptr) const;
    status_t GetInfo(type_code type, int32 index, char** name, type_code* typeFound,
                     int32* count = nullptr) const;
    status_t GetInfo(const char* name, type_code* typeFound, int32* count = nullptr) const;
    int32 CountNames(type_code type) const;
    bool IsEmpty() const;
    void MakeEmpty();
    status_t RemoveName(const char* name);
    status_t RemoveData(const char* name, int32 index = 0);
    // Z_NAME_IN_USE when another field already has the new name.
    status_t Rename(const char* oldName, const char* newName);

    // Raw typed data. fixedSize applies when the call creates the field: a fixed-size field
    // then takes only items of the first item's size (Z_BAD_VALUE otherwise).
    status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                     bool fixedSize = true);
    // type may be Z_ANY_TYPE.
    status_t FindData(const char* name, type_code type, int32 index, const void** data,
                      ssize_t* numBytes) const;
    status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const
    {
        return FindData(name, type, 0, data, numBytes);
    }
    status_t ReplaceData(const char* name, type_code type, int32 index, const void* data, ssize_t numBytes);
    status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
    {
        return ReplaceData(name, type, 0, data, numBytes);
    }
    // Whether the field holds an item of that type at that index (its bytes are not checked).
    bool HasData(const char* name, type_code type, int32 index = 0) const;

    status_t AddBool(const char* name, bool value);
    status_t AddInt8(const char* name, int8 value);
    status_t AddInt16(const char* name, int16 value);
    status_t AddInt32(const char* name, int32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddFloat(const char* name, float value);
    status_t AddDouble(const char* name, double value);
    status_t AddPointer(const char* name, const void* value);
    status_t AddPoint(const char* name, const ZPoint& value);
    status_t AddRect(const char* name, const ZRect& value);
    status_t AddRef(const char* name, const entry_ref& value);
    status_t AddString(const char* name, const char* value);
    status_t AddString(const char* name, const ZString& value);
    // Adds a copy of the message as it is now. Messages nested more than kMaxNesting levels
    // deep cannot be read back.
    status_t AddMessage(const char* name, const ZMessage& value);

    status_t FindBool(const char* name, int32 index, bool* value) const;
    status_t FindInt8(const char* name, int32 index, int8* value) const;
    status_t FindInt16(const char* name, int32 index, int16* value) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindInt64(const char* name, int32 index, int64* value) const;
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t FindDouble(const char* name, int32 index, double* value) const;
    status_t FindPointer(const char* name, int32 index, void** value) const;
    status_t FindPoint(const char* name, int32 index, ZPoint* value) const;
    status_t FindRect(const char* name, int32 index, ZRect* value) const;
    status_t FindRef(const char* name, int32 index, entry_ref* value) const;
    status_t FindString(const char* name, int32 index, const char** value) const;
    status_t FindString(const char* name, int32 index, ZString* value) const;
    status_t FindMessage(const char* name, int32 index, ZMessage* value) const;

    status_t FindBool(const char* name, bool* value) const { return FindBool(name, 0, value); }
    status_t FindInt8(const char* name, int8* value) const { return FindInt8(name, 0, value); }
    status_t FindInt16(const char* name, int16* value) const { return FindInt16(name, 0, value); }
    status_t FindInt32(const char* name, int32* value) const { return FindInt32(name, 0, value); }
    status_t FindInt64(const char* name, int64* value) const { return FindInt64(name, 0, value); }
    status_t FindFloat(const char* name, float* value) const { return FindFloat(name, 0, value); }
    status_t FindDouble(const char* name, double* value) const { return FindDouble(name, 0, value); }
    status_t FindPointer(const char* name, void** value) const { return FindPointer(name, 0, value); }
    status_t FindPoint(const char* name, ZPoint* value) const { return FindPoint(name, 0, value); }
    status_t FindRect(const char* name, ZRect* value) const { return FindRect(name, 0, value); }
    status_t FindRef(const char* name, entry_ref* value) const { return FindRef(name, 0, value); }
    status_t FindString(const char* name, const char** value) const { return FindString(name, 0, value); }
    status_t FindString(const char* name, ZString* value) const { return FindString(name, 0, value); }
    status_t FindMessage(const char* name, ZMessage* value) const { return FindMessage(name, 0, value); }

    // The value, or the default when it cannot be found.
    bool GetBool(const char* name, int32 index, bool defaultValue) const;
    int8 GetInt8(const char* name, int32 index, int8 defaultValue) const;
    int16 GetInt16(const char* name, int32 index, int16 defaultValue) const;
    int32 GetInt32(const char* name, int32 index, int32 defaultValue) const;
    int64 GetInt64(const char* name, int32 index, int64 defaultValue) const;
    float GetFloat(const char* name, int32 index, float defaultValue) const;
    double GetDouble(const char* name, int32 index, double defaultValue) const;
    void* GetPointer(const char* name, int32 index, void* defaultValue) const;
    ZPoint GetPoint(const char* name, int32 index, const ZPoint& defaultValue) const;
    ZRect GetRect(const char* name, int32 index, const ZRect& defaultValue) const;
    const char* GetString(const char* name, int32 index, const char* defaultValue) const;

    bool GetBool(const char* name, bool defaultValue) const { return GetBool(name, 0, defaultValue); }
    int8 GetInt8(const char* name, int8 defaultValue) const { return GetInt8(name, 0, defaultValue); }
    int16 GetInt16(const char* name, int16 defaultValue) const { return GetInt16(name, 0, defaultValue); }
    int32 GetInt32(const char* name, int32 defaultValue) const { return GetInt32(name, 0, defaultValue); }
    int64 GetInt64(const char* name, int64 defaultValue) const { return GetInt64(name, 0, defaultValue); }
    float GetFloat(const char* name, float defaultValue) const { return GetFloat(name, 0, defaultValue); }
    double GetDouble(const char* name, double defaultValue) const { return GetDouble(name, 0, defaultValue); }
    void* GetPointer(const char* name, void* defaultValue) const { return GetPointer(name, 0, defaultValue); }
    ZPoint GetPoint(const char* name, const ZPoint& defaultValue) const { return GetPoint(name, 0, defaultValue); }
    ZRect GetRect(const char* name, const ZRect& defaultValue) const { return GetRect(name, 0, defaultValue); }
    const char* GetString(const char* name, const char* defaultValue) const
    {
        return GetString(name, 0, defaultValue);
    }

    status_t ReplaceBool(const char* name, int32 index, bool value);
    status_t ReplaceInt8(const char* name, int32 index, int8 value);
    status_t ReplaceInt16(const char* name, int32 index, int16 value);
    status_t ReplaceInt32(const char* name, int32 index, int32 value);
    status_t ReplaceInt64(const char* name, int32 index, int64 value);
    status_t ReplaceFloat(const char* name, int32 index, float value);
    status_t ReplaceDouble(const char* name, int32 index, double value);
    status_t ReplacePointer(const char* name, int32 index, const void* value);
    status_t ReplacePoint(const char* name, int32 index, const ZPoint& value);
    status_t ReplaceRect(const char* name, int32 index, const ZRect& value);
    status_t ReplaceRef(const char* name, int32 index, const entry_ref& value);
    status_t ReplaceString(const char* name, int32 index, const char* value);
    status_t ReplaceString(const char* name, int32 index, const ZString& value);
    status_t ReplaceMessage(const char* name, int32 index, const ZMessage& value);

    status_t ReplaceBool(const char* name, bool value) { return ReplaceBool(name, 0, value); }
    status_t ReplaceInt8(const char* name, int8 value) { return ReplaceInt8(name, 0, value); }
    status_t ReplaceInt16(const char* name, int16 value) { return ReplaceInt16(name, 0, value); }
    status_t ReplaceInt32(const char* name, int32 value) { return ReplaceInt32(name, 0, value); }
    status_t ReplaceInt64(const char* name, int64 value) { return ReplaceInt64(name, 0, value); }
    status_t ReplaceFloat(const char* name, float value) { return ReplaceFloat(name, 0, value); }
    status_t ReplaceDouble(const char* name, double value) { return ReplaceDouble(name, 0, value); }
    status_t ReplacePointer(const char* name, const void* value) { return ReplacePointer(name, 0, value); }
    status_t ReplacePoint(const char* name, const ZPoint& value) { return ReplacePoint(name, 0, value); }
    status_t ReplaceRect(const char* name, const ZRect& value) { return ReplaceRect(name, 0, value); }
    status_t ReplaceRef(const char* name, const entry_ref& value) { return ReplaceRef(name, 0, value); }
    status_t ReplaceString(const char* name, const char* value) { return ReplaceString(name, 0, value); }
    status_t ReplaceString(const char* name, const ZString& value) { return ReplaceString(name, 0, value); }
    status_t ReplaceMessage(const char* name, const ZMessage& value) { return ReplaceMessage(name, 0, value); }

    bool HasBool(const char* name, int32 index = 0) const { return HasData(name, Z_BOOL_TYPE, index); }
    bool HasInt8(const char* name, int32 index = 0) const { return HasData(name, Z_INT8_TYPE, index); }
    bool HasInt16(const char* name, int32 index = 0) const { return HasData(name, Z_INT16_TYPE, index); }
    bool HasInt32(const char* name, int32 index = 0) const { return HasData(name, Z_INT32_TYPE, index); }
    bool HasInt64(const char* name, int32 index = 0) const { return HasData(name, Z_INT64_TYPE, index); }
    bool HasFloat(const char* name, int32 index = 0) const { return HasData(name, Z_FLOAT_TYPE, index); }
    bool HasDouble(const char* name, int32 index = 0) const { return HasData(name, Z_DOUBLE_TYPE, index); }
    bool HasPointer(const char* name, int32 index = 0) const { return HasData(name, Z_POINTER_TYPE, index); }
    bool HasPoint(const char* name, int32 index = 0) const { return HasData(name, Z_POINT_TYPE, index); }
    bool HasRect(const char* name, int32 index = 0) const { return HasData(name, Z_RECT_TYPE, index); }
    bool HasRef(const char* name, int32 index = 0) const { return HasData(name, Z_REF_TYPE, index); }
    bool HasString(const char* name, int32 index = 0) const { return HasData(name, Z_STRING_TYPE, index); }
    bool HasMessage(const char* name, int32 index = 0) const { return HasData(name, Z_MESSAGE_TYPE, index); }

    // The flattened form described at the top of this file.
    ssize_t FlattenedSize() const;
    // Z_BUFFER_OVERFLOW when the buffer is smaller than FlattenedSize().
    status_t Flatten(char* buffer, ssize_t size) const;
    // Writes the flattened form; *size (when given) receives the bytes written.
    status_t Flatten(ZDataIO* stream, ssize_t* size = nullptr) const;
    // Replaces code and fields with the flattened message at the start of the buffer (bytes
    // after it are ignored). On failure the message is left empty with code 0.
    status_t Unflatten(const char* buffer, ssize_t size);
    // Reads exactly one flattened message from the stream; a read error is returned as is.
    status_t Unflatten(ZDataIO* stream);

    // A readable dump of the code and every field, on standard output.
    void PrintToStream() const;

    // Replies. A message delivered by a messenger or a looper's PostMessage can be answered
    // once: a sender blocked in SendMessage receives the reply, otherwise it goes to the reply
    // handler named when the message was sent. A message whose sender is waiting and which is
    // deleted unanswered (handled, dropped or left in the queue of a looper that quits)
    // answers itself with Z_NO_REPLY. Copies of a message carry no reply duty.
    status_t SendReply(const ZMessage* reply, ZHandler* replyTo = nullptr, bigtime_t timeout = Z_INFINITE_TIMEOUT);
    status_t SendReply(uint32 command, ZHandler* replyTo = nullptr);
    bool IsSourceWaiting() const;
    bool IsReply() const;
    // Where a reply would go (invalid when the sender is waiting synchronously or gave none).
    ZMessenger ReturnAddress() const;

    // Drag and drop: the interface kit marks a message that arrived by a drop.
    bool WasDropped() const;
    ZPoint DropPoint() const;
    void MarkDropped(ZPoint where);

private:
    friend class ZMessenger;

    // Every copy of a message goes through these two.
    void CopyFrom(const ZMessage& other);
    void MoveFrom(ZMessage& other);

    status_t AddFixed(const char* name, type_code type, const void* value, size_t size);
    status_t FindFixed(const char* name, type_code type, int32 index, void* value, size_t size) const;
    status_t ReplaceFixed(const char* name, type_code type, int32 index, const void* value, size_t size);
    status_t FindField(const char* name, type_code type, int32 index, int32* field) const;
    std::vector<uint8> FlattenedBytes() const;
    void Print(int32 depth) const;
    // Prints one item of a known type and answers true, or answers false for raw data.
    bool PrintValue(int32 field, int32 index, int32 depth) const;
    bool FormatScalar(int32 field, int32 index, char* text, size_t size) const;

    MessageFields mFields;
    std::shared_ptr<ZMessageDelivery> mDelivery;  // set only on a message in transit
};
