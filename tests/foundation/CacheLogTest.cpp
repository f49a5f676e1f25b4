/*
 * Exercises the text index of a disk cache: parsing and writing its entry lines, splitting raw
 * data into lines, and the rule for cache file names. An entry is one line of blank-separated
 * fields, so ParseLine has to refuse damaged lines and FormatLine has to refuse values that would
 * not read back. NextStr cuts the data into such lines and reports how many bytes each one used,
 * with 0 meaning that no further line can be taken.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/CacheLog.h"

namespace {

// The usage count is compared for accepted lines alone, so refused ones carry a 0 that means
// nothing.
struct LineCase {
    const char* what;
    std::string line;
    bool accepted;
    int32 usageCount;
};

TEST(CacheLogTest, EntryLinesAreCheckedBeforeTheyAreBelieved)
{
    const std::string longURL = "http://h.test/" + std::string(8200, 'a');
    const std::string longType = "text/" + std::string(300, 'x');
    // The fields are last visit, last modification, expiry, file name, URL, type, length and an
    // optional usage count. A usage count that is absent or unreadable becomes 1, while a bad
    // value in the other fields refuses the line.
    const LineCase cases[] = {
        {"eight fields", "100 200 300 1700000000000000 http://h.test/ text/html 42 7", true, 7},
        {"seven fields: usage 1", "100 200 300 17 http://h.test/ text/html 42", true, 1},
        {"usage not a number: 1", "100 200 300 17 http://h.test/ text/html 42 many", true, 1},
        {"runs of blanks and tabs", "100  200\t300 17 http://h.test/ text/html 42 3", true, 3},
        {"never expires", "1 2 2147483647 17 http://h.test/ text/html 0 1", true, 1},
        {"marker", "--Cache Log--", false, 0},
        {"six fields", "100 200 300 17 http://h.test/ text/html", false, 0},
        {"empty", "", false, 0},
        {"name climbs out", "1 2 3 ../../victim http://h.test/ text/html 4 1", false, 0},
        {"name with a slash", "1 2 3 12/34 http://h.test/ text/html 4 1", false, 0},
        {"name of the index", "1 2 3 CacheLog http://h.test/ text/html 4 1", false, 0},
        {"name of the cookies", "1 2 3 Cookies http://h.test/ text/html 4 1", false, 0},
        {"name too long", "1 2 3 " + std::string(256, '1') + " http://h.test/ text/html 4 1", false, 0},
        {"number with trailing text", "1x 2 3 17 http://h.test/ text/html 4 1", false, 0},
        {"time beyond 32 bits", "99999999999 2 3 17 http://h.test/ text/html 4 1", false, 0},
        {"negative length", "1 2 3 17 http://h.test/ text/html -4 1", false, 0},
        {"length beyond 32 bits", "1 2 3 17 http://h.test/ text/html 4294967296 1", false, 0},
        {"control byte in the URL", std::string("1 2 3 17 http://h.test/\x01 text/html 4 1"), false, 0},
        {"line too long", "1 2 3 17 " + longURL + " text/html 4 1", false, 0},
        {"type too long", "1 2 3 17 http://h.test/ " + longType + " 4 1", false, 0},
    };
    for (const LineCase& c : cases) {
        CacheLogEntry entry;
        EXPECT_EQ(c.accepted, CacheLog::ParseLine(c.line.data(), c.line.size(), &entry)) << c.what;
        if (c.accepted) {
            EXPECT_EQ(c.usageCount, entry.usageCount) << c.what;
        }
    }
}

TEST(CacheLogTest, ALineReadsBackAsWritten)
{
    CacheLogEntry entry;
    entry.lastVisited = 1700000001;
    // Negative times are valid and must survive the round trip, unlike a negative length.
    entry.lastModified = -5;
    entry.expires = -1;
    entry.cacheName = "1700000000123456";
    entry.url = "http://h.test/a%20b?c=d";
    entry.contentType = "image/gif";
    entry.contentLength = 12345;
    entry.usageCount = 9;
    std::string line;
    ASSERT_TRUE(CacheLog::FormatLine(entry, &line));
    EXPECT_EQ("1700000001 -5 -1 1700000000123456 http://h.test/a%20b?c=d image/gif 12345 9\n", line);
    CacheLogEntry back;
    // FormatLine ends the line with a line feed, but ParseLine is given the line without it, hence
    // the size less one.
    ASSERT_TRUE(CacheLog::ParseLine(line.data(), line.size() - 1, &back));
    EXPECT_EQ(entry.lastVisited, back.lastVisited);
    EXPECT_EQ(entry.lastModified, back.lastModified);
    EXPECT_EQ(entry.expires, back.expires);
    EXPECT_EQ(entry.cacheName, back.cacheName);
    EXPECT_EQ(entry.url, back.url);
    EXPECT_EQ(entry.contentType, back.contentType);
    EXPECT_EQ(entry.contentLength, back.contentLength);
    EXPECT_EQ(entry.usageCount, back.usageCount);
}

TEST(CacheLogTest, EntriesThatWouldBreakTheLineAreNotWritten)
{
    struct Case {
        const char* what;
        // A blank, tab or line end inside a value would shift the fields after it. "text/html;
        // charset=x" would put "charset=x" where the length belongs. An empty value would shift
        // them the same way.
        std::string url, type, name;
    } cases[] = {
        {"blank in the URL", "http://h.test/a b", "text/html", "17"},
        {"line end in the URL", "http://h.test/a\nb", "text/html", "17"},
        {"tab in the type", "http://h.test/", "text/html\tx", "17"},
        {"no type", "http://h.test/", "", "17"},
        {"parameters with a blank", "http://h.test/", "text/html; charset=x", "17"},
        {"name not digits", "http://h.test/", "text/html", "../x"},
        {"no name", "http://h.test/", "text/html", ""},
    };
    for (const Case& c : cases) {
        CacheLogEntry entry;
        entry.url = c.url;
        entry.contentType = c.type;
        entry.cacheName = c.name;
        std::string line;
        EXPECT_FALSE(CacheLog::FormatLine(entry, &line)) << c.what;
    }
}

TEST(CacheLogTest, NextStrTakesLinesAndPairsButNeverTheLastLine)
{
    struct Case {
        const char* what;
        std::string data;
        long used;
        const char* line;
    } cases[] = {
        {"CR LF pair", "a\r\nb\n", 3, "a"},
        {"last line", "b\n", 0, ""},
        {"LF CR pair", "a\n\rb\n", 3, "a"},
        {"LF alone", "abc\nd\n", 4, "abc"},
        {"two CRs are two lines", "a\r\rb\n", 2, "a"},
        {"empty line", "\nx\n", 1, ""},
        {"no line end", "abc", 0, ""},
        {"nothing", "", 0, ""},
    };
    for (const Case& c : cases) {
        // The old text shows that the result is cleared even when no line is found.
        std::string line = "stale";
        EXPECT_EQ(c.used, NextStr(c.data.data(), long(c.data.size()), &line)) << c.what;
        EXPECT_EQ(c.line, line) << c.what;
    }
}

// A damaged index of carriage returns only: each is an empty line, and finding one reads no
// further than the byte after it (reading on to the end of the data for every line made such
// a file cost time in the square of its size). The data run on into a page that cannot be
// read, so any look past the line end stops the test.
TEST(CacheLogTest, NextStrTakesEveryLineOfAFileOfCarriageReturns)
{
    const long page = sysconf(_SC_PAGESIZE);
    void* pages = mmap(nullptr, size_t(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    // The second page is made unreadable, so a read past the first one stops the process instead
    // of passing unnoticed.
    ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, size_t(page), PROT_NONE), 0);
    char* data = static_cast<char*>(pages);
    memset(data, '\r', size_t(page));
    // The last carriage return still has a readable byte after it, which is needed to tell whether
    // a pair follows.
    data[page - 1] = 'x';

    std::string line = "stale";
    long lines = 0;
    long position = 0;
    while (position < page - 1) {
        // The length passed covers both pages, so NextStr is told there is more data than it may
        // read. A search to the end of it would fault.
        const long used = NextStr(data + position, 2 * page - position, &line);
        ASSERT_EQ(used, 1) << "at " << position;
        EXPECT_EQ(line, "");
        position += used;
        lines++;
    }
    EXPECT_EQ(lines, page - 1);
    munmap(pages, size_t(2 * page));

    const std::string returns(1000, '\r');
    position = 0;
    lines = 0;
    // Every carriage return but the last has a byte after it and ends a line. At the last one
    // NextStr returns 0, which also ends the loop.
    while (long used = NextStr(returns.data() + position, long(returns.size()) - position, &line)) {
        position += used;
        lines++;
    }
    EXPECT_EQ(lines, 999);  // the last one ends no line of its own
}

TEST(CacheLogTest, CacheFileNamesAreDigitsOnly)
{
    EXPECT_TRUE(CacheLog::IsCacheFileName("0"));
    EXPECT_TRUE(CacheLog::IsCacheFileName("1700000000000000"));
    // Allowing digits alone rules out dots and slashes, which could lead to another directory, as
    // well as the names CacheLog and Cookies. The blank and the minus sign show that the name is
    // not read as a number.
    for (const char* name : {"", "..", ".", "1/2", "12a", "-1", " 1", "CacheLog", "Cookies"})
        EXPECT_FALSE(CacheLog::IsCacheFileName(name)) << name;
    EXPECT_FALSE(CacheLog::IsCacheFileName(nullptr));
}

}  // namespace
