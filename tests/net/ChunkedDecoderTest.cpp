// The chunked coding fed in every possible split: the body must not depend on where the
// packets of a reply end.

#include <gtest/gtest.h>

#include <string>

#include "net/ChunkedDecoder.h"

namespace {

// Each test hands pieces of a chunked body to Decode, which runs them through a fresh
// ChunkedDecoder and reports the outcome, the body bytes and how much input was consumed. The
// table of cases drives the two split tests. The last two tests bring their own input to check
// exactly where a body counts as ended.
struct Decoded {
    bool failed = false;
    bool done = false;
    std::string data;
    size_t used = 0;
};

// Feeds the pieces in order; within a piece, Take is called until it consumed everything.
Decoded Decode(const std::vector<std::string>& pieces)
{
    ChunkedDecoder decoder;
    Decoded out;
    for (const std::string& piece : pieces) {
        size_t at = 0;
        // Bytes after the end of the body are left alone and do not count as used.
        while (at < piece.size() && !decoder.Done()) {
            uint32 dataBytes = 0;
            int32 used = decoder.Take(reinterpret_cast<const uint8*>(piece.data() + at), uint32(piece.size() - at),
                                      &dataBytes);
            if (used < 0) {
                out.failed = true;
                return out;
            }
            // The body bytes of a call lie at the front of what it consumed, so they are copied
            // from the old position before it moves on.
            out.data.append(piece, at, dataBytes);
            at += size_t(used);
            out.used += size_t(used);
        }
    }
    out.done = decoder.Done();
    return out;
}

struct Case {
    const char* name;
    std::string body;
    // When false, decoding must fail and the data field is not compared.
    bool ok;
    std::string data;
};

const Case kCases[] = {
    {"extension", "5;name=value\r\nhello\r\n0\r\n\r\n", true, "hello"},
    {"upper-case hex", "A\r\n0123456789\r\n0\r\n\r\n", true, "0123456789"},
    {"two chunks", "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", true, "abcde"},
    {"trailer", "1\r\nx\r\n0\r\nExpires: never\r\n\r\n", true, "x"},
    {"bare LF", "2\nab\n0\n\n", true, "ab"},
    {"size with blanks", " 2 \r\nab\r\n0\r\n\r\n", true, "ab"},
    {"no digits", "zz\r\nab\r\n0\r\n\r\n", false, ""},
    {"overflowing size", "FFFFFFFFFFFFFFFFF\r\n", false, ""},
    {"over-long line", "1;" + std::string(300, 'x') + "\r\n", false, ""},
};

TEST(ChunkedDecoderTest, EveryTwoPieceSplitGivesTheSameBody)
{
    for (const Case& c : kCases) {
        // The cuts at 0 and at the full size leave one piece empty, so the undivided body is
        // tested too: the 8 bytes of "bare LF" give 9 cuts.
        for (size_t cut = 0; cut <= c.body.size(); cut++) {
            Decoded decoded = Decode({c.body.substr(0, cut), c.body.substr(cut)});
            EXPECT_EQ(!c.ok, decoded.failed) << c.name << " cut at " << cut;
            if (c.ok) {
                EXPECT_TRUE(decoded.done) << c.name << " cut at " << cut;
                EXPECT_EQ(c.data, decoded.data) << c.name << " cut at " << cut;
                // Size lines, line ends and the trailer count as used, not just the data.
                EXPECT_EQ(c.body.size(), decoded.used) << c.name;
            }
        }
    }
}

TEST(ChunkedDecoderTest, ByteByByte)
{
    for (const Case& c : kCases) {
        std::vector<std::string> bytes;
        for (char byte : c.body)
            bytes.emplace_back(1, byte);
        Decoded decoded = Decode(bytes);
        EXPECT_EQ(!c.ok, decoded.failed) << c.name;
        if (c.ok) {
            EXPECT_EQ(c.data, decoded.data) << c.name;
        }
    }
}

TEST(ChunkedDecoderTest, StopsAtTheEndOfTheBody)
{
    Decoded decoded = Decode({"1\r\na\r\n0\r\n\r\nHTTP/1.1 200 OK\r\n"});
    EXPECT_TRUE(decoded.done);
    // The 11 bytes of the chunked body are used; the status line behind them stays for the next
    // reply.
    EXPECT_EQ(std::string("1\r\na\r\n0\r\n\r\n").size(), decoded.used);
}

TEST(ChunkedDecoderTest, MissingLastChunkIsNotDone)
{
    // The last input has its zero chunk but lacks the blank line that ends the trailer.
    for (const char* cut : {"5\r\nhel", "5\r\nhello\r\n", "5\r\nhello\r\n0\r\n"}) {
        Decoded decoded = Decode({cut});
        EXPECT_FALSE(decoded.failed) << cut;
        EXPECT_FALSE(decoded.done) << cut;
    }
}

}  // namespace
