// The exact bytes of requests, and what never reaches a request line.

#include <gtest/gtest.h>

#include "net/HTTPRequest.h"

namespace {

// Builds requests from parsed URLs and compares them byte for byte with text assembled here, then
// checks hosts for which no request may be built. Each case goes from a URL string through Parse
// into an HTTPRequestParts, is adjusted by the case's own function, and ends in BuildHTTPRequest.
// SetURL has to run before ParseNetLocation, which works on the URL already stored.
URLParser Parse(const char* url)
{
    URLParser parser;
    parser.SetURL(url);
    parser.ParseNetLocation();
    return parser;
}

constexpr char kAccept[] = "Accept: image/gif, image/jpeg, image/pjpeg, image/png, */*\r\n";

// Fixes the order of the header lines: User-Agent, Accept, Host, then the optional ones. Each line
// in rest must bring its own CR LF, because the final one added here is the blank line that ends
// the head. A body therefore goes after the returned string, as the post case does with "a=1",
// whose 3 bytes give the Content-length.
std::string Expected(const std::string& requestLine, const std::string& host, const std::string& rest = "")
{
    return requestLine + "\r\nUser-Agent: UA\r\n" + kAccept + "Host: " + host + "\r\n" + rest + "\r\n";
}

TEST(HTTPRequestTest, ByteExactRequests)
{
    struct Case {
        const char* name;
        const char* url;
        // Lambdas without captures convert to this plain function pointer; a capturing one would
        // not compile in the table.
        void (*setup)(HTTPRequestParts&);
        std::string bytes;
    } cases[] = {
        {"query and port", "http://h:8080/a?b=c", [](HTTPRequestParts&) {}, Expected("GET /a?b=c HTTP/1.1", "h:8080")},
        {"the scheme's own port is left out", "http://h:80/a", [](HTTPRequestParts&) {},
         Expected("GET /a HTTP/1.1", "h")},
        {"a secure site's own port is left out", "https://h:443/a", [](HTTPRequestParts&) {},
         Expected("GET /a HTTP/1.1", "h")},
        {"port 80 of a secure site is kept", "https://h:80/a", [](HTTPRequestParts&) {},
         Expected("GET /a HTTP/1.1", "h:80")},
        {"empty path", "http://h", [](HTTPRequestParts&) {}, Expected("GET / HTTP/1.1", "h")},
        {"fragment and user stay out", "http://u:pw@h/p#frag", [](HTTPRequestParts&) {},
         Expected("GET /p HTTP/1.1", "h")},
        {"head", "http://h/x", [](HTTPRequestParts& p) { p.headersOnly = true; }, Expected("HEAD /x HTTP/1.1", "h")},
        {"post", "http://h/form", [](HTTPRequestParts& p) { p.formData = "a=1"; },
         Expected("POST /form HTTP/1.1", "h",
                  "Content-type: application/x-www-form-urlencoded\r\nContent-length: 3\r\n") +
             "a=1"},
        {"referrer, date, credential and cookies in order", "http://h/",
         [](HTTPRequestParts& p) {
             p.referrer = "http://r/";
             p.ifModifiedSince = "Sun, 06 Nov 1994 08:49:37 GMT";
             // The credential comes with a trailing CR LF, yet the expected text has a single line
             // end before Cookie. A line end at the tail is thus accepted, while one in the middle
             // drops the whole Authorization line.
             p.authorization = "dXNlcjpwdw==\r\n";
             // Unlike the referrer and the date, this is a complete header line, with its name and
             // line end included.
             p.cookieLine = "Cookie: a=b; c=d\r\n";
         },
         Expected("GET / HTTP/1.1", "h",
                  "Referer: http://r/\r\nIf-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
                  "Authorization: Basic dXNlcjpwdw==\r\nCookie: a=b; c=d\r\n")},
        {"proxy target without user and fragment", "http://u:pw@h:8080/p?q#f",
         [](HTTPRequestParts& p) { p.viaProxy = true; }, Expected("GET http://h:8080/p?q HTTP/1.1", "h:8080")},
        {"proxy target drops the default port", "http://h:80/p", [](HTTPRequestParts& p) { p.viaProxy = true; },
         Expected("GET http://h/p HTTP/1.1", "h")},
        {"blanks and line ends in the path are escaped", "http://h/a b\r\nX: y",
         [](HTTPRequestParts&) {}, Expected("GET /a%20b%0D%0AX:%20y HTTP/1.1", "h")},
        {"smuggled referrer is left out", "http://h/",
         [](HTTPRequestParts& p) { p.referrer = "http://r/\r\nX-Evil: 1"; }, Expected("GET / HTTP/1.1", "h")},
        {"smuggled cookie line is left out", "http://h/",
         [](HTTPRequestParts& p) { p.cookieLine = "Cookie: a=b\r\nX-Evil: 1\r\n"; },
         Expected("GET / HTTP/1.1", "h")},
        {"credential with a line end inside is left out", "http://h/",
         [](HTTPRequestParts& p) { p.authorization = "abc\r\nX-Evil: 1"; }, Expected("GET / HTTP/1.1", "h")},
    };
    for (const auto& c : cases) {
        URLParser url = Parse(c.url);
        HTTPRequestParts parts;
        // The parts keep only a pointer, so url is declared first and outlives them.
        parts.url = &url;
        parts.userAgent = "UA";
        c.setup(parts);
        ZString request;
        // A failed build ends the test here, since there would be no bytes worth comparing.
        ASSERT_TRUE(BuildHTTPRequest(parts, request)) << c.name;
        // Taking the length from the request rather than from a terminator makes a stray zero byte
        // show up as a difference.
        EXPECT_EQ(c.bytes, std::string(request.String(), size_t(request.Length()))) << c.name;
    }
}

TEST(HTTPRequestTest, HostThatCannotStandInAHostLineIsRefused)
{
    // A line end, a blank and an empty host in turn. In a path such bytes are escaped and the
    // request still goes out, but a host is refused outright, so the caller gets false instead of
    // an altered Host line.
    for (const char* hostile : {"http://h\r\nX: y/", "http://a b/", "http:///path"}) {
        URLParser url = Parse(hostile);
        HTTPRequestParts parts;
        parts.url = &url;
        ZString request;
        EXPECT_FALSE(BuildHTTPRequest(parts, request)) << hostile;
    }
}

}  // namespace
