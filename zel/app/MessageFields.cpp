/*
 * Edits a message's packed buffer in place. Every change of length goes through Splice, which
 * opens or closes a gap and shifts the offsets of later fields; the caller then fills the zeroed
 * gap. Input that may lie inside the buffer is detached before the bytes move. Fields are recorded
 * by offset, so they survive a reallocation, but pointers given to readers hold only until the
 * next change.
 */
#include "zel/app/MessageFields.h"

#include <cstring>
#include <functional>
#include <new>

namespace {

constexpr uint32 kItemHeader = 8;  // the size of a variable-size item, then padding
constexpr size_t kTypicalFields = 4;
constexpr size_t kTypicalBytes = 128;

constexpr uint32 Align8(uint32 size)
{
    // Rounds up to a multiple of 8: 0 stays 0, 5 becomes 8 and 8 stays 8. Callers bound the size
    // first, as a value near the top of 32 bits would wrap to 0.
    return (size + 7) & ~uint32(7);
}

}  // namespace

int32 MessageFields::IndexOf(const char* name) const
{
    const size_t length = strlen(name);
    for (size_t i = 0; i < mFields.size(); i++) {
        const Field& field = mFields[i];
        // Comparing lengths first keeps a name from matching a longer one that begins with it.
        if (field.nameLength == length && memcmp(mBytes.data() + field.offset, name, length) == 0)
            return int32(i);
    }
    return -1;
}

const char* MessageFields::NameAt(int32 field) const
{
    return reinterpret_cast<const char*>(mBytes.data() + mFields[field].offset);
}

MessageFields::Item MessageFields::ItemAt(int32 field, int32 index) const
{
    const Span span = ItemSpan(field, index);
    if (mFields[field].itemSize != 0)
        return {mBytes.data() + span.start, span.size};
    uint32 size;
    memcpy(&size, mBytes.data() + span.start, sizeof(size));
    return {mBytes.data() + span.start + kItemHeader, size};
}

MessageFields::Item MessageFields::NextItem(int32 field, const Item& item) const
{
    if (mFields[field].itemSize != 0)
        return {item.data + item.size, item.size};
    // The next item's header follows this item's padded bytes, so stepping on avoids the walk from
    // the first item that ItemAt makes.
    const uint8* header = item.data + Align8(item.size);
    uint32 size;
    memcpy(&size, header, sizeof(size));
    return {header + kItemHeader, size};
}

status_t MessageFields::Create(const char* name, uint32 nameLength, type_code type, bool fixedSize,
                               const void* data, uint32 size)
{
    if (fixedSize && size == 0)
        return Z_BAD_VALUE;
    // Summed in 64 bits so that huge lengths cannot wrap. Passing this keeps the rounded sums
    // below within 32 bits; Splice checks the exact total.
    if (uint64(nameLength) + size + 2 * kItemHeader > kMaxBytes)
        return Z_NO_MEMORY;
    std::vector<uint8> nameHolder, dataHolder;
    // Both inputs are detached before the reserve below, which may already move the buffer.
    name = static_cast<const char*>(Detach(name, nameLength, nameHolder));
    data = Detach(data, size, dataHolder);
    // The extra byte is for the NUL. A 5-letter name takes 8 bytes and a variable item of 3 bytes
    // takes 8 + 8, a region of 24.
    const uint32 nameSpan = Align8(nameLength + 1);
    const uint32 valueSpan = fixedSize ? Align8(size) : kItemHeader + Align8(size);
    if (mFields.empty()) {
        // Room for a typical small message at once, rather than growing field by field.
        mFields.reserve(kTypicalFields);
        mBytes.reserve(kTypicalBytes);
    }
    // The record starts with size 0 because Splice adds the inserted bytes to it; if Splice fails,
    // the record is taken back.
    mFields.push_back(Field{uint32(mBytes.size()), 0, nameLength, type, 1, fixedSize ? size : 0});
    uint8* region = Splice(CountFields() - 1, uint32(mBytes.size()), 0, nameSpan + valueSpan);
    if (!region) {
        mFields.pop_back();
        return Z_NO_MEMORY;
    }
    memcpy(region, name, nameLength);
    if (fixedSize)
        memcpy(region + nameSpan, data, size);
    else
        WriteVariableItem(region + nameSpan, data, size);
    return Z_OK;
}

status_t MessageFields::Append(int32 field, const void* data, uint32 size)
{
    Field& f = mFields[field];
    if (f.itemSize != 0 && size != f.itemSize)
        return Z_BAD_VALUE;
    if (size > kMaxBytes)
        return Z_NO_MEMORY;
    std::vector<uint8> holder;
    data = Detach(data, size, holder);
    if (f.itemSize == 0) {
        uint8* item = Splice(field, f.offset + f.size, 0, kItemHeader + Align8(size));
        if (!item)
            return Z_NO_MEMORY;
        WriteVariableItem(item, data, size);
    } else {
        const Span run = FixedRun(f);
        // The new item overwrites the old padding. With 4-byte items, a second one replaces 4
        // bytes of padding by 4 and the region keeps its size; a third finds no padding and
        // inserts 8, half of it new padding.
        const uint32 padding = Align8(run.size) - run.size;
        uint8* tail = Splice(field, run.start + run.size, padding, Align8(run.size + size) - run.size);
        if (!tail)
            return Z_NO_MEMORY;
        memcpy(tail, data, size);
    }
    f.count++;
    return Z_OK;
}

status_t MessageFields::Replace(int32 field, int32 index, const void* data, uint32 size)
{
    const Field& f = mFields[field];
    if (f.itemSize != 0 && size != f.itemSize)
        return Z_BAD_VALUE;
    if (size > kMaxBytes)
        return Z_NO_MEMORY;
    const Span span = ItemSpan(field, index);
    if (f.itemSize != 0) {
        // The length is unchanged, so nothing moves and no detaching is needed; memmove allows the
        // data to overlap the item.
        memmove(mBytes.data() + span.start, data, size);
        return Z_OK;
    }
    std::vector<uint8> holder;
    data = Detach(data, size, holder);
    uint8* item = Splice(field, span.start, span.size, kItemHeader + Align8(size));
    if (!item)
        return Z_NO_MEMORY;
    WriteVariableItem(item, data, size);
    return Z_OK;
}

void MessageFields::RemoveItem(int32 field, int32 index)
{
    Field& f = mFields[field];
    // A field never stays behind without items.
    if (f.count == 1) {
        RemoveField(field);
        return;
    }
    const Span span = ItemSpan(field, index);
    if (f.itemSize == 0) {
        Splice(field, span.start, span.size, 0);
    } else {
        // Take the item out, then re-pad the shorter run. Neither step needs more memory.
        const Span run = FixedRun(f);
        const uint32 shorter = run.size - f.itemSize;
        // With three 4-byte items, the run of 12 has 4 bytes of padding; this leaves 8, and the
        // next splice drops the padding. With two, the next splice adds 4 instead.
        Splice(field, span.start, span.size, 0);
        Splice(field, run.start + shorter, Align8(run.size) - run.size, Align8(shorter) - shorter);
    }
    f.count--;
}

void MessageFields::RemoveField(int32 field)
{
    // The splice comes before the erase, since it finds the later fields by this field's index.
    Splice(field, mFields[field].offset, mFields[field].size, 0);
    mFields.erase(mFields.begin() + field);
}

status_t MessageFields::Rename(int32 field, const char* newName)
{
    const size_t length = strlen(newName);
    if (length > kMaxBytes)
        return Z_NO_MEMORY;
    std::vector<uint8> holder;
    newName = static_cast<const char*>(Detach(newName, uint32(length), holder));
    Field& f = mFields[field];
    uint8* name = Splice(field, f.offset, Align8(f.nameLength + 1), Align8(uint32(length) + 1));
    if (!name)
        return Z_NO_MEMORY;
    memcpy(name, newName, length);
    // Set only after the splice succeeded, because the position of the values is computed from the
    // name's length.
    f.nameLength = uint32(length);
    return Z_OK;
}

void MessageFields::Clear()
{
    mFields.clear();
    mBytes.clear();
}

uint32 MessageFields::ValuesOffset(const Field& field) const
{
    return field.offset + Align8(field.nameLength + 1);
}

MessageFields::Span MessageFields::ItemSpan(int32 field, int32 index) const
{
    const Field& f = mFields[field];
    if (f.itemSize != 0)
        return {ValuesOffset(f) + uint32(index) * f.itemSize, f.itemSize};
    uint32 at = ValuesOffset(f);
    // Variable items have no index, so this walks from header to header. Nothing but the index
    // ends the loop, so it must be below the field's count.
    for (int32 i = 0;; i++) {
        uint32 size;
        memcpy(&size, mBytes.data() + at, sizeof(size));
        const uint32 span = kItemHeader + Align8(size);
        if (i == index)
            return {at, span};
        at += span;
    }
}

MessageFields::Span MessageFields::FixedRun(const Field& field) const
{
    // The run without its trailing padding.
    return {ValuesOffset(field), uint32(field.count) * field.itemSize};
}

uint8* MessageFields::Splice(int32 field, uint32 at, uint32 removed, uint32 inserted)
{
    if (uint64(mBytes.size()) - removed + inserted > kMaxBytes)
        return nullptr;
    try {
        // Only the difference in length is inserted or erased, so equal lengths move nothing.
        if (inserted > removed)
            mBytes.insert(mBytes.begin() + at + removed, inserted - removed, 0);
        else
            mBytes.erase(mBytes.begin() + at + inserted, mBytes.begin() + at + removed);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Clears reused bytes too; callers rely on this for the NUL after a name and for zero padding.
    if (inserted != 0)
        memset(mBytes.data() + at, 0, inserted);
    // Unsigned wrap-around makes the same addition shrink or grow.
    const uint32 delta = inserted - removed;
    // Replacing 16 bytes by 8 gives a delta of 2^32 - 8, and adding that subtracts 8.
    mFields[field].size += delta;
    for (size_t i = size_t(field) + 1; i < mFields.size(); i++)
        mFields[i].offset += delta;
    return mBytes.data() + at;
}

const void* MessageFields::Detach(const void* data, uint32 size, std::vector<uint8>& holder) const
{
    const uint8* bytes = static_cast<const uint8*>(data);
    // std::less orders pointers into unrelated memory, which the plain operator does not
    // guarantee.
    const std::less<const uint8*> before;
    if (size == 0 || before(bytes, mBytes.data()) || !before(bytes, mBytes.data() + mBytes.size()))
        return data;
    holder.assign(bytes, bytes + size);
    return holder.data();
}

void MessageFields::WriteVariableItem(uint8* at, const void* data, uint32 size)
{
    memcpy(at, &size, sizeof(size));
    // An empty item is just its header, and its data pointer is not touched.
    if (size != 0)
        memcpy(at + kItemHeader, data, size);
}
