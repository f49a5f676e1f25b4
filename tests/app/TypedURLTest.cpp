// What an address typed into the location field opens.

#include <gtest/gtest.h>

#include <string>

#include "app/TypedURL.h"

// An empty result means nothing is opened. Control characters are dropped before the scheme is
// judged, so "java\tscript:" is still refused, while the last row shows that the word without its
// colon is an ordinary host.
TEST(TypedURL, Rules)
{
    struct Row {
        std::string typed;
        std::string opens;
    };
    const Row rows[] = {
        {"http://example.org/", "http://example.org/"},
        {"   example.org  ", "example.org"},                          // trimmed; the view completes it
        {"http://host/a b  c", "http://host/a%20b%20%20c"},           // inner blanks escaped
        {"http://ho\x01st/\tpa\x7Fth\r\n", "http://host/path"},       // control characters dropped
        {"/home/u/my page#1.html", "file:///home/u/my%20page%231.html"},  // a path is an escaped file URL
        {"  /tmp/x?y.html ", "file:///tmp/x%3Fy.html"},
        {"javascript:alert(1)", ""},
        {"  JavaScript:alert(1)", ""},
        {"java\tscript:alert(1)", ""},                                 // hidden by a control character
        {"jAvA\x01SCRIPT\n:void(0)", ""},
        {"", ""},
        {" \t\n ", ""},
        {"javascript-notes.example.org", "javascript-notes.example.org"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(std::string(TypedURL(row.typed.c_str()).String()), row.opens);
    }
    // Null gives the same result as empty text.
    EXPECT_EQ(std::string(TypedURL(nullptr).String()), "");
}

TEST(TypedURL, LongTextIsBoundedAtAWholeCharacter)
{
    std::string typed = "http://host/" + std::string(kMaxTypedURLBytes - 13, 'a') + "\xC3\xA9" + "tail";
    ZString url = TypedURL(typed.c_str());
    EXPECT_EQ(url.Length(), kMaxTypedURLBytes - 1);
    EXPECT_EQ(std::string(url.String()).substr(0, 12), "http://host/");
}

TEST(TypedURL, DroppedFilesOpenAsEscapedFileURLs)
{
    // Unescaped, # and ? would end the path and start a fragment or a query.
    EXPECT_STREQ(DroppedFileURL("/home/u/a b#c;d?.html").String(), "file:///home/u/a%20b%23c%3Bd%3F.html");
    // Each byte of the two-byte character is escaped by itself.
    EXPECT_STREQ(DroppedFileURL("/tmp/\xC3\xA9.html").String(), "file:///tmp/%C3%A9.html");
}
