// Whole lines out of the connection's ring buffer: line ends in any packeting, lines longer
// than the buffer, and the bound at, under and over its length.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/Buffer.h"
#include "net/LineReader.h"

namespace {

using Strings = std::vector<std::string>;

struct Read {
    Strings lines;
    bool refused = false;
};

// Every line the reader gives after the packets arrived one by one, each fed in as the
// buffer makes room (so that lines longer than the buffer come through it in pieces).
Read Lines(const Strings& packets, size_t max = LineReader::kMaxLine, uint32 bufferSize = 4096)
{
    Buffer buffer(bufferSize);
    LineReader reader(max);
    Read read;
    std::string line;
    auto drain = [&] {
        for (;;) {
            LineReader::Step step = reader.Next(buffer, line);
            if (step == LineReader::Step::TooLong)
                read.refused = true;
            if (step != LineReader::Step::Line)
                return;
            read.lines.push_back(line);
        }
    };
    for (const std::string& packet : packets) {
        size_t at = 0;
        while (at < packet.size() && !read.refused) {
            uint32 room = 0;
            uint8* space = buffer.GetWriteBuffer(&room);
            uint32 n = std::min<uint32>(room, uint32(packet.size() - at));
            memcpy(space, packet.data() + at, n);
            buffer.WriteBuffer(n);
            at += n;
            drain();
        }
    }
    return read;
}

TEST(LineReaderTest, LineEndsInAnyPacketing)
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
    for (const Case& c : cases) {
        EXPECT_EQ(c.lines, Lines(c.packets).lines) << c.packets[0];
        // The same through a buffer of 4 bytes, whose storage wraps inside every line.
        EXPECT_EQ(c.lines, Lines(c.packets, LineReader::kMaxLine, 4).lines) << c.packets[0];
    }
}

// A line of any length up to the bound is one line, whatever follows it and however it
// arrives; one byte more refuses the line instead of cutting it, so its rest is never read
// as a line of its own.
TEST(LineReaderTest, LinesAtAndAroundTheBound)
{
    constexpr size_t kBound = 40;
    struct Case {
        size_t length;
        const char* end;
        bool split;  // the line end arrives in a packet of its own
        bool whole;
    } cases[] = {
        {kBound - 2, "\r\n", false, true}, {kBound - 1, "\r\n", false, true}, {kBound - 1, "\r\n", true, true},
        {kBound, "\r\n", false, true},     {kBound, "\r\n", true, true},      {kBound, "\n", false, true},
        {kBound, "\r", false, true},       {kBound + 1, "\r\n", false, false}, {kBound + 1, "\n", true, false},
        {kBound * 3, "\r\n", false, false},
    };
    for (uint32 bufferSize : {4096u, 16u}) {
        for (const Case& c : cases) {
            std::string text(c.length, 'x');
            Strings packets = c.split ? Strings{text, std::string(c.end) + "Next: 1\r\n\r\n"}
                                      : Strings{text + c.end + "Next: 1\r\n\r\n"};
            Read read = Lines(packets, kBound, bufferSize);
            std::string label = std::to_string(c.length) + (c.split ? " split " : " ") + std::to_string(bufferSize);
            if (c.whole) {
                EXPECT_FALSE(read.refused) << label;
                EXPECT_EQ((Strings{text, "Next: 1", ""}), read.lines) << label;
            } else {
                EXPECT_TRUE(read.refused) << label;
                EXPECT_EQ(Strings{}, read.lines) << label;
            }
        }
    }
}

// The old line buffer held 1,023 bytes: a header of exactly that length followed by CR LF
// gave an empty line after it and ended the head early. Lines of the old length and of the
// real bound pass whole.
TEST(LineReaderTest, LongHeadersAreReadWholeUpToTheBound)
{
    for (size_t length : {size_t(1022), size_t(1023), size_t(1024), size_t(2000), LineReader::kMaxLine}) {
        std::string header = "Set-Cookie: a=" + std::string(length - 14, 'v');
        Read read = Lines({header + "\r\nContent-Type: text/plain\r\n\r\nbody"});
        EXPECT_EQ((Strings{header, "Content-Type: text/plain", ""}), read.lines) << length;
    }
    std::string over = "Location: /" + std::string(LineReader::kMaxLine, 'p');
    Read read = Lines({over + "\r\nContent-Length: 5\r\n\r\n"});
    EXPECT_TRUE(read.refused);
    EXPECT_TRUE(read.lines.empty());
}

TEST(LineReaderTest, ARefusalHoldsUntilReset)
{
    Buffer buffer(64);
    LineReader reader(4);
    std::string line;
    const char bytes[] = "abcdefg\r\nok\r\n";
    uint32 room = 0;
    memcpy(buffer.GetWriteBuffer(&room), bytes, sizeof(bytes) - 1);
    buffer.WriteBuffer(sizeof(bytes) - 1);
    EXPECT_EQ(LineReader::Step::TooLong, reader.Next(buffer, line));
    EXPECT_EQ(LineReader::Step::TooLong, reader.Next(buffer, line));
    reader.Reset();
    buffer.Reset();
    memcpy(buffer.GetWriteBuffer(&room), "ok\r\n", 4);
    buffer.WriteBuffer(4);
    EXPECT_EQ(LineReader::Step::Line, reader.Next(buffer, line));
    EXPECT_EQ("ok", line);
}

}  // namespace
