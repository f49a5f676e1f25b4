// The ring buffer between a connection and a transfer: lines out of arbitrary packets, and
// runs of bytes across the wrap of its storage.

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

// Every line the buffer gives, after the packets arrived one by one.
std::vector<std::string> Lines(const std::vector<std::string>& packets, int32 max = 1024)
{
    Buffer buffer(4096);
    std::vector<std::string> lines;
    std::vector<char> line(size_t(max) + 1);
    for (const std::string& packet : packets) {
        Put(buffer, packet);
        while (buffer.ReadLine(line.data(), max) == 0)
            lines.push_back(line.data());
    }
    return lines;
}

using Strings = std::vector<std::string>;

TEST(BufferTest, LineEndsInAnyPacketing)
{
    struct Case {
        Strings packets;
        Strings lines;
    } cases[] = {
        {{"HTTP/1.1 200 OK\r\n\r\n"}, {"HTTP/1.1 200 OK", ""}},
        {{"a\n\rb\r\n"}, {"a", "b"}},
        {{"a\r\rb\r\n"}, {"a", "", "b"}},
        {{"a\nb\n"}, {"a", "b"}},
        // A CR LF split between packets is one line end.
        {{"a\r", "\nb\r\n"}, {"a", "b"}},
        {{"a\r", "b\r\n"}, {"a", "b"}},
        {{"par", "tial", " line\r\n"}, {"partial line"}},
        {{"no end yet"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, Lines(c.packets)) << c.packets[0];
}

TEST(BufferTest, LongLineComesInPieces)
{
    std::string longLine(1100, 'x');
    Strings lines = Lines({longLine + "\r\n"}, 1024);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(1023u, lines[0].size());
    EXPECT_EQ(77u, lines[1].size());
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
