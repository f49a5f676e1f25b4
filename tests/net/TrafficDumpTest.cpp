// The "--dump" trace: secrets never printed, binary data as a hex dump.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "net/ConnectionInfo.h"
#include "net/SSLConnectionInfo.h"
#include "net/TrafficDump.h"

namespace {

// Checks the trace's text helpers on fixed byte strings, then the trace itself by sending it to a
// temporary file. Output and the enabled flag are static state of TrafficDump, so the last test
// puts both back before it closes the file.
TEST(TrafficDumpTest, SecretHeaderValuesAreRedacted)
{
    std::string sent =
        "GET / HTTP/1.1\r\nAuthorization: Basic dXNlcjpwdw==\r\nCookie: session=42\r\nHost: h\r\n\r\n";
    EXPECT_STREQ(
        "GET / HTTP/1.1\r\nAuthorization: [redacted]\r\nCookie: [redacted]\r\nHost: h\r\n\r\n",
        TrafficDump::Redact(sent.data(), sent.size()).String());
    // The lower-case name shows that case is ignored in matching and kept in the output. The whole
    // value goes, "; path=/" included.
    std::string received = "HTTP/1.1 200 OK\r\nset-cookie: id=7; path=/\r\nProxy-Authorization: x\r\n";
    EXPECT_STREQ("HTTP/1.1 200 OK\r\nset-cookie: [redacted]\r\nProxy-Authorization: [redacted]\r\n",
                 TrafficDump::Redact(received.data(), received.size()).String());
}

TEST(TrafficDumpTest, HexDumpLines)
{
    // 18 bytes: 16 fill the first row, and the last two start a row at offset 0x10, where the
    // unprintable 0x01 shows as a dot.
    std::string bytes = "ABCDEFGHIJKLMNOP\x01Q";
    EXPECT_STREQ(
        "00000000  4142 4344 4546 4748  494A 4B4C 4D4E 4F50 ABCDEFGHIJKLMNOP\n"
        "00000010  0151                                     .Q\n",
        TrafficDump::HexDump(bytes.data(), bytes.size()).String());
    // An odd last byte stands alone as two digits, and padding keeps the text column in place.
    std::string odd = "abc";
    EXPECT_STREQ("00000000  6162 63                                  abc\n",
                 TrafficDump::HexDump(odd.data(), odd.size()).String());
}

TEST(TrafficDumpTest, BinaryWhenMoreThanAQuarterIsOdd)
{
    std::string text = "plain text\r\n";
    std::string zeros(4, '\0');
    // Two odd bytes of five are 40 percent, above the quarter.
    std::string mixed = "abc" + std::string(2, '\xff');
    EXPECT_FALSE(TrafficDump::LooksBinary(text.data(), text.size(), DumpSide::Plain));
    EXPECT_TRUE(TrafficDump::LooksBinary(zeros.data(), zeros.size(), DumpSide::Plain));
    // The same zeros count as odd on the plain side only.
    EXPECT_FALSE(TrafficDump::LooksBinary(zeros.data(), zeros.size(), DumpSide::Secure));
    EXPECT_TRUE(TrafficDump::LooksBinary(mixed.data(), mixed.size(), DumpSide::Secure));
}

// A connection's end is told once, when the connection goes (whatever became of its
// sockets before), for plain and secure connections alike.
TEST(TrafficDumpTest, ClosedWhenTheConnectionGoes)
{
    FILE* trace = tmpfile();
    ASSERT_NE(trace, nullptr);
    TrafficDump::SetOutput(trace);
    TrafficDump::SetEnabled(true);
    auto* plain = new ConnectionInfo(ZString("h.test"), 80);
    auto* secure = new SSLConnectionInfo(ZString("h.test"), 443);
    char expected[160];
    // Formatted while both objects live, as their addresses may not be used after the delete.
    snprintf(expected, sizeof expected, "***** Connection %p closed *****\n***** SSL Connection %p closed *****\n",
        static_cast<void*>(plain), static_cast<void*>(secure));
    delete plain;
    delete secure;
    TrafficDump::SetEnabled(false);
    TrafficDump::SetOutput(nullptr);
    // Needed between writing and reading one stdio stream; it also flushes what was written.
    rewind(trace);
    std::string text;
    char piece[512];
    size_t n;
    while ((n = fread(piece, 1, sizeof piece, trace)) > 0)
        text.append(piece, n);
    fclose(trace);
    EXPECT_EQ(text, expected);
}

}  // namespace
