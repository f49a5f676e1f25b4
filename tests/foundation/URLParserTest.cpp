/*
 * Checks URLParser: splitting a URL into parts, numbering its scheme, writing it back and
 * resolving a relative URL against a base. SetURL fills the parts that the getters, WriteURL and
 * BuildURL then work from; BuildURL also updates the parser it is called on, while the static
 * BuildAURL takes plain strings. The bulk of the rules sits in tables, one row per case, each run
 * by a parameterised test. The join table covers AppendBasePath, the path half of resolving.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/URLParser.h"

namespace {

struct ParseCase {
    const char* url;
    // The numeric value of the scheme constants, so 5 is kHTTPScheme. 0 means no scheme and 1 a
    // well-formed scheme that is not a known one.
    int32 scheme;
    const char* schemeText;
    const char* netLocation;
    const char* host;
    // -1 when there is no net location, 0 when there is one but no scheme to supply a default, as
    // in "//other.test/x".
    int32 port;
    const char* user;
    const char* password;
    const char* path;
    const char* params;
    const char* query;
    const char* fragment;
};

// The fragment starts at the first '#', even inside quotes: "alert('a#b')" is cut after "'a". A
// ';' after the '?' belongs to the query, so "a;b?c;d" has parameters "b" and query "c;d". A file
// URL with an empty net location has no port, while one naming a host gets 21.
const ParseCase kParseCases[] = {
    {"HTTP://Host:8080/a/b.html;p?q#f", 5, "http:", "Host:8080", "Host", 8080, "", "", "/a/b.html", "p", "q", "f"},
    {"http://u:pw@h/x", 5, "http:", "u:pw@h", "h", 80, "u", "pw", "/x", "", "", ""},
    {"ftp://anon@ftp.example.test/pub/", 4, "ftp:", "anon@ftp.example.test", "ftp.example.test", 21, "anon", "",
     "/pub/", "", "", ""},
    {"https://secure.test", 6, "https:", "secure.test", "secure.test", 443, "", "", "", "", "", ""},
    {"  http://h/spaced  \t\n", 5, "http:", "h", "h", 80, "", "", "/spaced", "", "", ""},
    // A net location ends at the query when there is no path.
    {"http://h?x=1", 5, "http:", "h", "h", 80, "", "", "", "", "x=1", ""},
    // Separators inside the net location belong to it.
    {"http://u;x@h/p", 5, "http:", "u;x@h", "h", 80, "u;x", "", "/p", "", "", ""},
    // An unreadable or out-of-range port keeps the scheme's default.
    {"http://h:80x/", 5, "http:", "h:80x", "h", 80, "", "", "/", "", "", ""},
    {"http://h:99999/", 5, "http:", "h:99999", "h", 80, "", "", "/", "", "", ""},
    {"http://h:/", 5, "http:", "h:", "h", 80, "", "", "/", "", "", ""},
    {"file:///boot/home/a%20b.html", 3, "file:", "", "", -1, "", "", "/boot/home/a%20b.html", "", "", ""},
    {"file://otherhost/x", 3, "file:", "otherhost", "otherhost", 21, "", "", "/x", "", "", ""},
    {"mailto:someone@example.test?subject=hi", 9, "mailto:", "", "", -1, "", "", "someone@example.test", "",
     "subject=hi", ""},
    {"kiravo:Startup.html", 2, "kiravo:", "", "", -1, "", "", "Startup.html", "", "", ""},
    {"javascript:alert('a#b')", 15, "javascript:", "", "", -1, "", "", "alert('a", "", "", "b')"},
    {"x-custom+1.0:thing", 1, "x-custom+1.0:", "", "", -1, "", "", "thing", "", "", ""},
    // "http:" without its slashes is a relative URL that names the scheme.
    {"http:page.html", 0, "http:", "", "", -1, "", "", "page.html", "", "", ""},
    {"../a/b.html?q;r#top", 0, "", "", "", -1, "", "", "../a/b.html", "", "q;r", "top"},
    {"a;b?c;d", 0, "", "", "", -1, "", "", "a", "b", "c;d", ""},
    {"//other.test/x", 0, "", "other.test", "other.test", 0, "", "", "/x", "", "", ""},
    {"#only", 0, "", "", "", -1, "", "", "", "", "", "only"},
};

class URLParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(URLParseTest, SplitsTheURLIntoItsParts)
{
    const ParseCase& c = GetParam();
    URLParser parser;
    parser.SetURL(c.url);
    EXPECT_EQ(parser.Scheme(), c.scheme);
    EXPECT_STREQ(parser.SchemeText(), c.schemeText);
    EXPECT_STREQ(parser.NetLocation(), c.netLocation);
    EXPECT_STREQ(parser.HostName(), c.host);
    EXPECT_EQ(parser.HostPort(), c.port);
    EXPECT_STREQ(parser.User(), c.user);
    EXPECT_STREQ(parser.Password(), c.password);
    EXPECT_STREQ(parser.Path(), c.path);
    EXPECT_STREQ(parser.Params(), c.params);
    EXPECT_STREQ(parser.Query(), c.query);
    EXPECT_STREQ(parser.Fragment(), c.fragment);
}

INSTANTIATE_TEST_SUITE_P(Table, URLParseTest, testing::ValuesIn(kParseCases));

struct SchemeCase {
    const char* url;
    int32 scheme;
    const char* schemeText;
};

// "http:" and "https:" need both slashes to count as a scheme; without them the number is 0, yet
// the scheme text is still reported. The length limit is 16 characters with the colon. A '/', '?'
// or space before the colon means that there is no scheme.
const SchemeCase kSchemeCases[] = {
    {"no colon at all", 0, ""},
    {"http://h", 5, "http:"},
    {"HTTPS://h", 6, "https:"},
    {"http:/h", 0, "http:"},
    {"https:h", 0, "https:"},
    {"File:x", 3, "file:"},
    {"ftp:x", 4, "ftp:"},
    {"news:x", 7, "news:"},
    {"nntp:x", 8, "nntp:"},
    {"mailto:x", 9, "mailto:"},
    {"telnet:x", 10, "telnet:"},
    {"gopher:x", 11, "gopher:"},
    {"rlogin:x", 12, "rlogin:"},
    {"tn3270:x", 13, "tn3270:"},
    {"wais:x", 14, "wais:"},
    {"JavaScript:x", 15, "javascript:"},
    {"KIRAVO:x", 2, "kiravo:"},
    {"abcdefghijklmno:x", 1, "abcdefghijklmno:"},  // 16 through the colon
    {"abcdefghijklmnop:x", 0, ""},                // 17
    {"a@b.c-d+e:x", 1, "a@b.c-d+e:"},
    {"dir/file:x", 0, ""},
    {"has space:x", 0, ""},
    {"?q=a:b", 0, ""},
    {":x", 0, ""},
};

class URLSchemeTest : public testing::TestWithParam<SchemeCase> {};

TEST_P(URLSchemeTest, NumbersTheScheme)
{
    // Rows expecting an empty scheme text also prove that the old content is cleared.
    ZString schemeText("stale");
    EXPECT_EQ(URLParser::ParseScheme(GetParam().url, schemeText), GetParam().scheme);
    EXPECT_STREQ(schemeText.String(), GetParam().schemeText);
}

INSTANTIATE_TEST_SUITE_P(Table, URLSchemeTest, testing::ValuesIn(kSchemeCases));

TEST(URLParserTest, NullOrBlankLeavesTheParserAsItWas)
{
    URLParser parser;
    parser.SetURL("http://h/p");
    parser.SetURL(nullptr);
    // Blank text is trimmed to nothing and then ignored like null, so the parts of the earlier URL
    // remain.
    parser.SetURL(" \t\r\n ");
    EXPECT_STREQ(parser.Path(), "/p");
    EXPECT_EQ(parser.Scheme(), kHTTPScheme);
}

TEST(URLParserTest, ANewURLForgetsEverythingOfTheOldOne)
{
    URLParser parser;
    parser.SetURL("http://u:p@h:81/a/b;x?y#z");
    // The base path runs up to and including the last slash of the path, so "/a/b" gives "/a/"; a
    // path without a slash, like "c" below, has an empty one.
    EXPECT_STREQ(parser.BasePath(), "/a/");
    parser.SetURL("c");
    EXPECT_EQ(parser.Scheme(), kNoScheme);
    EXPECT_STREQ(parser.NetLocation(), "");
    EXPECT_STREQ(parser.User(), "");
    // Neither the explicit 81 nor the default of the old scheme may survive in the reused parser.
    EXPECT_EQ(parser.HostPort(), -1);
    EXPECT_STREQ(parser.Fragment(), "");
    EXPECT_STREQ(parser.BasePath(), "");
}

TEST(URLParserTest, GuessesFTPForHostsNamedSo)
{
    URLParser parser;
    // Without a scheme the guess rests on the host name; the gopher URL below shows that a given
    // scheme wins over a name starting with "ftp.".
    parser.SetURL("//ftp.example.test/x");
    EXPECT_EQ(parser.GuessScheme(), kFTPScheme);
    parser.SetURL("//www.example.test/x");
    EXPECT_EQ(parser.GuessScheme(), kHTTPScheme);
    parser.SetURL("gopher://ftp.example.test/");
    EXPECT_EQ(parser.GuessScheme(), kGopherScheme);
}

TEST(URLParserTest, SetHostNameReplacesTheWholeNetLocation)
{
    URLParser parser;
    parser.SetURL("http://u@old:81/p");
    // The user "u" and port 81 belonged to the old net location and are dropped along with the old
    // host.
    parser.SetHostName("new.test");
    ZString out;
    parser.WriteURL(out, URLWriteMode::Full);
    EXPECT_STREQ(out.String(), "http://new.test/p");
}

struct WriteCase {
    const char* url;
    const char* full;
    const char* pathOnly;
};

const WriteCase kWriteCases[] = {
    {"HTTP://Host:8080/a/b.html;p?q#f", "http://Host:8080/a/b.html;p?q#f", "/a/b.html;p?q"},
    {"http://h", "http://h/", "/"},
    {"http://h?x", "http://h/?x", "/?x"},
    {"file:///x/y", "file:///x/y", "/x/y"},
    {"mailto:a@b", "mailto:a@b", "a@b"},
    {"rel/page.html#frag", "rel/page.html#frag", "rel/page.html"},
};

class URLWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(URLWriteTest, WritesTheURLBack)
{
    URLParser parser;
    parser.SetURL(GetParam().url);
    // The same output string serves both calls, so each of them must replace what it holds.
    ZString out("stale");
    parser.WriteURL(out, URLWriteMode::Full);
    EXPECT_STREQ(out.String(), GetParam().full);
    parser.WriteURL(out, URLWriteMode::PathOnly);
    EXPECT_STREQ(out.String(), GetParam().pathOnly);
}

INSTANTIATE_TEST_SUITE_P(Table, URLWriteTest, testing::ValuesIn(kWriteCases));

struct ResolveCase {
    const char* base;
    const char* relative;
    const char* expected;
};

// A relative URL takes over the parts it lacks, in order: "#frag" keeps the base's path,
// parameters and query, "?nq" keeps path and parameters, and ";np" replaces the parameters but
// keeps the query. The base's own fragment is dropped. "http:rel.html" counts as relative because
// its slashes are missing, whereas "//other.test/p" takes just the scheme from the base.
const ResolveCase kResolveCases[] = {
    {"http://h/x/y/z.html;bp?bq#bf", "b.html", "http://h/x/y/b.html"},
    {"http://h/x/y/z.html", "../b.html", "http://h/x/b.html"},
    {"http://h/x/y/z.html", "../../../b.html", "http://h/../b.html"},
    {"http://h/x/y/z.html", "./c/./d/../e", "http://h/x/y/c/e"},
    {"http://h:81/x/y/z.html", "/b.html", "http://h:81/b.html"},
    {"http://h/x/y/z.html;bp?bq", "#frag", "http://h/x/y/z.html;bp?bq#frag"},
    {"http://h/x/y/z.html;bp?bq", "?nq", "http://h/x/y/z.html;bp?nq"},
    {"http://h/x/y/z.html;bp?bq", ";np", "http://h/x/y/z.html;np?bq"},
    {"http://h/x/y/z.html", "//other.test/p", "http://other.test/p"},
    {"http://h/x/y/z.html", "ftp://f.test/p", "ftp://f.test/p"},
    {"http://h/x/y/z.html", "http:rel.html", "http://h/x/y/rel.html"},
    {"https://h/", "../../a", "https://h/a"},
    {"http://h", "a.html", "http://h/a.html"},
    {"file:///home/me/doc.html", "img/i.gif", "file:///home/me/img/i.gif"},
    {"kiravo:Startup.html", "Other.html", "kiravo:Other.html"},
};

class URLResolveTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(URLResolveTest, ResolvesAgainstTheBase)
{
    ZString out;
    URLParser::BuildAURL(out, GetParam().base, GetParam().relative);
    EXPECT_STREQ(out.String(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, URLResolveTest, testing::ValuesIn(kResolveCases));

TEST(URLParserTest, BuildAURLTakesEitherSideAloneWhenTheOtherIsEmpty)
{
    ZString out;
    URLParser::BuildAURL(out, "", "rel.html");
    EXPECT_STREQ(out.String(), "rel.html");
    URLParser::BuildAURL(out, nullptr, "rel.html");
    EXPECT_STREQ(out.String(), "rel.html");
    // With nothing to resolve, the base is returned whole, including the fragment that normal
    // resolving would drop.
    URLParser::BuildAURL(out, "http://h/p#f", nullptr);
    EXPECT_STREQ(out.String(), "http://h/p#f");
}

TEST(URLParserTest, AResolvedURLAnswersForItsNewParts)
{
    URLParser base;
    base.SetURL("https://u@h.test:444/x/y/z.html");
    URLParser relative;
    relative.SetURL("../b.html");
    ZString out;
    // BuildURL writes the result to out and also changes the parser itself, whose getters are
    // checked next.
    relative.BuildURL(out, base);
    EXPECT_EQ(relative.Scheme(), kHTTPSScheme);
    EXPECT_STREQ(relative.HostName(), "h.test");
    EXPECT_EQ(relative.HostPort(), 444);
    EXPECT_STREQ(relative.User(), "u");
    // "/x/y/" joined with "../b.html" gives "/x/b.html", so the base path is now "/x/".
    EXPECT_STREQ(relative.BasePath(), "/x/");

    URLParser other;
    other.SetURL("//o.test/p");
    other.BuildURL(out, base);
    // Port 444 belonged to the base's host and must not follow to another one.
    EXPECT_EQ(other.HostPort(), 443);  // the default of the scheme taken from the base
}

struct JoinCase {
    const char* base;
    const char* path;
    const char* expected;
};

// A ".." removes the segment before it if a slash precedes that segment: "/a/b/.." gives "/a/",
// but "a/../b" stays as it is. Leading ".." on a base of "/" or null vanish, while climbing above
// the root after removing a segment leaves the surplus: "/p/../../x/../y" loses "p" and "x" and
// ends as "/../y". An empty segment counts too, so "/a//" with "../b" gives "/a/b".
const JoinCase kJoinCases[] = {
    {"", "a/b/../c/./d/.", "a/c/d/"},
    {"/", "../../a", "/a"},
    {nullptr, "../x", "x"},
    {"/", "..//a", "/a"},
    {"/x/y/", "  b.html", "/x/y/b.html"},
    {"/x/y/", "..", "/x/"},
    {"/a/b/", "..", "/a/"},
    {"/a/", "b/..", "/a/"},
    {"", "a/..", "a/.."},
    {"", "/..", "/.."},
    {"", "a/../b", "a/../b"},
    {"/", "a/../../b", "/../b"},
    {"/p/", "../../x/../y", "/../y"},
    {"", "./././a", "a"},
    {"/a/", "./././b", "/a/b"},
    {"/a/", ".", "/a/"},
    {"", ".", "."},
    {"/a/", "b/c/../../d", "/a/d"},
    {"/a//", "../b", "/a/b"},
    {"/a/", "x/./../y/./", "/a/y/"},
};

class URLJoinTest : public testing::TestWithParam<JoinCase> {};

TEST_P(URLJoinTest, NormalisesTheJoinedPath)
{
    URLParser parser;
    // The path has to be set first because AppendBasePath puts the base in front of it and
    // normalises the result in place. SetURL also trims the blanks before "b.html".
    parser.SetURL(GetParam().path);
    parser.AppendBasePath(GetParam().base);
    EXPECT_STREQ(parser.Path(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, URLJoinTest, testing::ValuesIn(kJoinCases));

}  // namespace
