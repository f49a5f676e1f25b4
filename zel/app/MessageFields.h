#pragma once
// The field store behind ZMessage. Every name and value lives in one byte buffer, field after
// field in the order the names were first added, so a message with a handful of fields costs
// two allocations and copying it copies two arrays.
//
// A field's region in the buffer: its name with a NUL, padded to 8 bytes, then its items.
// Fixed-size items follow one another and the whole run is padded to 8 bytes; a field of
// variable-size items keeps each item as a 4-byte size, 4 bytes of padding and the item's
// bytes padded to 8. Regions start on 8-byte boundaries, so items of the usual types are
// aligned for readers that cast the data they find.

#include <vector>

#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

class MessageFields {
public:
    // The most bytes one message may hold; it keeps every offset and the flattened size in
    // 32 bits.
    static constexpr uint32 kMaxBytes = uint32(1) << 30;

    struct Item {
        const uint8* data;
        uint32 size;
    };

    int32 CountFields() const { return int32(mFields.size()); }
    bool IsEmpty() const { return mFields.empty(); }
    // The index of the field with that name, or -1.
    int32 IndexOf(const char* name) const;

    const char* NameAt(int32 field) const;
    uint32 NameLengthAt(int32 field) const { return mFields[field].nameLength; }
    type_code TypeAt(int32 field) const { return mFields[field].type; }
    int32 CountAt(int32 field) const { return mFields[field].count; }
    bool IsFixedSizeAt(int32 field) const { return mFields[field].itemSize != 0; }
    // The item's bytes; the index must be below the field's count.
    Item ItemAt(int32 field, int32 index) const;
    // The item after `item` of the same field, which must not be its last.
    Item NextItem(int32 field, const Item& item) const;

    // Adds a field holding one item at the end. The name must not be in use; a fixed-size
    // field needs a non-empty item.
    status_t Create(const char* name, uint32 nameLength, type_code type, bool fixedSize, const void* data,
                    uint32 size);
    // Appends an item; a fixed-size field takes only items of its size (Z_BAD_VALUE).
    status_t Append(int32 field, const void* data, uint32 size);
    status_t Replace(int32 field, int32 index, const void* data, uint32 size);
    // Removes one item, and the field with its last item.
    void RemoveItem(int32 field, int32 index);
    void RemoveField(int32 field);
    status_t Rename(int32 field, const char* newName);
    void Clear();

private:
    struct Field {
        uint32 offset;      // start of the field's region in mBytes
        uint32 size;        // bytes of the region, a multiple of 8
        uint32 nameLength;  // without the NUL
        type_code type;
        int32 count;
        uint32 itemSize;  // size of every item of a fixed-size field; 0 when items vary
    };
    struct Span {
        uint32 start;
        uint32 size;
    };

    uint32 ValuesOffset(const Field& field) const;
    Span ItemSpan(int32 field, int32 index) const;
    Span FixedRun(const Field& field) const;
    // Replaces `removed` bytes at `at`, inside the field's region, by `inserted` zero bytes and
    // moves the later fields. Returns the new bytes, or null when the message would grow too
    // large or memory runs out.
    uint8* Splice(int32 field, uint32 at, uint32 removed, uint32 inserted);
    // Data that points into this store would move under a splice; such data is copied to
    // `holder` first.
    const void* Detach(const void* data, uint32 size, std::vector<uint8>& holder) const;
    void WriteVariableItem(uint8* at, const void* data, uint32 size);

    std::vector<Field> mFields;
    std::vector<uint8> mBytes;
};
