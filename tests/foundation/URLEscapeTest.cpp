/*
 * Checks percent-escaping of URLs and file paths, the decoding done by CleanName, and the
 * conversion of a file entry to a file URL. The central rule is the round trip: cleaning an
 * escaped string must give back the input byte for byte, which works because '%' itself is
 * escaped. Tables cover the byte ranges and malformed escapes; the single tests cover null, unset
 * and line-break input.
 */
#include <gtest/gtest.h>

#include "foundation/URLEscape.h"
#include "tests/support/TempHome.h"
#include "zel/storage/ZEntry.h"

namespace {

struct EscapeCase {
    const char* input;
    const char* escaped;
};

// Bytes up to 0x20, bytes from 0x7F up and '%' are escaped with upper-case digits; '!' (0x21) and
// '~' (0x7E) mark the ends of the range that passes. "%41" becomes "%2541", since leaving it alone
// would make it decode to "A" instead of the original text.
const EscapeCase kEscapeCases[] = {
    {"a b%", "a%20b%25"},
    {"/plain/path.html", "/plain/path.html"},
    {"", ""},
    {"%41", "%2541"},
    {"\t\r\n\x01", "%09%0D%0A%01"},
    {"!~", "!~"},
    {"\x7F\x80\xFF", "%7F%80%FF"},
    {"gr\xC3\xBC\xC3\x9F", "gr%C3%BC%C3%9F"},
};

class URLEscapeTableTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(URLEscapeTableTest, EscapesAndCleansBack)
{
    ZString url(GetParam().input);
    EscapeURL(url);
    EXPECT_STREQ(url.String(), GetParam().escaped);
    ZString cleaned;
    CleanName(url.String(), cleaned);
    EXPECT_STREQ(cleaned.String(), GetParam().input);
}

INSTANTIATE_TEST_SUITE_P(Table, URLEscapeTableTest, testing::ValuesIn(kEscapeCases));

struct CleanCase {
    const char* input;
    const char* cleaned;
};

// An escape is decoded if two hex digits follow the '%'; otherwise the '%' stays as text. In
// "%%41" the first '%' is followed by "%4", so it stays, and "%41" then gives "A". "%00" is left
// undecoded, as a NUL would cut the string short.
const CleanCase kCleanCases[] = {
    {"%41%62", "Ab"},
    {"%4a%4A", "JJ"},
    {"100%", "100%"},
    {"%4", "%4"},
    {"%zz%4g", "%zz%4g"},
    {"%00x", "%00x"},
    {"%%41", "%A"},
    {"a%0D%0Ab", "a\r\nb"},
};

class URLCleanNameTest : public testing::TestWithParam<CleanCase> {};

TEST_P(URLCleanNameTest, DecodesOnlyWholeEscapes)
{
    // The old content proves that CleanName replaces its output rather than appending to it.
    ZString out("stale");
    CleanName(GetParam().input, out);
    EXPECT_STREQ(out.String(), GetParam().cleaned);
}

INSTANTIATE_TEST_SUITE_P(Table, URLCleanNameTest, testing::ValuesIn(kCleanCases));

TEST(URLEscapeTest, NybbleReadsEitherCaseAndRefusesTheRest)
{
    EXPECT_EQ(Nybble('0'), 0);
    EXPECT_EQ(Nybble('9'), 9);
    EXPECT_EQ(Nybble('a'), 10);
    EXPECT_EQ(Nybble('F'), 15);
    EXPECT_EQ(Nybble('g'), -1);
    // The terminator is no digit, so a string ending in the middle of an escape cannot pass for a
    // whole one.
    EXPECT_EQ(Nybble('\0'), -1);
}

TEST(URLEscapeTest, CleanNameOfNullIsEmpty)
{
    ZString out("stale");
    CleanName(nullptr, out);
    EXPECT_STREQ(out.String(), "");
}

TEST(URLEscapeTest, FileRefToURLEscapesTheAbsolutePath)
{
    TempDir dir;
    std::string path = dir.File("my page%.html");
    ASSERT_TRUE(WriteTestFile(path, "<html>"));
    ZEntry entry(path.c_str());
    ZString url;
    ASSERT_EQ(FileRefToURL(entry, url), Z_OK);
    // The temporary directory is not known beforehand, so the expected URL is built from the path
    // and escaped; the check of the ending below uses literal text instead.
    ZString expected(("file://" + path).c_str());
    EscapeURL(expected);
    EXPECT_STREQ(url.String(), expected.String());
    EXPECT_TRUE(url.EndsWith("/my%20page%25.html"));
}

TEST(URLEscapeTest, FilePathsEscapeTheURLDelimitersThatNamesMayHold)
{
    // In a file name '#', ';' and '?' are ordinary characters, but in a URL they start the
    // fragment, parameters and query. A path therefore has them escaped as %23, %3B and %3F before
    // it becomes part of a URL.
    const EscapeCase cases[] = {
        {"/d/a#b;c.html", "/d/a%23b%3Bc.html"},
        {"/d/what?.html", "/d/what%3F.html"},
        {"/d/50% off#1", "/d/50%25%20off%231"},
        {"/d/plain-name_(1)!.html", "/d/plain-name_(1)!.html"},
    };
    for (const EscapeCase& c : cases) {
        ZString path(c.input);
        EscapeFilePath(path);
        EXPECT_STREQ(path.String(), c.escaped);
        ZString cleaned;
        CleanName(path.String(), cleaned);
        EXPECT_STREQ(cleaned.String(), c.input);
        ZString url(c.input);
        EscapeURL(url);
        // EscapeURL gets the same text but must leave '#' alone, because in a complete URL it is a
        // delimiter.
        EXPECT_EQ(url.FindFirst("%23"), -1) << "a whole URL keeps its fragment: " << c.input;
    }
}

TEST(URLEscapeTest, FileRefToURLOfAnUnsetEntryFails)
{
    ZEntry entry;
    ZString url("unchanged");
    EXPECT_NE(FileRefToURL(entry, url), Z_OK);
    // On failure the output keeps its previous text, so callers must look at the status and not at
    // the string.
    EXPECT_STREQ(url.String(), "unchanged");
}

TEST(URLEscapeTest, ProtocolLinesRefuseLineBreaks)
{
    EXPECT_TRUE(IsProtocolLineSafe("/a/b?c=d e"));
    EXPECT_TRUE(IsProtocolLineSafe(""));
    EXPECT_FALSE(IsProtocolLineSafe("/a\r\nHost: evil"));
    EXPECT_FALSE(IsProtocolLineSafe("RETR x\n"));
    EXPECT_FALSE(IsProtocolLineSafe("x\r"));
    // The escaped form contains no line break; decoding creates the CR and LF. The check therefore
    // has to be made on the decoded text that would be sent.
    ZString unescaped;
    CleanName("file%0D%0ADELE%20y", unescaped);
    EXPECT_FALSE(IsProtocolLineSafe(unescaped.String()));
}

}  // namespace
