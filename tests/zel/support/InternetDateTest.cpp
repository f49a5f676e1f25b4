/*
 * Tests the parser and formatter for HTTP-style dates against seconds since the Unix epoch. Tables
 * of text and expected value cover the accepted forms, tolerated variations and two-digit years;
 * other tests cover refusals, clamping and locale independence. The parser keeps two outcomes
 * apart: -1 means the text is no date, while 0 also stands for a valid date before the epoch. A
 * loop over almost the whole range then feeds formatted dates back into the parser.
 */
#include "zel/support/InternetDate.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// 1994-11-06 08:49:37 UTC
constexpr int64 kExample = 784111777;

struct DateCase {
    const char* text;
    int64 expected;
};

TEST(InternetDateTest, ParsesEveryForm)
{
    // The 2038 entry is one second past the largest signed 32-bit value, and the 9999 entry is the
    // latest date the formatter produces. 29 February 2000 exists because a century year divisible
    // by 400 is a leap year.
    const DateCase cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", kExample},
        {"Sunday, 06-Nov-94 08:49:37 GMT", kExample},
        {"Sun Nov  6 08:49:37 1994", kExample},
        {"Sun, 06-Nov-1994 08:49:37 GMT", kExample},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Tue, 19 Jan 2038 03:14:08 GMT", 2147483648},
        {"Fri, 31 Dec 9999 23:59:59 GMT", 253402300799},
        {"Tue, 29 Feb 2000 12:00:00 GMT", 951825600},
        {"Fri, 01 Mar 2024 00:00:00 GMT", 1709251200},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(ParseInternetDate(c.text), c.expected) << c.text;
}

TEST(InternetDateTest, ToleratesVariations)
{
    // A zone offset is subtracted to reach GMT: 09:49:37 +0100 is 08:49:37, and 03:49:37 EST, five
    // hours behind, is the same moment. Missing seconds count as zero, hence the expected value 37
    // lower. A missing zone means GMT.
    const DateCase cases[] = {
        {"  Sun,   06  Nov  1994   08:49:37   GMT  ", kExample},
        {"sun, 06 nov 1994 08:49:37 gmt", kExample},
        {"SUNDAY, 06-NOV-94 08:49:37 GMT", kExample},
        {"Sun, 6 Nov 1994 8:49:37 GMT", kExample},
        {"Sun 06 Nov 1994 08:49:37 GMT", kExample},
        {"06 Nov 1994 08:49:37 GMT", kExample},
        {"Nov 6 08:49:37 1994", kExample},
        {"Sun Nov 6 08:49:37 1994 GMT", kExample},
        {"Sun, 06 November 1994 08:49:37 GMT", kExample},
        {"Sun, 06 Nov 1994 08:49:37", kExample},
        {"Sun, 06 Nov 1994 08:49:37 UTC", kExample},
        {"Sun, 06 Nov 1994 08:49:37 UT", kExample},
        {"Sun, 06 Nov 1994 08:49:37 Z", kExample},
        {"Sun, 06 Nov 1994 08:49:37 +0000", kExample},
        {"Sun, 06 Nov 1994 08:49:37 -0000", kExample},
        {"Sun, 06 Nov 1994 09:49:37 +0100", kExample},
        {"Sun, 06 Nov 1994 03:49:37 -05:00", kExample},
        {"Sun, 06 Nov 1994 03:49:37 EST", kExample},
        {"Sun, 06 Nov 1994 00:49:37 PST", kExample},
        {"Sun, 06 Nov 1994 09:49:37 GMT+0100", kExample},
        {"Sun, 06 Nov 1994 08:49 GMT", kExample - 37},
        {"Sun, 06 Nov 1994 08:49:37 GMT\r\n", kExample},
        // The day name is not checked against the date.
        {"Mon, 06 Nov 1994 08:49:37 GMT", kExample},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(ParseInternetDate(c.text), c.expected) << c.text;
}

TEST(InternetDateTest, ExpandsTwoDigitYears)
{
    // Years 70 to 99 belong to the 1900s and 00 to 69 to the 2000s, so 69 becomes 2069 instead of
    // falling before the epoch.
    const DateCase cases[] = {
        {"Thursday, 01-Jan-70 00:00:00 GMT", 0},
        {"Friday, 31-Dec-99 23:59:59 GMT", 946684799},
        {"Saturday, 01-Jan-00 00:00:00 GMT", 946684800},
        {"Sunday, 06-Nov-69 08:49:37 GMT", 3150953377},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(ParseInternetDate(c.text), c.expected) << c.text;
}

TEST(InternetDateTest, DatesBeforeTheEpochGiveZero)
{
    EXPECT_EQ(ParseInternetDate("Wed, 31 Dec 1969 23:59:59 GMT"), 0);
    EXPECT_EQ(ParseInternetDate("Mon, 01 Jan 1601 00:00:00 GMT"), 0);
    // Half past midnight at +0100 is 23:30 GMT on the previous day, so the clamp to zero has to
    // come after the zone is applied.
    EXPECT_EQ(ParseInternetDate("Thu, 01 Jan 1970 00:30:00 +0100"), 0);
}

TEST(InternetDateTest, RefusesWhatIsNoDate)
{
    // Near misses of the accepted forms. Days are checked against the month, so 31 November fails,
    // and 1900 was no leap year. Years need two or four digits, a numeric zone needs hours and
    // minutes, and text after the zone is refused.
    const char* cases[] = {
        "",
        "   ",
        "0",
        "-1",
        "garbage",
        "Sun,",
        "Sun, 06 Nov",
        "Sun, 06 Nov 1994",
        "Sun, 06 Nov 1994 08",
        "Sun, 06 Nov 1994 08:",
        "Sun, 06 Nox 1994 08:49:37 GMT",
        "Sun, 06 11 1994 08:49:37 GMT",
        "Sun, 32 Nov 1994 08:49:37 GMT",
        "Sun, 00 Nov 1994 08:49:37 GMT",
        "Sun, 31 Nov 1994 08:49:37 GMT",
        "Mon, 29 Feb 1900 08:49:37 GMT",
        "Sun, 06 Nov 1994 24:00:00 GMT",
        "Sun, 06 Nov 1994 25:49:37 GMT",
        "Sun, 06 Nov 1994 08:60:37 GMT",
        "Sun, 06 Nov 1994 08:49:61 GMT",
        "Sun, 006 Nov 1994 08:49:37 GMT",
        "Sun, 06 Nov 994 08:49:37 GMT",
        "Sun, 06 Nov 19940 08:49:37 GMT",
        "Sun, 06 Nov 1994 08:49:37 CET",
        "Sun, 06 Nov 1994 08:49:37 +01",
        "Sun, 06 Nov 1994 08:49:37 +2400",
        "Sun, 06 Nov 1994 08:49:37 GMT garbage",
        "Sun, 06 Nov 1994 08:49:37 GMT;",
        "Sun, -6 Nov 1994 08:49:37 GMT",
        "Sun Nov 6 08:49:37",
        "Sun Nov 6 1994 08:49:37",
        "1994-11-06T08:49:37Z",
        "Sun, 06 Nov 1994 08:49:37.5 GMT",
        "Sunn, 06 Nov 1994 08:49:37 GMT",
    };
    for (const char* text : cases)
        EXPECT_EQ(ParseInternetDate(text), -1) << text;
    EXPECT_EQ(ParseInternetDate(nullptr), -1);
}

TEST(InternetDateTest, FormatsRfc1123InGmt)
{
    EXPECT_EQ(FormatInternetDate(kExample), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(FormatInternetDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(FormatInternetDate(951825600), "Tue, 29 Feb 2000 12:00:00 GMT");
    // Out-of-range times are clamped to the two ends, the epoch and the last second of year 9999,
    // so the year always fits four digits.
    EXPECT_EQ(FormatInternetDate(-5), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(FormatInternetDate(INT64_MAX), "Fri, 31 Dec 9999 23:59:59 GMT");
}

TEST(InternetDateTest, FormattedDatesParseBack)
{
    // Steps that are not a whole number of days visit every weekday, month and time of day.
    for (int64 t = 0; t < 253402300799; t += 86400 * 37 + 3671)
        ASSERT_EQ(ParseInternetDate(FormatInternetDate(t).String()), t) << t;
}

// Month and day names must not follow the process locale. Only locales that this machine
// has can be tried; the parser and formatter never consult the locale, so the C results are
// what every locale must give.
TEST(InternetDateTest, IgnoresTheProcessLocale)
{
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8", "C.UTF-8", ""};
    // Copied into a string because later setlocale calls may overwrite the storage behind the
    // returned pointer.
    std::string saved = setlocale(LC_ALL, nullptr);
    int tried = 0;
    for (const char* name : locales) {
        // A null result means the locale is not installed and leaves the current one in place, so
        // that name is skipped. The empty name selects the locale from the environment.
        if (!setlocale(LC_ALL, name))
            continue;
        tried++;
        EXPECT_EQ(ParseInternetDate("Sun, 06 Nov 1994 08:49:37 GMT"), kExample) << name;
        EXPECT_EQ(ParseInternetDate("SUNDAY, 06-NOV-94 08:49:37 GMT"), kExample) << name;
        EXPECT_EQ(FormatInternetDate(kExample), "Sun, 06 Nov 1994 08:49:37 GMT") << name;
    }
    // The locale belongs to the whole process, so tests that run later would inherit the last one
    // tried.
    setlocale(LC_ALL, saved.c_str());
    // Guards against passing without having checked a single locale.
    EXPECT_GT(tried, 0);
}

}  // namespace
