/*
 * Converts one node's attribute record between its struct and its file bytes. Encode writes the
 * header and then the attributes in vector order; DecodeInto walks the same layout through a
 * bounds-checked Reader and fills its result as far as the bytes hold out. Decode and Salvage
 * share that pass and differ in what they do with a partial result: Decode refuses it, Salvage
 * returns it. A change to the layout has to be made in Encode and in the decoding functions
 * together.
 */
#include "zel/storage/SidecarRecord.h"

#include <cstring>
#include <unordered_set>

#include "zel/storage/StorageDefs.h"

namespace {

constexpr char kMagic[4] = {'Z', 'A', 'T', 'R'};
constexpr uint32 kVersion = 1;

// Shifting instead of copying memory gives the lowest byte first on every host: 0x0102 with a
// count of 2 appends 02, then 01.
void PutBytes(std::vector<uint8>* out, uint64 value, int count)
{
    for (int i = 0; i < count; i++)
        out->push_back(uint8(value >> (8 * i)));
}

// `mOffset` never passes `mSize`, so `mSize - mOffset` cannot wrap, and comparing against what
// remains avoids the overflow that `mOffset + count` could have. A failed Get or Take leaves the
// offset where it was.
class Reader {
public:
    Reader(const uint8* bytes, size_t size) : mBytes(bytes), mSize(size) {}

    bool Get(uint64* value, int count)
    {
        if (mSize - mOffset < size_t(count))
            return false;
        *value = 0;
        for (int i = 0; i < count; i++)
            *value |= uint64(mBytes[mOffset + i]) << (8 * i);
        mOffset += size_t(count);
        return true;
    }
    // Hands out a pointer into the caller's bytes, not a copy, so it must be used while those
    // bytes live.
    bool Take(size_t count, const uint8** start)
    {
        if (mSize - mOffset < count)
            return false;
        *start = mBytes + mOffset;
        mOffset += count;
        return true;
    }
    bool AtEnd() const { return mOffset == mSize; }

private:
    const uint8* mBytes;
    size_t mSize;
    size_t mOffset = 0;
};

bool DecodeAttribute(Reader& reader, std::pair<std::string, AttrValue>* attribute)
{
    uint64 nameLength, type, size;
    const uint8* name;
    const uint8* data;
    // The order matters: each length is read and checked before the Take that relies on it. Names
    // have 1 to 255 bytes, and one with a NUL inside is refused because the store's interface
    // takes names as C strings and could not ask for it.
    if (!reader.Get(&nameLength, 2) || nameLength == 0 || nameLength >= uint64(Z_ATTR_NAME_LENGTH) ||
        !reader.Take(nameLength, &name) || memchr(name, 0, nameLength) || !reader.Get(&type, 4) ||
        !reader.Get(&size, 4) || size > kMaxAttrValueSize || !reader.Take(size, &data))
        return false;
    attribute->first.assign(reinterpret_cast<const char*>(name), nameLength);
    attribute->second.type = type_code(type);
    attribute->second.data.assign(data, data + size);
    return true;
}

}  // namespace

std::vector<uint8> SidecarRecord::Encode() const
{
    std::vector<uint8> out(kMagic, kMagic + 4);
    PutBytes(&out, kVersion, 4);
    PutBytes(&out, uint64(birthSeconds), 8);
    PutBytes(&out, birthNanoseconds, 4);
    PutBytes(&out, attributes.size(), 4);
    for (const auto& [name, value] : attributes) {
        PutBytes(&out, name.size(), 2);
        out.insert(out.end(), name.begin(), name.end());
        PutBytes(&out, value.type, 4);
        PutBytes(&out, value.data.size(), 4);
        out.insert(out.end(), value.data.begin(), value.data.end());
    }
    return out;
}

namespace {

// Reads as much of a record as is whole: `result` gets the header's birth time and every
// attribute up to the first damaged one. True only for a whole, well-formed record.
bool DecodeInto(const uint8* bytes, size_t size, SidecarRecord* result)
{
    if (!bytes || size < 4 || memcmp(bytes, kMagic, 4) != 0 || size > kMaxSidecarRecordSize)
        return false;
    Reader reader(bytes + 4, size - 4);
    uint64 version, seconds, nanoseconds, count;
    // The birth fields are set only after the whole header was read, so a cut header leaves the
    // result empty.
    if (!reader.Get(&version, 4) || version != kVersion || !reader.Get(&seconds, 8) ||
        !reader.Get(&nanoseconds, 4) || !reader.Get(&count, 4))
        return false;
    result->birthSeconds = int64(seconds);
    result->birthNanoseconds = uint32(nanoseconds);
    std::unordered_set<std::string> seen;
    bool whole = true;
    // `count` comes from the file and is not used to reserve memory; one that is too large ends at
    // the first attribute the remaining bytes cannot supply.
    for (uint64 i = 0; i < count; i++) {
        std::pair<std::string, AttrValue> attribute;
        if (!DecodeAttribute(reader, &attribute))
            return false;
        // A repeat makes the record malformed, but reading goes on so that Salvage still gets the
        // attributes after it.
        if (!seen.insert(attribute.first).second)
            whole = false;
        else
            result->attributes.push_back(std::move(attribute));
    }
    return whole && reader.AtEnd();
}

}  // namespace

status_t SidecarRecord::Decode(const uint8* bytes, size_t size, SidecarRecord* record)
{
    SidecarRecord result;
    if (!DecodeInto(bytes, size, &result))
        return Z_BAD_DATA;
    *record = std::move(result);
    return Z_OK;
}

SidecarRecord SidecarRecord::Salvage(const uint8* bytes, size_t size)
{
    SidecarRecord result;
    DecodeInto(bytes, size, &result);
    return result;
}

// The pointer leads into `attributes` and is lost when that vector grows or has elements erased.
AttrValue* SidecarRecord::Find(const std::string& name)
{
    for (auto& [key, value] : attributes) {
        if (key == name)
            return &value;
    }
    return nullptr;
}
