// What a transfer gives the cookie jar and takes from it, and the "--dump" trace of the same
// exchange, which must not show the cookies.

#include <cstdio>

#include "foundation/URLParser.h"
#include "net/TrafficDump.h"
#include "tests/net/NetTestSupport.h"

namespace {

// One transfer against a scripted server exercises both directions of the cookie exchange while
// its trace goes to a temporary file. The jar's line must reach the request and the reply's cookie
// must reach the jar, yet neither value may appear in the trace.
class CookieAndDumpTest : public NetTest {};

TEST_F(CookieAndDumpTest, CookiesTravelAndStayOutOfTheTrace)
{
    RecordingJar jar;
    jar.mLine = "Cookie: session=SECRET42\r\n";
    CookieJar::Install(&jar);
    FILE* trace = tmpfile();
    TrafficDump::SetOutput(trace);
    TrafficDump::SetEnabled(true);
    ScriptedServer server({Reply("HTTP/1.1 200 OK\r\nSet-Cookie: id=SECRET7; path=/\r\nContent-Type: text/plain\r\n"
                                 "Content-Length: 2\r\n\r\nok")});
    Fetched fetched = Fetch(server.URL("/c"));
    TrafficDump::SetEnabled(false);
    TrafficDump::SetOutput(nullptr);
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(std::vector<std::string>{"127.0.0.1 id=SECRET7; path=/"}, jar.mSet);
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_NE(std::string::npos, server.Requests()[0].bytes.find("\r\nCookie: session=SECRET42\r\n"));
    // The stream stands at its end after the writing, and C requires repositioning before it is
    // read.
    rewind(trace);
    std::string text;
    char piece[4096];
    size_t n;
    while ((n = fread(piece, 1, sizeof(piece), trace)) > 0)
        text.append(piece, n);
    fclose(trace);
    // An empty trace would pass the search for SECRET, so these lines must be found first.
    EXPECT_NE(std::string::npos, text.find("established *****"));
    EXPECT_NE(std::string::npos, text.find("Cookie: [redacted]"));
    EXPECT_NE(std::string::npos, text.find("Set-Cookie: [redacted]"));
    // Both cookie values begin with SECRET, so one search covers both.
    EXPECT_EQ(std::string::npos, text.find("SECRET"));
}

}  // namespace
