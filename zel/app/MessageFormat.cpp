/*
 * Turns a message's fields into one run of bytes and back. Write emits a 20-byte header and then
 * each field in index order, into a buffer that FlattenedSize measured beforehand, so the
 * measuring and writing walks must agree byte for byte. Read checks the header, then takes
 * everything else through one bounded Reader, field by field and item by item. A nested message
 * goes through Read again with one level less and no fields to fill, so it is checked but stored
 * as plain bytes.
 */
#include "zel/app/MessageFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "zel/support/TypeConstants.h"

// Stored values are copied to and from the flattened form byte for byte, which makes them
// little-endian only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "the flattened form assumes a little-endian host");

namespace {

constexpr char kMagic[4] = {'Z', 'M', 'S', 'G'};
constexpr uint32 kVersion = 1;
constexpr uint32 kFixedSizeFlag = 1;
// Four uint32 values, 4 * 4 = 16. The name's own bytes and the item sizes are counted apart.
constexpr size_t kFieldHeaderSize = 16;  // name length, type, flags, count
// 4 + 4 + 4 = 12. Read starts its Reader here because MessageSize has already checked those three
// values.
constexpr size_t kWhatOffset = 12;       // after the magic, the version and the size

// Has no end to check against, so the buffer must have room for everything written.
class Writer {
public:
    explicit Writer(uint8* out) : mAt(out) {}

    void UInt32(uint32 value) { Bytes(&value, sizeof(value)); }
    void Bytes(const void* data, size_t size)
    {
        // memcpy must not be given a null pointer even for zero bytes, so empty data is skipped.
        if (size != 0)
            memcpy(mAt, data, size);
        mAt += size;
    }

private:
    uint8* mAt;
};

// Hands out bytes only while they remain.
class Reader {
public:
    Reader(const uint8* data, size_t size) : mAt(data), mEnd(data + size) {}

    size_t Remaining() const { return size_t(mEnd - mAt); }
    bool UInt32(uint32* value)
    {
        const uint8* bytes;
        if (!Bytes(sizeof(*value), &bytes))
            return false;
        // Copied rather than read through a cast pointer: after a name of 3 bytes, for example,
        // the numbers that follow are not aligned.
        memcpy(value, bytes, sizeof(*value));
        return true;
    }
    bool Bytes(size_t size, const uint8** bytes)
    {
        // Compares with what is left instead of advancing first, so a huge size cannot overflow
        // the pointer. A refusal leaves the position where it was.
        if (size > Remaining())
            return false;
        *bytes = mAt;
        mAt += size;
        return true;
    }

private:
    const uint8* mAt;
    const uint8* mEnd;
};

void WriteField(Writer& writer, const MessageFields& fields, int32 field)
{
    const int32 count = fields.CountAt(field);
    writer.UInt32(fields.NameLengthAt(field));
    writer.Bytes(fields.NameAt(field), fields.NameLengthAt(field));
    writer.UInt32(fields.TypeAt(field));
    writer.UInt32(fields.IsFixedSizeAt(field) ? kFixedSizeFlag : 0);
    writer.UInt32(uint32(count));
    // Item 0 is fetched without looking at the count, so a field must hold at least one item.
    // ReadField likewise refuses a count of 0.
    MessageFields::Item item = fields.ItemAt(field, 0);
    if (fields.IsFixedSizeAt(field)) {
        // Fixed-size items lie one after the other.
        writer.UInt32(item.size);
        writer.Bytes(item.data, size_t(item.size) * uint32(count));
        return;
    }
    for (int32 i = 0; i < count; i++) {
        // Each item is reached from the one before, so `item` must still hold the previous one
        // here.
        if (i > 0)
            item = fields.NextItem(field, item);
        writer.UInt32(item.size);
        writer.Bytes(item.data, item.size);
    }
}

// Must mirror WriteField. A field "argv" with two items of 3 and 5 bytes takes 16 + 4 + (4 + 3) +
// (4 + 5) = 36 bytes; with two fixed-size items of 4 bytes the size is stored once, giving 16 + 4
// + 4 + 8 = 32.
size_t FieldSize(const MessageFields& fields, int32 field)
{
    const int32 count = fields.CountAt(field);
    size_t size = kFieldHeaderSize + fields.NameLengthAt(field);
    MessageFields::Item item = fields.ItemAt(field, 0);
    if (fields.IsFixedSizeAt(field))
        return size + sizeof(uint32) + size_t(item.size) * uint32(count);
    for (int32 i = 0; i < count; i++) {
        if (i > 0)
            item = fields.NextItem(field, item);
        size += sizeof(uint32) + item.size;
    }
    return size;
}

// Sorting brings equal names together, so comparing neighbours is enough. It reorders the caller's
// vector.
bool HasDuplicates(std::vector<std::string_view>& names)
{
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) != names.end();
}

// A nested message must be a whole flattened message, no more and no less.
status_t CheckNested(const uint8* item, uint32 size, int32 nestingLeft)
{
    // The length test must come before MessageSize, which reads the header unchecked. An invalid
    // header gives 0, which cannot equal a size of at least 20. With nestingLeft 1, one nested
    // message passes, but anything nested inside it gets 0 and is refused.
    if (nestingLeft <= 0 || size < MessageFormat::kHeaderSize || MessageFormat::MessageSize(item) != size)
        return Z_BAD_DATA;
    uint32 what;
    return MessageFormat::Read(item, size, nestingLeft - 1, &what, nullptr);
}

status_t ReadItems(Reader& reader, type_code type, bool fixedSize, uint32 count, int32 nestingLeft,
                   std::string_view name, MessageFields* fields)
{
    uint32 itemSize = 0;
    // The product is taken in 64 bits: 65536 items of 65536 bytes would wrap to 0 in 32. A size of
    // 0 is refused because such items use up no input, so nothing but the count would end the
    // loop.
    if (fixedSize && (!reader.UInt32(&itemSize) || itemSize == 0 || uint64(itemSize) * count > reader.Remaining()))
        return Z_BAD_DATA;
    for (uint32 i = 0; i < count; i++) {
        uint32 size = itemSize;
        const uint8* item;
        // Every variable-size item costs at least the 4 bytes of its size, so a false count soon
        // runs out of input.
        if ((!fixedSize && !reader.UInt32(&size)) || !reader.Bytes(size, &item))
            return Z_BAD_DATA;
        if (type == Z_MESSAGE_TYPE) {
            const status_t status = CheckNested(item, size, nestingLeft);
            if (status != Z_OK)
                return status;
        }
        if (!fields)
            continue;
        // The first item creates the field and the rest go to the last field, so Create must put
        // new fields at the end.
        const status_t status = i == 0 ? fields->Create(name.data(), uint32(name.size()), type, fixedSize, item, size)
                                       : fields->Append(fields->CountFields() - 1, item, size);
        if (status != Z_OK)
            return status;
    }
    return Z_OK;
}

status_t ReadField(Reader& reader, int32 nestingLeft, std::vector<std::string_view>& names, MessageFields* fields)
{
    uint32 nameLength, type, flags, count;
    const uint8* name;
    // The order follows the bytes, and memchr runs only once the whole name is known to be there.
    if (!reader.UInt32(&nameLength) || !reader.Bytes(nameLength, &name) || memchr(name, 0, nameLength) ||
        !reader.UInt32(&type) || !reader.UInt32(&flags) || !reader.UInt32(&count))
        return Z_BAD_DATA;
    // Unknown flag bits are refused rather than ignored. The upper limit on the count is there
    // because MessageFields counts in int32.
    if (type == Z_ANY_TYPE || (flags & ~kFixedSizeFlag) != 0 || count == 0 || count > uint32(INT32_MAX))
        return Z_BAD_DATA;
    const std::string_view nameView(reinterpret_cast<const char*>(name), nameLength);
    // Collected even when no fields are being filled, so duplicates inside nested messages are
    // found too. The views point into the input, which must outlive them.
    names.push_back(nameView);
    return ReadItems(reader, type, (flags & kFixedSizeFlag) != 0, count, nestingLeft, nameView, fields);
}

}  // namespace

size_t MessageFormat::FlattenedSize(const MessageFields& fields)
{
    size_t size = kHeaderSize;
    for (int32 i = 0; i < fields.CountFields(); i++)
        size += FieldSize(fields, i);
    return size;
}

void MessageFormat::Write(uint32 what, const MessageFields& fields, size_t size, uint8* out)
{
    Writer writer(out);
    writer.Bytes(kMagic, sizeof(kMagic));
    writer.UInt32(kVersion);
    writer.UInt32(uint32(size));
    writer.UInt32(what);
    writer.UInt32(uint32(fields.CountFields()));
    for (int32 i = 0; i < fields.CountFields(); i++)
        WriteField(writer, fields, i);
}

// Reads 12 bytes unchecked, so the caller must have at least those. The result is not compared
// with the buffer, which is left to the caller.
uint32 MessageFormat::MessageSize(const uint8* header)
{
    uint32 version, size;
    memcpy(&version, header + 4, sizeof(version));
    memcpy(&size, header + 8, sizeof(size));
    if (memcmp(header, kMagic, sizeof(kMagic)) != 0 || version != kVersion || size < kHeaderSize)
        return 0;
    return size;
}

status_t MessageFormat::Read(const uint8* data, size_t size, int32 nestingLeft, uint32* what, MessageFields* fields)
{
    if (fields)
        fields->Clear();
    if (size < kHeaderSize)
        return Z_BAD_DATA;
    const uint32 total = MessageSize(data);
    // Bytes beyond the message are allowed: 60 bytes of message in a buffer of 100 are read and
    // the other 40 ignored.
    if (total == 0 || total > size)
        return Z_BAD_DATA;
    Reader reader(data + kWhatOffset, total - kWhatOffset);
    uint32 count;
    if (!reader.UInt32(what) || !reader.UInt32(&count))
        return Z_BAD_DATA;
    std::vector<std::string_view> names;
    for (uint32 i = 0; i < count; i++) {
        const status_t status = ReadField(reader, nestingLeft, names, fields);
        if (status != Z_OK)
            return status;
    }
    // Inside the message's own size nothing may be left over.
    if (reader.Remaining() != 0 || HasDuplicates(names))
        return Z_BAD_DATA;
    return Z_OK;
}
