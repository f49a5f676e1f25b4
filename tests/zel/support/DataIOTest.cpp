/*
 * Exercises the position-based streams: one over a caller's buffer, writable or read-only, and one
 * that owns a growing buffer. The shared seek and read rules run as a parameterized suite over a
 * 10-byte stream of each kind, built by a factory from the fixture's buffer. The remaining tests
 * cover where the kinds differ: refused writes, cuts at a fixed end, and growth with zeroed gaps.
 * Offsets near the 64-bit limits recur, because adding a length to them overflows.
 */
#include "zel/support/DataIO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

std::string Contents(const ZMallocIO& io)
{
    return std::string(static_cast<const char*>(io.Buffer()), io.BufferLength());
}

off_t_z SizeOf(const ZPositionIO& io)
{
    // GetSize answers through the pointer, so a failed call leaves -1, which no real size equals.
    off_t_z size = -1;
    EXPECT_EQ(io.GetSize(&size), Z_OK);
    return size;
}

// The same seek rules hold for every stream kind; each fixture makes a 10-byte stream.
struct StreamKind {
    const char* name;
    // The memory kinds work directly on the passed buffer, which therefore has to outlive the
    // stream; the malloc kind is filled from it.
    std::function<std::unique_ptr<ZPositionIO>(char* buffer)> make;
};

class SeekTest : public testing::TestWithParam<StreamKind> {
protected:
    void SetUp() override
    {
        memcpy(mBuffer, "0123456789", 10);
        mIO = GetParam().make(mBuffer);
    }

    // Declared before mIO, so the stream is destroyed first and never outlives the bytes it points
    // to. It holds exactly ten digits and no terminator.
    char mBuffer[10];
    std::unique_ptr<ZPositionIO> mIO;
};

TEST_P(SeekTest, MovesByWhence)
{
    struct Case {
        off_t_z offset;
        int32 whence;
        off_t_z expected;
    };
    // The cases share one stream and depend on their order: 4, then 3 further on is 7, then 2 back
    // is 5. Seeking past the end, as to 25, is allowed.
    const Case cases[] = {
        {4, SEEK_SET, 4},
        {3, SEEK_CUR, 7},
        {-2, SEEK_CUR, 5},
        {0, SEEK_END, 10},
        {-10, SEEK_END, 0},
        {25, SEEK_SET, 25},
        {-3, SEEK_END, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mIO->Seek(c.offset, c.whence), c.expected) << c.offset << "/" << c.whence;
        EXPECT_EQ(mIO->Position(), c.expected);
    }
}

TEST_P(SeekTest, RefusesBadSeeksAndKeepsThePosition)
{
    mIO->Seek(4, SEEK_SET);
    // From position 4 in a 10-byte stream, -5 relative to the position and -11 relative to the end
    // both land on -1. INT64_MAX relative to the position would overflow, so it has to be refused
    // before the sum is used.
    EXPECT_EQ(mIO->Seek(-1, SEEK_SET), Z_BAD_VALUE);
    EXPECT_EQ(mIO->Seek(-5, SEEK_CUR), Z_BAD_VALUE);
    EXPECT_EQ(mIO->Seek(-11, SEEK_END), Z_BAD_VALUE);
    EXPECT_EQ(mIO->Seek(INT64_MAX, SEEK_CUR), Z_BAD_VALUE);
    EXPECT_EQ(mIO->Seek(INT64_MIN, SEEK_CUR), Z_BAD_VALUE);
    EXPECT_EQ(mIO->Seek(0, 42), Z_BAD_VALUE);
    EXPECT_EQ(mIO->Position(), 4);
}

TEST_P(SeekTest, ReadsAtThePositionAndMovesIt)
{
    char out[8] = {};
    mIO->Seek(6, SEEK_SET);
    EXPECT_EQ(mIO->Read(out, 3), 3);
    EXPECT_EQ(std::string(out, 3), "678");
    // Only the byte at 9 is left, so a request for 8 returns the short count 1. At the end, or
    // beyond it, a read returns 0 rather than an error.
    EXPECT_EQ(mIO->Read(out, 8), 1);
    EXPECT_EQ(out[0], '9');
    EXPECT_EQ(mIO->Read(out, 8), 0);
    EXPECT_EQ(mIO->Position(), 10);
    mIO->Seek(100, SEEK_SET);
    EXPECT_EQ(mIO->Read(out, 8), 0);
    EXPECT_EQ(mIO->ReadAt(INT64_MAX, out, 8), 0);
    EXPECT_EQ(mIO->ReadAt(-1, out, 8), Z_BAD_VALUE);
    EXPECT_EQ(mIO->ReadAt(0, nullptr, 8), Z_BAD_VALUE);
    EXPECT_EQ(mIO->ReadAt(2, out, 0), 0);
}

std::unique_ptr<ZPositionIO> MakeMemory(char* buffer)
{
    return std::make_unique<ZMemoryIO>(static_cast<void*>(buffer), 10);
}

std::unique_ptr<ZPositionIO> MakeReadOnlyMemory(char* buffer)
{
    return std::make_unique<ZMemoryIO>(static_cast<const void*>(buffer), 10);
}

std::unique_ptr<ZPositionIO> MakeMalloc(char* buffer)
{
    auto io = std::make_unique<ZMallocIO>();
    // WriteAt leaves the position alone, so the new stream still starts at 0 like the other kinds.
    io->WriteAt(0, buffer, 10);
    return io;
}

INSTANTIATE_TEST_SUITE_P(AllStreams, SeekTest,
                         testing::Values(StreamKind{"Memory", MakeMemory},
                                         StreamKind{"ReadOnlyMemory", MakeReadOnlyMemory},
                                         StreamKind{"Malloc", MakeMalloc}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZMemoryIOTest, ReadOnlyStreamRefusesChanges)
{
    const char data[] = "abc";
    // The cast selects the constructor for const memory, and that choice alone makes the stream
    // read-only.
    ZMemoryIO io(static_cast<const void*>(data), 3);
    EXPECT_EQ(io.Write("x", 1), Z_NOT_ALLOWED);
    EXPECT_EQ(io.WriteAt(0, "x", 1), Z_NOT_ALLOWED);
    EXPECT_EQ(io.SetSize(1), Z_NOT_ALLOWED);
    EXPECT_EQ(io.Position(), 0);
    EXPECT_STREQ(data, "abc");
}

TEST(ZMemoryIOTest, WritesAreCutAtTheBufferEnd)
{
    char buffer[6] = "-----";
    ZMemoryIO io(static_cast<void*>(buffer), 5);
    io.Seek(3, SEEK_SET);
    // From offset 3 only two of the five bytes remain, so the write stores "XY" and returns 2. An
    // overflow error comes only when not a single byte fits.
    EXPECT_EQ(io.Write("XYZ", 3), 2);
    EXPECT_STREQ(buffer, "---XY");
    EXPECT_EQ(io.Position(), 5);
    EXPECT_EQ(io.Write("Q", 1), Z_BUFFER_OVERFLOW);
    EXPECT_EQ(io.WriteAt(INT64_MAX, "Q", 1), Z_BUFFER_OVERFLOW);
    EXPECT_EQ(io.WriteAt(-1, "Q", 1), Z_BAD_VALUE);
    EXPECT_EQ(io.WriteAt(0, nullptr, 1), Z_BAD_VALUE);
    // A write of zero bytes succeeds even at an offset beyond the buffer.
    EXPECT_EQ(io.WriteAt(9, "Q", 0), 0);
    // The stream was told of 5 bytes, so the sixth acts as a guard that must keep its terminator.
    EXPECT_EQ(buffer[5], '\0');
}

TEST(ZMemoryIOTest, SizeStaysWithinTheBuffer)
{
    char buffer[8] = "abcdefg";
    ZMemoryIO io(static_cast<void*>(buffer), 8);
    EXPECT_EQ(io.SetSize(3), Z_OK);
    EXPECT_EQ(SizeOf(io), 3);
    char out[8];
    // Reads stop at the size set by SetSize, 3, not at the buffer's capacity of 8.
    EXPECT_EQ(io.ReadAt(0, out, 8), 3);
    EXPECT_EQ(io.SetSize(9), Z_BUFFER_OVERFLOW);
    EXPECT_EQ(io.SetSize(-1), Z_BAD_VALUE);
    // Growing again uncovers zeros, not the old bytes.
    EXPECT_EQ(io.SetSize(5), Z_OK);
    EXPECT_EQ(io.ReadAt(0, out, 8), 5);
    EXPECT_EQ(std::string(out, 5), std::string("abc\0\0", 5));
    // A write past the size fills the gap with zeros.
    EXPECT_EQ(io.WriteAt(7, "Z", 1), 1);
    EXPECT_EQ(SizeOf(io), 8);
    EXPECT_EQ(std::string(buffer, 8), std::string("abc\0\0\0\0Z", 8));
    EXPECT_EQ(io.GetSize(nullptr), Z_BAD_VALUE);
}

TEST(ZMemoryIOTest, NullBufferIsAnEmptyStream)
{
    // The claimed length of 100 is ignored when there is no buffer: reads find the end at once and
    // writes find no room.
    ZMemoryIO io(static_cast<void*>(nullptr), 100);
    char out[4];
    EXPECT_EQ(SizeOf(io), 0);
    EXPECT_EQ(io.Read(out, 4), 0);
    EXPECT_EQ(io.Write("a", 1), Z_BUFFER_OVERFLOW);
}

TEST(ZMallocIOTest, WritesGrowTheBuffer)
{
    ZMallocIO io;
    EXPECT_EQ(io.BufferLength(), 0u);
    EXPECT_EQ(io.Write("hello", 5), 5);
    EXPECT_EQ(io.Write(" world", 6), 6);
    EXPECT_EQ(Contents(io), "hello world");
    EXPECT_EQ(io.Position(), 11);
    EXPECT_EQ(io.WriteAt(0, "J", 1), 1);
    EXPECT_EQ(Contents(io), "Jello world");
    EXPECT_EQ(io.Position(), 11);
}

TEST(ZMallocIOTest, GapsReadAsZero)
{
    ZMallocIO io;
    io.SetBlockSize(4);
    io.Write("ab", 2);
    // The seek itself allocates nothing visible; the one-byte write at 1000 makes the length 1001
    // and has to grow far beyond a single block of 4.
    io.Seek(1000, SEEK_SET);
    EXPECT_EQ(io.Write("z", 1), 1);
    ASSERT_EQ(io.BufferLength(), 1001u);
    std::string contents = Contents(io);
    EXPECT_EQ(contents.substr(0, 2), "ab");
    EXPECT_EQ(contents.substr(2, 998), std::string(998, '\0'));
    EXPECT_EQ(contents[1000], 'z');
}

TEST(ZMallocIOTest, ShrinkingAndGrowingClearsOldBytes)
{
    ZMallocIO io;
    io.Write("abcdef", 6);
    EXPECT_EQ(io.SetSize(2), Z_OK);
    EXPECT_EQ(Contents(io), "ab");
    EXPECT_EQ(io.SetSize(4), Z_OK);
    EXPECT_EQ(Contents(io), std::string("ab\0\0", 4));
    EXPECT_EQ(io.SetSize(-4), Z_BAD_VALUE);
    EXPECT_EQ(SizeOf(io), 4);
}

TEST(ZMallocIOTest, RefusesWritesWhoseEndOverflows)
{
    ZMallocIO io;
    io.Write("abc", 3);
    // Offset plus length would exceed INT64_MAX. The tests ask only for a negative result, not for
    // a particular code, and the last check shows the old contents survive the refusals.
    EXPECT_LT(io.WriteAt(INT64_MAX, "x", 1), 0);
    EXPECT_LT(io.WriteAt(INT64_MAX - 1, "xyz", 3), 0);
    EXPECT_EQ(io.WriteAt(-1, "x", 1), Z_BAD_VALUE);
    EXPECT_EQ(io.WriteAt(0, nullptr, 1), Z_BAD_VALUE);
    EXPECT_LT(io.SetSize(INT64_MAX), 0);
    EXPECT_EQ(Contents(io), "abc");
}

TEST(ZMallocIOTest, ManySmallWritesKeepEveryByte)
{
    ZMallocIO io;
    // A block size of zero must not keep the buffer from growing.
    io.SetBlockSize(0);
    std::string expected;
    for (int i = 0; i < 200000; i++) {
        char c = char('0' + i % 10);
        // The assertion stops at the first failed write instead of reporting up to 200000
        // failures.
        ASSERT_EQ(io.Write(&c, 1), 1);
        expected += c;
    }
    EXPECT_EQ(Contents(io), expected);
    EXPECT_EQ(SizeOf(io), 200000);
}

TEST(ZMallocIOTest, ReadsBackWhatWasWritten)
{
    ZMallocIO io;
    io.Write("0123456789", 10);
    io.Seek(2, SEEK_SET);
    char out[4];
    EXPECT_EQ(io.Read(out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "2345");
    EXPECT_EQ(io.Position(), 6);
}

}  // namespace
