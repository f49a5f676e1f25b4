// The flattened form of ZMessage: round trips through buffers and streams, the documented
// byte layout, and refusal of truncated, corrupted and hostile input.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/zel/app/MessageTestSupport.h"
#include "zel/app/ZMessage.h"
#include "zel/support/DataIO.h"

namespace {

// Hand-made flattened bytes, little-endian.
class Flat {
public:
    // Writes the lowest byte first by shifting 0, 8, 16 and 24 bits, so the result does not depend
    // on the byte order of the machine running the test. U32(0x80000000) appends 00 00 00 80.
    Flat& U32(uint32 value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            mBytes.push_back(char(value >> shift));
        return *this;
    }
    // Appends exactly the characters of the view, with neither a length before them nor a NUL
    // after them. A caller that wants a terminator must count it into the view, as GoldenFields()
    // does.
    Flat& Text(std::string_view text)
    {
        mBytes.insert(mBytes.end(), text.begin(), text.end());
        return *this;
    }
    Flat& Bytes(const std::vector<char>& bytes)
    {
        mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Writes the part of a field that comes before its items: the name's length without a NUL, the
    // name, then type, flags and item count, 16 bytes plus the name in all. The caller appends the
    // item sizes and item bytes, which lets a test make them disagree with the count given here.
    Flat& Field(std::string_view name, type_code type, uint32 flags, uint32 count)
    {
        return U32(uint32(name.size())).Text(name).U32(type).U32(flags).U32(count);
    }
    const std::vector<char>& Get() const { return mBytes; }

private:
    std::vector<char> mBytes;
};

// The values for the 20 header bytes that Message() writes. The field count comes first so that
// Header{2} sets it alone and leaves the rest valid. Designated initializers must follow the order
// of these members.
struct Header {
    uint32 fieldCount;
    // Added to the true size when Message() fills in the size word. It changes only what the
    // header claims, not how many bytes follow.
    int64 sizeAdjust = 0;
    std::string_view magic = "ZMSG";
    uint32 version = 1;
    uint32 what = 'test';
};

// Puts the header in front of the fields: magic, version, total size, what and field count, four
// bytes each. A field count that does not match the fields is written as given.
std::vector<char> Message(const Header& header, const Flat& fields)
{
    Flat flat;
    // The total includes the header itself, so no fields at all gives 20, and an adjustment of -1
    // then gives 19. The sum is made in 64 bits, because a negative adjustment must not wrap
    // before the final conversion.
    const uint32 size = uint32(20 + int64(fields.Get().size()) + header.sizeAdjust);
    flat.Text(header.magic).U32(header.version).U32(size).U32(header.what).U32(header.fieldCount).Bytes(fields.Get());
    return flat.Get();
}

// One valid int32 field "n" = 5 and one string field "s" = "hi".
Flat GoldenFields()
{
    // With flag 1 a single item size precedes all the values; with flag 0 each item has its own
    // size in front. The fields take 25 and 24 bytes. The view of "hi" has length 3 because the
    // stored string includes its NUL.
    return Flat().Field("n", Z_INT32_TYPE, 1, 1).U32(4).U32(5).Field("s", Z_STRING_TYPE, 0, 1).U32(3).Text(
        std::string_view("hi", 3));
}

// Must describe the same two fields, in the same order, as GoldenFields(), since the layout test
// compares the two byte for byte.
ZMessage GoldenMessage()
{
    ZMessage message('test');
    message.AddInt32("n", 5);
    message.AddString("s", "hi");
    return message;
}

// Reads every value of every field through FindData and the accessor of its type, so that a
// sanitizer sees any read past an item's bytes.
void TouchEveryValue(const ZMessage& message)
{
    const char* name;
    type_code type;
    int32 count;
    // Counts the field index up until GetInfo() no longer answers Z_OK, which is how the walk ends
    // after the last field.
    for (int32 field = 0; message.GetInfo(Z_ANY_TYPE, field, &name, &type, &count) == Z_OK; field++) {
        for (int32 i = 0; i < count; i++) {
            const void* data;
            ssize_t size;
            ASSERT_EQ(message.FindData(name, type, i, &data, &size), Z_OK);
            // The sum is volatile so that the compiler has to perform the reads; otherwise it
            // could drop the loop and a sanitizer would have nothing to check.
            volatile char sum = 0;
            for (ssize_t b = 0; b < size; b++)
                sum = char(sum + static_cast<const char*>(data)[b]);
            const char* text;
            entry_ref ref;
            ZMessage nested;
            int32 number;
            ZRect rect;
            // The statuses are ignored on purpose: a field has one type, so the accessors of other
            // types are expected to fail. What matters is that none of them reads outside the
            // item.
            message.FindString(name, i, &text);
            message.FindRef(name, i, &ref);
            message.FindMessage(name, i, &nested);
            message.FindInt32(name, i, &number);
            message.FindRect(name, i, &rect);
        }
    }
}

// Starts from a message that already has a code and a field, so an empty message with code 0
// afterwards can only be the work of Unflatten(). The length is separate from the vector so that
// callers can present just a prefix of the bytes.
void ExpectRefusedAndEmpty(const std::vector<char>& bytes, size_t length, const char* what)
{
    ZMessage message('prev');
    message.AddInt32("previous", 1);
    EXPECT_EQ(message.Unflatten(bytes.data(), ssize_t(length)), Z_BAD_DATA) << what << ", length " << length;
    EXPECT_TRUE(message.IsEmpty()) << what;
    EXPECT_EQ(message.what, 0u) << what;
}

TEST(MessageFlattenTest, EveryTypeSurvivesARoundTrip)
{
    const ZMessage original = RichMessage();
    const std::vector<char> bytes = FlatBytes(original);
    ASSERT_EQ(ssize_t(bytes.size()), original.FlattenedSize());

    ZMessage back;
    ASSERT_EQ(back.Unflatten(bytes.data(), ssize_t(bytes.size())), Z_OK);
    EXPECT_TRUE(SameMessage(back, original));
    EXPECT_EQ(back.what, uint32('rich'));
    // The default is the opposite of the stored value, so a lost item fails here instead of
    // passing by chance. The same holds for the defaults in the checks below.
    EXPECT_FALSE(back.GetBool("flag", 1, true));
    // The lowest int32 is written as a subtraction because 2147483648 does not fit an int, so
    // negating it would give a wider type.
    EXPECT_EQ(back.GetInt32("int32", 1, 0), -2147483647 - 1);
    EXPECT_EQ(back.GetPointer("pointer", nullptr), &gRichPointerTarget);
    EXPECT_EQ(back.GetRect("rect", ZRect()), ZRect(1, 2, 30, 40));
    EXPECT_STREQ(back.GetString("string", 2, ""), "third, longer than eight bytes");
    entry_ref ref;
    ASSERT_EQ(back.FindRef("ref", 1, &ref), Z_OK);
    EXPECT_EQ(ref, entry_ref(9, 10, nullptr));
    ZMessage inner;
    ASSERT_EQ(back.FindMessage("message", &inner), Z_OK);
    EXPECT_EQ(inner.GetInt64("big", 0), -1234567890123LL);
    const char* name = nullptr;
    ASSERT_EQ(back.GetInfo(Z_ANY_TYPE, 0, &name, nullptr), Z_OK);
    EXPECT_STREQ(name, "flag");

    ZMessage empty('none');
    const std::vector<char> emptyBytes = FlatBytes(empty);
    EXPECT_EQ(emptyBytes.size(), 20u);
    // The target still holds every field of the first round trip. Unflattening a message without
    // fields must drop them all and take over the new code.
    ASSERT_EQ(back.Unflatten(emptyBytes.data(), ssize_t(emptyBytes.size())), Z_OK);
    EXPECT_TRUE(back.IsEmpty());
    EXPECT_EQ(back.what, uint32('none'));
}

TEST(MessageFlattenTest, BytesFollowTheDocumentedLayout)
{
    // The expected bytes are built by hand and not by Flatten(). A round trip alone would miss a
    // mistake made in the same way by writer and reader; this comparison shows it.
    const std::vector<char> expected = Message(Header{2}, GoldenFields());
    EXPECT_EQ(FlatBytes(GoldenMessage()), expected);
    // 20 bytes of header, 25 for "n" and 24 for "s".
    EXPECT_EQ(expected.size(), 69u);
    EXPECT_EQ(std::string_view(expected.data(), 4), "ZMSG");
}

TEST(MessageFlattenTest, FlattenNeedsRoomAndUnflattenIgnoresWhatFollows)
{
    const ZMessage message = GoldenMessage();
    // Seven spare bytes, filled with a marker, follow the room the message needs: 69 + 7 = 76.
    std::vector<char> buffer(size_t(message.FlattenedSize()) + 7, 'x');
    // One byte too few, 68 for a message of 69, has to be refused as a whole.
    EXPECT_EQ(message.Flatten(buffer.data(), message.FlattenedSize() - 1), Z_BUFFER_OVERFLOW);
    EXPECT_EQ(message.Flatten(nullptr, 100), Z_BAD_VALUE);
    ASSERT_EQ(message.Flatten(buffer.data(), ssize_t(buffer.size())), Z_OK);
    // The last spare byte keeps its marker, so Flatten() did not fill the buffer to the end merely
    // because it was told of the room.
    EXPECT_EQ(buffer.back(), 'x');

    ZMessage back;
    // All 76 bytes are passed in. The size in the header says that the message ends after 69, and
    // the markers behind it must not count as an error.
    ASSERT_EQ(back.Unflatten(buffer.data(), ssize_t(buffer.size())), Z_OK);
    EXPECT_TRUE(SameMessage(back, message));
}

TEST(MessageFlattenTest, EveryTruncationIsRefused)
{
    const std::vector<char> bytes = FlatBytes(RichMessage());
    // Covers each proper prefix, from no bytes at all to one byte short. The full length is left
    // out because it is the valid message.
    for (size_t length = 0; length < bytes.size(); length++)
        ExpectRefusedAndEmpty(bytes, length, "truncated");
}

// A complete field with one fixed-size item: 16 bytes and the name from Field(), then the item
// size 4 and the value. A negative value goes through uint32 and keeps its bit pattern.
Flat Int32Field(std::string_view name, int32 value)
{
    return Flat().Field(name, Z_INT32_TYPE, 1, 1).U32(4).U32(uint32(value));
}

// A nested-message field whose item declares `declared` bytes and holds `bytes`.
Flat NestedField(const std::vector<char>& bytes, size_t declared)
{
    return Flat().Field("m", Z_MESSAGE_TYPE, 0, 1).U32(uint32(declared)).Bytes(bytes);
}

TEST(MessageFlattenTest, HostileInputIsRefused)
{
    const std::vector<char> nested = FlatBytes(GoldenMessage());
    // Here the nested header still claims 69 bytes while only 68 are left, so the item and the
    // message inside it disagree.
    const std::vector<char> nestedCut(nested.begin(), nested.end() - 1);
    std::vector<char> nestedWithTail = nested;
    nestedWithTail.push_back(0);
    const std::string_view hi("hi", 3);
    // Message() computes a matching total size, so except in the cases that use sizeAdjust the
    // outer size is right and the refusal has to come from the defect named. In "bytes left after
    // the fields", for instance, a count of 1 covers the 25 bytes of "n" and leaves the 24 bytes
    // of "s" over. A new case should likewise break one rule at a time.
    const struct {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"bad magic", Message(Header{.fieldCount = 2, .magic = "ZMSH"}, GoldenFields())},
        {"unknown version", Message(Header{.fieldCount = 2, .version = 2}, GoldenFields())},
        {"size below the header", Message(Header{.fieldCount = 0, .sizeAdjust = -1}, Flat())},
        {"size past the buffer", Message(Header{.fieldCount = 2, .sizeAdjust = 1}, GoldenFields())},
        {"size cutting the last field", Message(Header{.fieldCount = 2, .sizeAdjust = -1}, GoldenFields())},
        {"size far past the buffer", Message(Header{.fieldCount = 2, .sizeAdjust = 0x7fff0000}, GoldenFields())},
        {"more fields than present", Message(Header{3}, GoldenFields())},
        {"field count 2^32 - 1", Message(Header{0xffffffff}, GoldenFields())},
        {"bytes left after the fields", Message(Header{1}, GoldenFields())},
        {"name length past the end", Message(Header{1}, Flat().U32(0xffffffff).Text("n"))},
        {"name holding a NUL", Message(Header{1}, Int32Field(std::string_view("a\0b", 3), 5))},
        {"any-type field", Message(Header{1}, Flat().Field("n", Z_ANY_TYPE, 1, 1).U32(4).U32(5))},
        {"unknown flag", Message(Header{1}, Flat().Field("n", Z_INT32_TYPE, 3, 1).U32(4).U32(5))},
        {"no items", Message(Header{1}, Flat().Field("n", Z_INT32_TYPE, 1, 0).U32(4))},
        {"count 2^31", Message(Header{1}, Flat().Field("n", Z_INT32_TYPE, 1, 0x80000000).U32(4).U32(5))},
        {"fixed count past the bytes", Message(Header{1}, Flat().Field("n", Z_INT32_TYPE, 1, 0x7fffffff).U32(4))},
        {"fixed items of size 0", Message(Header{1}, Flat().Field("n", 'RAWT', 1, 1000).U32(0))},
        {"fixed item size 2^32 - 1", Message(Header{1}, Flat().Field("n", 'RAWT', 1, 1).U32(0xffffffff).U32(5))},
        {"variable count past the bytes",
         Message(Header{1}, Flat().Field("s", Z_STRING_TYPE, 0, 0x7fffffff).U32(3).Text(hi))},
        {"variable item past the end", Message(Header{1}, Flat().Field("s", Z_STRING_TYPE, 0, 1).U32(4).Text(hi))},
        {"variable item size 2^32 - 1",
         Message(Header{1}, Flat().Field("s", Z_STRING_TYPE, 0, 1).U32(0xffffffff).Text(hi))},
        {"duplicate names", Message(Header{2}, Int32Field("n", 5).Bytes(Int32Field("n", 6).Get()))},
        {"duplicate names of other types",
         Message(Header{2}, Int32Field("n", 5).Field("n", 'RAWT', 0, 1).U32(1).Text("x"))},
        {"nested garbage", Message(Header{1}, NestedField(std::vector<char>(24, 'Z'), 24))},
        {"nested message with a tail", Message(Header{1}, NestedField(nestedWithTail, nestedWithTail.size()))},
        {"nested message cut short", Message(Header{1}, NestedField(nestedCut, nestedCut.size()))},
        {"nested message longer than its item", Message(Header{1}, NestedField(nested, nested.size() + 1))},
    };
    for (const auto& c : cases)
        ExpectRefusedAndEmpty(c.bytes, c.bytes.size(), c.what);

    ZMessage message;
    // A null buffer or a negative length is a mistake in the call, not in the data, and so has its
    // own status, Z_BAD_VALUE.
    EXPECT_EQ(message.Unflatten(nullptr, 10), Z_BAD_VALUE);
    EXPECT_EQ(message.Unflatten(nested.data(), -1), Z_BAD_VALUE);
}

// The counterpart of the hostile cases: forms close to the refused ones that have to be accepted.
// A name of length 0 is legal, and so is a varying item of 0 bytes followed by one of 1 byte.
TEST(MessageFlattenTest, TheHandMadeFormsThatAreValidAreAccepted)
{
    const std::vector<char> nested = FlatBytes(GoldenMessage());
    const struct {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"golden", Message(Header{2}, GoldenFields())},
        {"empty name", Message(Header{1}, Int32Field("", 5))},
        {"empty variable item", Message(Header{1}, Flat().Field("r", 'RAWT', 0, 2).U32(0).U32(1).Text("x"))},
        {"nested message", Message(Header{1}, NestedField(nested, nested.size()))},
    };
    for (const auto& c : cases) {
        ZMessage message;
        EXPECT_EQ(message.Unflatten(c.bytes.data(), ssize_t(c.bytes.size())), Z_OK) << c.what;
        // Flattening again must give the identical bytes, so nothing was dropped or normalised
        // while reading.
        EXPECT_EQ(FlatBytes(message), c.bytes) << c.what;
    }
}

// Every single-byte corruption either is refused or gives a message whose values can all be
// read without going past their bytes and which flattens to the corrupted bytes again.
TEST(MessageFlattenTest, CorruptedBytesAreRefusedOrReadSafely)
{
    const std::vector<char> original = FlatBytes(RichMessage());
    // The patterns flip all bits, the lowest bit and the highest bit. XOR with a nonzero value
    // changes the byte in each case, so no round tests the original. On a length or count, 0x01
    // gives a value off by one, while 0x80 in its top byte gives a huge one.
    for (const unsigned char pattern : {0xffu, 0x01u, 0x80u}) {
        for (size_t at = 0; at < original.size(); at++) {
            std::vector<char> bytes = original;
            bytes[at] = char(bytes[at] ^ pattern);
            ZMessage message;
            const status_t status = message.Unflatten(bytes.data(), ssize_t(bytes.size()));
            // Refusal is a fine outcome, provided that it is reported as bad data and leaves no
            // half-read fields behind.
            if (status != Z_OK) {
                EXPECT_EQ(status, Z_BAD_DATA) << "byte " << at;
                EXPECT_TRUE(message.IsEmpty());
                continue;
            }
            TouchEveryValue(message);
            // Some corruptions, such as a changed digit in a number, still form a valid message.
            // Comparing with the corrupted bytes shows that the reader took the change as it
            // stood.
            EXPECT_EQ(FlatBytes(message), bytes) << "byte " << at;
        }
    }
}

TEST(MessageFlattenTest, NestingIsBoundedWhenReading)
{
    // Wraps a leaf message the given number of times, so chain(0) is the leaf alone. AddMessage()
    // stores a copy, which is why the inner message can then be overwritten with its wrapper.
    auto chain = [](int32 levels) {
        ZMessage message('leaf');
        for (int32 level = 0; level < levels; level++) {
            ZMessage outer('nest');
            outer.AddMessage("inner", message);
            message = std::move(outer);
        }
        return FlatBytes(message);
    };
    // The limit itself is still allowed; one more level is refused. Checking both sides fixes the
    // boundary exactly.
    const std::vector<char> deepest = chain(ZMessage::kMaxNesting);
    ZMessage message;
    EXPECT_EQ(message.Unflatten(deepest.data(), ssize_t(deepest.size())), Z_OK);
    ExpectRefusedAndEmpty(chain(ZMessage::kMaxNesting + 1), chain(ZMessage::kMaxNesting + 1).size(), "too deep");
}

// A stream that hands out at most a few bytes per call and may fail after a number of bytes.
class TrickleIO : public ZDataIO {
public:
    // The default limit is never reached, so a stream made without it does not fail. One vector
    // serves as the source for Read() and the target for Write().
    TrickleIO(std::vector<char> bytes, size_t failAfter = SIZE_MAX) : mBytes(std::move(bytes)), mFailAfter(failAfter) {}

    // Gives at most three bytes and never crosses the failure point. With a limit of 10 and enough
    // data, the calls give 3, 3, 3 and 1 bytes, and the next one fails. Without a failure, the end
    // of the data is reported as 0 bytes.
    ssize_t Read(void* buffer, size_t size) override
    {
        if (mAt >= mFailAfter)
            return Z_IO_ERROR;
        const size_t count = std::min({size, size_t(3), mBytes.size() - mAt, mFailAfter - mAt});
        // At the end of an empty stream the vector's data pointer may be null, and memcpy must not
        // be given a null pointer even for 0 bytes.
        if (count != 0)
            memcpy(buffer, mBytes.data() + mAt, count);
        mAt += count;
        return ssize_t(count);
    }
    // Appends up to three bytes per call. The limit is checked only before writing, so a limit of
    // 10 lets the stream grow to 12 bytes before the next call fails.
    ssize_t Write(const void* buffer, size_t size) override
    {
        if (mBytes.size() >= mFailAfter)
            return Z_DEVICE_FULL;
        const size_t count = std::min(size, size_t(3));
        mBytes.insert(mBytes.end(), static_cast<const char*>(buffer), static_cast<const char*>(buffer) + count);
        return ssize_t(count);
    }
    const std::vector<char>& Bytes() const { return mBytes; }

private:
    std::vector<char> mBytes;
    size_t mFailAfter;
    size_t mAt = 0;
};

TEST(MessageFlattenTest, StreamsCarryMessagesOneAfterAnother)
{
    const ZMessage first = RichMessage();
    const ZMessage second = GoldenMessage();
    ZMallocIO stream;
    ssize_t written = 0;
    ASSERT_EQ(first.Flatten(&stream, &written), Z_OK);
    EXPECT_EQ(written, first.FlattenedSize());
    ASSERT_EQ(second.Flatten(&stream), Z_OK);
    EXPECT_EQ(stream.BufferLength(), size_t(first.FlattenedSize() + second.FlattenedSize()));

    // Writing left the position at the end; without going back to the start, the first read would
    // find no message.
    stream.Seek(0, SEEK_SET);
    ZMessage back;
    ASSERT_EQ(back.Unflatten(&stream), Z_OK);
    EXPECT_TRUE(SameMessage(back, first));
    // Works only if the first read stopped exactly at the end of its message. Reading ahead would
    // swallow the start of the second one.
    ASSERT_EQ(back.Unflatten(&stream), Z_OK);
    EXPECT_TRUE(SameMessage(back, second));
    // Nothing is left in the stream, so not even a header can be read. The message from the
    // previous read must be gone as well.
    EXPECT_EQ(back.Unflatten(&stream), Z_BAD_DATA);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(MessageFlattenTest, StreamsWithShortReadsAndWritesWork)
{
    const ZMessage message = RichMessage();
    // Since each call accepts at most three bytes, Flatten() has to go on with the rest after a
    // short write, and Unflatten() likewise after a short read.
    TrickleIO out({});
    ASSERT_EQ(message.Flatten(&out), Z_OK);
    EXPECT_EQ(out.Bytes(), FlatBytes(message));

    TrickleIO in(out.Bytes());
    ZMessage back;
    ASSERT_EQ(back.Unflatten(&in), Z_OK);
    EXPECT_TRUE(SameMessage(back, message));
}

TEST(MessageFlattenTest, StreamFailuresAndTruncationsAreReported)
{
    const std::vector<char> bytes = FlatBytes(RichMessage());
    // The lengths stop before the header, inside it, right after its 20 bytes, halfway through and
    // one byte before the end.
    for (size_t length : {size_t(0), size_t(5), size_t(20), bytes.size() / 2, bytes.size() - 1}) {
        TrickleIO truncated(std::vector<char>(bytes.begin(), bytes.begin() + ptrdiff_t(length)));
        ZMessage message('prev');
        message.AddBool("kept", true);
        EXPECT_EQ(message.Unflatten(&truncated), Z_BAD_DATA) << length;
        EXPECT_TRUE(message.IsEmpty());
        EXPECT_EQ(message.what, 0u);

        // This stream holds the whole message but reports an error after the same number of bytes.
        // An error must come back as the stream's own status, while a mere end of data counts as
        // bad data.
        TrickleIO failing(bytes, length);
        EXPECT_EQ(message.Unflatten(&failing), Z_IO_ERROR) << length;
    }

    // A header that promises far more than the stream holds.
    std::vector<char> lying = Message(Header{.fieldCount = 2, .sizeAdjust = 0x7ff00000}, GoldenFields());
    // The header claims 0x7ff00000 bytes more than the 69 in the stream. The answer has to be bad
    // data, so the claimed size cannot be taken as proof that the bytes exist.
    TrickleIO lyingStream(lying);
    ZMessage message;
    EXPECT_EQ(message.Unflatten(&lyingStream), Z_BAD_DATA);

    TrickleIO full({}, 10);
    EXPECT_EQ(RichMessage().Flatten(&full), Z_DEVICE_FULL);
    // The cast gives the null pointer a stream type and so selects the overload for streams.
    EXPECT_EQ(message.Flatten(static_cast<ZDataIO*>(nullptr)), Z_BAD_VALUE);
    EXPECT_EQ(message.Unflatten(static_cast<ZDataIO*>(nullptr)), Z_BAD_VALUE);
}

}  // namespace
