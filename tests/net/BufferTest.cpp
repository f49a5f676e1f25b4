// The ring buffer between a connection and a transfer: runs of bytes across the wrap of its
// storage. (Lines out of it: LineReaderTest.)

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/Buffer.h"

namespace {

void Put(Buffer& buffer, const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        uint32 room = 0;
        uint8* space = buffer.GetWriteBuffer(&room);
        ASSERT_GT(room, 0u);
        uint32 n = std::min<uint32>(room, uint32(bytes.size() - at));
        memcpy(space, bytes.data() + at, n);
        buffer.WriteBuffer(n);
        at += n;
    }
}

TEST(BufferTest, SizeIsAPowerOfTwo)
{
    struct Case {
        uint32 asked, size;
    } cases[] = {{4096, 4096}, {3000, 4096}, {0, 1}, {1, 1}, {5, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(c.size, Buffer(c.asked).Size()) << c.asked;
}

TEST(BufferTest, RunsWrapAroundTheStorage)
{
    Buffer buffer(8);
    Put(buffer, "abcdef");
    buffer.ReadBuffer(5);
    Put(buffer, "ghijk");  // fills the 8 bytes: "f" + "ghijk" pending, wrapping at the end
    uint32 room = 0;
    buffer.GetWriteBuffer(&room);
    EXPECT_EQ(2u, room);
    uint32 length = 0;
    uint8* run = buffer.GetReadBuffer(&length);
    EXPECT_EQ("fgh", std::string(reinterpret_cast<char*>(run), length));
    buffer.ReadBuffer(length);
    run = buffer.GetReadBuffer(&length);
    EXPECT_EQ("ijk", std::string(reinterpret_cast<char*>(run), length));
    buffer.ReadBuffer(length);
    EXPECT_EQ(0u, buffer.Pending());
}

TEST(BufferTest, NeverHoldsMoreThanItsSize)
{
    Buffer buffer(4);
    Put(buffer, "abcd");
    uint32 room = 7;
    buffer.GetWriteBuffer(&room);
    EXPECT_EQ(0u, room);
    buffer.WriteBuffer(3);
    EXPECT_EQ(4u, buffer.Pending());
}

}  // namespace
