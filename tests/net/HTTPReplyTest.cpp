// The lines of a reply as the transfer reads them.

#include <gtest/gtest.h>

#include "net/HTTPReply.h"

namespace {

// Feeds single reply lines, written as literals, to the parsing functions and compares what comes
// back, with no socket or buffer involved. The tests share no state and can run in any order. All
// but the last walk a table whose rows pair an input with the expected result, and print the input
// on a mismatch, so a failure names its row.
TEST(HTTPReplyTest, StatusLines)
{
    struct Case {
        const char* line;
        bool ok;
        // A line without a version counts as 1.0, so "HTTP 302 Moved" gives 1, 0 and 302. The code
        // must be exactly three digits and at least 100: 2000, 20 and 099 are all refused.
        int32 major, minor, code;
    } cases[] = {
        {"HTTP/1.1 200 OK", true, 1, 1, 200},
        {"HTTP/1.0 404 Not Found", true, 1, 0, 404},
        {"HTTP/1.1 304", true, 1, 1, 304},
        {"HTTP/2.0 200 OK", true, 2, 0, 200},
        {"HTTP 302 Moved", true, 1, 0, 302},
        {"HTTP/1.1 100 Continue", true, 1, 1, 100},
        {"HTTP/1.1 2000 OK", false, 0, 0, 0},
        {"HTTP/1.1 20 OK", false, 0, 0, 0},
        {"HTTP/1.1 099 Low", false, 0, 0, 0},
        {"HTTP/1.1200 OK", false, 0, 0, 0},
        {"HTTP/99999999999.1 200 OK", false, 0, 0, 0},
        {"<html><body>", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"http/1.1 200 OK", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        StatusLine status;
        EXPECT_EQ(c.ok, ParseStatusLine(c.line, status)) << c.line;
        // Refused rows carry zeros only to fill the struct; what the parser leaves in status after
        // a failure is not part of the contract tested here.
        if (c.ok) {
            EXPECT_EQ(c.major, status.major) << c.line;
            EXPECT_EQ(c.minor, status.minor) << c.line;
            EXPECT_EQ(c.code, status.code) << c.line;
        }
    }
}

// The name is lowercased and ends at the first blank or colon, so "X-Odd Name: v" gives "x-odd".
// The value starts after the first colon, which keeps the later one in the Set-Cookie row, and
// loses its outer blanks.
TEST(HTTPReplyTest, HeaderLines)
{
    struct Case {
        const char* line;
        const char* name;
        const char* value;
    } cases[] = {
        {"Content-Type: text/html", "content-type", "text/html"},
        {"Content-Type : text/html", "content-type", "text/html"},
        {"X-Odd Name: v", "x-odd", "v"},
        {"Location:   /next  ", "location", "/next"},
        {"Empty:", "empty", ""},
        {"NoColonAtAll", "nocolonatall", ""},
        {"Set-Cookie: a=b; path=/: x", "set-cookie", "a=b; path=/: x"},
    };
    for (const auto& c : cases) {
        ZString name, value;
        SplitHeaderLine(c.line, name, value);
        EXPECT_STREQ(c.name, name.String()) << c.line;
        EXPECT_STREQ(c.value, value.String()) << c.line;
    }
}

TEST(HTTPReplyTest, ContentLengths)
{
    struct Case {
        const char* value;
        // -1 marks a value that is not a plain decimal number, which keeps it apart from a real
        // length of 0. 4294967296 is 2^32 and would become 0 in 32 bits; the twenty-digit row
        // exceeds int64 and must not wrap.
        int64 length;
    } cases[] = {{"0", 0}, {"100", 100}, {"4294967296", 4294967296LL}, {"-5", -1}, {"12abc", -1},
                 {"", -1}, {"99999999999999999999", -1}, {"1 2", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.length, ParseContentLength(c.value)) << c.value;
}

// One header value may list several challenges, and Basic need not come first. The comma inside
// the quoted "auth, auth-int" must not end a challenge, and Basic without a realm does not count.
TEST(HTTPReplyTest, BasicChallenges)
{
    struct Case {
        const char* value;
        bool basic;
        const char* realm;
    } cases[] = {
        {"Basic realm=\"Staff only\"", true, "Staff only"},
        {"basic realm=plain", true, "plain"},
        {"Basic realm=\"say \\\"hi\\\"\", charset=\"UTF-8\"", true, "say \"hi\""},
        {"Basic charset=\"UTF-8\", realm=\"r\"", true, "r"},
        {"Digest realm=\"d\", qop=\"auth, auth-int\", Basic realm=\"b\"", true, "b"},
        {"Digest realm=\"d\", nonce=\"x\"", false, ""},
        {"Negotiate", false, ""},
        {"Basic", false, ""},
        {"Basicrealm=\"x\"", false, ""},
    };
    for (const auto& c : cases) {
        ZString realm;
        EXPECT_EQ(c.basic, ParseBasicChallenge(c.value, realm)) << c.value;
        if (c.basic) {
            EXPECT_STREQ(c.realm, realm.String()) << c.value;
        }
    }
}

TEST(HTTPReplyTest, Tokens)
{
    EXPECT_TRUE(HasToken("close", "close"));
    EXPECT_TRUE(HasToken("keep-alive, Close", "close"));
    EXPECT_TRUE(HasToken("gzip, chunked", "chunked"));
    // A token has to match a whole list element; a plain substring search would find "close" here.
    EXPECT_FALSE(HasToken("not-close", "close"));
    EXPECT_FALSE(HasToken("", "close"));
}

}  // namespace
