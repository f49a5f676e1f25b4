/*
 * Checks cookie handling from the parsing of one header value, through the rule for domain
 * attributes, up to the shared list that stores cookies and builds request lines. Plain cases sit
 * in tables that loops walk, while tests that need the clock, the size limit or a policy spell out
 * their steps. Set puts a value into the list and Sent returns what a request to a URL would
 * carry. Since the list is static, the order of steps within a test matters, and a request can
 * itself change which cookie is the oldest.
 */
#include <cstring>
#include <string>
#include <vector>

#include "net/CookiePolicy.h"
#include "net/CookieRules.h"
#include "tests/net/CookieTestSupport.h"
#include "zel/support/InternetDate.h"

namespace {

// One header value and the parts expected from it. Rows with ok false leave the other fields
// blank, because the test does not compare them.
struct ParseCase {
    const char* value;
    bool ok;
    const char* nameValue;
    const char* expires;
    const char* path;
    const char* domain;
    bool secure;
};

// In the second row the blanks around the name, the equals sign and the value are dropped but the
// one inside "x y" stays, while the path "/p q" ends at its blank and gives "/p". Attribute names
// match in any letter case, a repeated attribute takes the last value, and only the first equals
// sign splits name from value, so "a=b=c" is accepted whole.
const ParseCase kParseCases[] = {
    {"a=1", true, "a=1", "", "", "", false},
    {" sid = x y ; Path=/p q; DOMAIN=.ex.com;secure", true, "sid=x y", "", "/p", ".ex.com", true},
    {"a=1; expires=Wed, 09 Jun 2100 10:18:14 GMT; path=/", true, "a=1", "Wed, 09 Jun 2100 10:18:14 GMT", "/", "",
     false},
    {"a=1; path=/x; path=/y", true, "a=1", "", "/y", "", false},
    {"a=b=c; ;; Secure", true, "a=b=c", "", "", "", true},
    // Attributes count only by their whole names.
    {"a=1; pathological=/x; securely; domainname=x.com; expiresx=1", true, "a=1", "", "", "", false},
    {"a=", true, "a=", "", "", "", false},
    {"novalue", false, "", "", "", "", false},
    {"=1", false, "", "", "", "", false},
    {"a=1\r\nX-Injected: 1", false, "", "", "", "", false},
    {"a=\x01", false, "", "", "", "", false},
    {"a=1\x7f", false, "", "", "", "", false},
    {"", false, "", "", "", "", false},
};

TEST(CookieParseTest, SplitsNameValueAndAttributes)
{
    for (const ParseCase& c : kParseCases) {
        ZString nameValue, expires, path, domain;
        bool secure = false;
        const bool ok = Cookie::Parse(c.value, nameValue, expires, path, domain, &secure);
        EXPECT_EQ(ok, c.ok) << c.value;
        // The outputs are compared only when the parse succeeded and was meant to; a wrong verdict
        // has already been reported above.
        if (!ok || !c.ok)
            continue;
        EXPECT_STREQ(nameValue.String(), c.nameValue) << c.value;
        EXPECT_STREQ(expires.String(), c.expires) << c.value;
        EXPECT_STREQ(path.String(), c.path) << c.value;
        EXPECT_STREQ(domain.String(), c.domain) << c.value;
        EXPECT_EQ(secure, c.secure) << c.value;
    }
}

struct RuleCase {
    const char* host;
    const char* domain;
    bool allowed;
};

const RuleCase kDomainRules[] = {
    {"www.example.com", "example.com", true},   {"www.example.com", "www.example.com", true},
    {"WWW.Example.COM", "example.com", true},   {"a.b.example.co.uk", "example.co.uk", true},
    {"www.example.com", "com", false},          {"www.example.co.uk", "co.uk", false},
    {"www.example.com.au", "com.au", false},    {"www.example.de", "co.de", false},
    {"me.github.io", "github.io", false},       {"www.example.com", "ample.com", false},
    {"example.com", "www.example.com", false},  {"www.example.com", "other.com", false},
    {"10.0.0.1", "0.0.1", false},               {"10.0.0.1", "10.0.0.1", true},
    {"localhost", "localhost", true},           {"[::1]", "1]", false},
    {"example.com", "", false},
};

TEST(CookieRulesTest, ADomainAttributeMustBeAParentThatIsNoPublicSuffixOrAddress)
{
    for (const RuleCase& c : kDomainRules)
        EXPECT_EQ(DomainAllowed(c.host, c.domain), c.allowed) << c.host << " / " << c.domain;
}

// One action of a jar script. A null value makes it a request, so a set step needs a non-null
// value.
struct Step {
    const char* url;
    const char* value;  // null: request the URL and expect `expected`
    const char* expected;
};

// A named script whose steps run in order against one list, so each request sees what the earlier
// sets left behind.
struct JarCase {
    const char* name;
    std::vector<Step> steps;
};

// Makes a step that stores a cookie as if the URL had answered with it; expected stays null
// because the runner does not read it for such steps.
Step S(const char* url, const char* value)
{
    return {url, value, nullptr};
}
// Makes a step that requests the URL. Pass "" when no cookie should go out, not null, since the
// text is compared with a std::string.
Step R(const char* url, const char* expected)
{
    return {url, nullptr, expected};
}

const std::vector<JarCase>& JarCases()
{
    // In the row on replacing, a=1, b=2 and a=3 are set in turn and the request carries "a=3;
    // b=2", so the new value takes the old one's place in the line. A different path keeps both:
    // with a=1 at / and a=2 at /x, a request for /x gets both and one for / gets a=1 alone. The
    // rows on expiry rely on the fixture's clock, which stands between the 1994 and 2100 dates.
    static const std::vector<JarCase> cases = {
        {"host cookie goes to the host and below it",
         {S("http://example.com/", "a=1"), R("http://example.com/", "a=1"), R("http://www.example.com/x", "a=1"),
          R("http://badexample.com/", ""), R("http://example.org/", "")}},
        {"host names ignore letter case", {S("http://Example.COM/", "a=1"), R("http://eXample.com/", "a=1")}},
        {"domain attribute widens to the parent",
         {S("http://www.example.com/", "a=1; Domain=.EXAMPLE.com"), R("http://other.example.com/", "a=1"),
          R("http://example.com/", "a=1")}},
        {"foreign domain refused", {S("http://example.com/", "a=1; domain=other.com"), R("http://other.com/", ""),
                                    R("http://example.com/", "")}},
        {"public suffix refused", {S("http://www.example.co.uk/", "a=1; domain=co.uk"), R("http://x.co.uk/", ""),
                                   R("http://www.example.co.uk/", "")}},
        {"single label refused", {S("http://www.example.com/", "a=1; domain=com"), R("http://x.com/", "")}},
        {"address suffix refused", {S("http://127.0.0.1/", "a=1; domain=0.0.1"), R("http://127.0.0.1/", "")}},
        {"address host gets its own", {S("http://127.0.0.1:8080/", "a=1"), R("http://127.0.0.1:9/", "a=1"),
                                       R("http://1.127.0.0.1/", "")}},
        {"path matches on segments",
         {S("http://h.com/", "a=1; path=/foo"), R("http://h.com/foo", "a=1"), R("http://h.com/foo/bar", "a=1"),
          R("http://h.com/foobar", ""), R("http://h.com/", "")}},
        {"path ending in a slash",
         {S("http://h.com/", "a=1; path=/foo/"), R("http://h.com/foo/x", "a=1"), R("http://h.com/foo", "")}},
        {"default path is the request's folder",
         {S("http://h.com/dir/page.html?q=1", "a=1"), R("http://h.com/dir/other", "a=1"),
          R("http://h.com/other", "")}},
        {"path attribute not starting with a slash is ignored",
         {S("http://h.com/dir/page", "a=1; path=x"), R("http://h.com/dir/y", "a=1"), R("http://h.com/", "")}},
        {"secure goes only over https",
         {S("https://h.com/", "a=1; secure"), R("http://h.com/", ""), R("https://h.com/", "a=1")}},
        {"http cannot overwrite a secure cookie",
         {S("https://h.com/", "a=1; secure"), S("http://h.com/", "a=2"), R("https://h.com/", "a=1")}},
        {"https replacing a plain cookie makes it secure",
         {S("http://h.com/", "a=1"), S("https://h.com/", "a=2; secure"), R("http://h.com/", ""),
          R("https://h.com/", "a=2")}},
        {"same name, domain and path replaces",
         {S("http://h.com/", "a=1"), S("http://h.com/", "b=2"), S("http://h.com/", "a=3"),
          R("http://h.com/", "a=3; b=2")}},
        {"another path does not replace",
         {S("http://h.com/", "a=1; path=/"), S("http://h.com/", "a=2; path=/x"), R("http://h.com/x", "a=1; a=2"),
          R("http://h.com/", "a=1")}},
        {"another domain does not replace",
         {S("http://www.h.com/", "a=1"), S("http://www.h.com/", "a=2; domain=h.com"),
          R("http://www.h.com/", "a=1; a=2"), R("http://h.com/", "a=2")}},
        {"past expiry deletes", {S("http://h.com/", "a=1"), S("http://h.com/", "a=; expires=Thu, 01 Jan 1970 00:00:01 GMT"),
                                 R("http://h.com/", "")}},
        {"past expiry adds nothing", {S("http://h.com/", "a=1; expires=Sun, 06 Nov 1994 08:49:37 GMT"),
                                      R("http://h.com/", "")}},
        {"expiry past 2038 lasts", {S("http://h.com/", "a=1; expires=Wed, 09 Jun 2100 10:18:14 GMT"),
                                    R("http://h.com/", "a=1")}},
        {"unreadable expiry lasts", {S("http://h.com/", "a=1; expires=soon"), R("http://h.com/", "a=1")}},
        {"control bytes refused", {S("http://h.com/", "a=1\x01"), S("http://h.com/", "b"), R("http://h.com/", "")}},
        {"value with blanks kept", {S("http://h.com/", "a= x y "), R("http://h.com/", "a=x y")}},
    };
    return cases;
}

TEST_F(CookieTest, StoresAndSendsAsTheCaseTableSays)
{
    for (const JarCase& c : JarCases()) {
        // The fixture empties the list around the whole test, not between table rows, so without
        // this a cookie from one case would show up in the next.
        Cookie::DeleteAll();
        for (const Step& step : c.steps) {
            if (step.value != nullptr)
                Set(step.url, step.value);
            else
                EXPECT_EQ(Sent(step.url), step.expected) << c.name << ": " << step.url;
        }
    }
}

TEST_F(CookieTest, ExpiryFollowsTheClockAndMarksTheCookieExpired)
{
    // The expiry is an absolute date 60 seconds after the fixture's start time, so it holds only
    // as long as the virtual clock has not been moved.
    Set("http://h.com/", (std::string("a=1; expires=") + FormatInternetDate(kTestNow + 60).String()).c_str());
    Set("http://h.com/", "b=2");
    EXPECT_EQ(Sent("http://h.com/"), "a=1; b=2");
    // The clock counts microseconds, so this is 61 seconds and leaves the cookie one second past
    // its expiry.
    mClock.Advance(61'000'000);
    EXPECT_EQ(Sent("http://h.com/"), "b=2");
    // The expired cookie is still first in the list: it is marked rather than removed when the
    // request passes it over. The assertion keeps the next line from following a null pointer.
    ASSERT_NE(Cookie::First(), nullptr);
    EXPECT_EQ(Cookie::First()->Expires(), Cookie::kExpired);
}

TEST_F(CookieTest, NoHostNoLine)
{
    Set("http://h.com/", "a=1");
    // A file URL has no host to tie a cookie to, so this set must add nothing; the count of 1
    // below is the cookie from h.com.
    Set("file:///tmp/x", "b=1");
    EXPECT_EQ(Sent("file:///tmp/x"), "");
    EXPECT_EQ(CountCookies(), 1);
}

// A site's cookies are bounded: the one least recently set or sent makes room for a new one.
TEST_F(CookieTest, TheLeastRecentlyUsedCookieMakesRoom)
{
    // Fills the site up to its limit. Each cookie has a folder of its own, so a request to /pN/
    // uses cookie cN and leaves the age of the others alone. The checks below go up to p3, so the
    // limit must be at least 4.
    for (size_t i = 0; i < Cookie::kMaxPerDomain; i++) {
        const std::string n = std::to_string(i);
        Set(("http://h.com/p" + n + "/").c_str(), ("c" + n + "=1; path=/p" + n + "/").c_str());
    }
    EXPECT_EQ(Sent("http://h.com/p0/"), "c0=1");  // used: now the newest
    Set("http://h.com/p1/", "c1=2; path=/p1/");    // set again: newer still
    // The list is full and c0 and c1 were just renewed, which leaves c2 as the oldest. The new
    // cookie gets the default path /, so it also appears in every request that follows.
    Set("http://h.com/", "new=1");
    EXPECT_EQ(Cookie::Count(), Cookie::kMaxPerDomain);
    EXPECT_EQ(Sent("http://h.com/p0/"), "c0=1; new=1");
    EXPECT_EQ(Sent("http://h.com/p1/"), "c1=2; new=1");
    EXPECT_EQ(Sent("http://h.com/p2/"), "new=1");  // the least recently used went
    EXPECT_EQ(Sent("http://h.com/p3/"), "c3=1; new=1");
}

// Answers the option and the question as the test sets them, counting questions.
class ScriptedPolicy : public CookiePolicy {
public:
    int32 option = kCookieAcceptAll;
    CookieAnswer answer = CookieAnswer::Accept;
    std::vector<std::string> asked;
    // Stays true once any question finds the list locked, so a later unlocked question cannot hide
    // it.
    bool listLockedWhileAsking = false;

    int32 CookieOption() override { return option; }
    // Records the question as "domain path", notes whether some thread holds the list's lock (-1
    // stands for none), then gives the scripted answer.
    CookieAnswer AskToAccept(const char* domain, const char* path) override
    {
        asked.push_back(std::string(domain) + " " + path);
        // Other transfers must be able to use the list while the user thinks.
        listLockedWhileAsking = listLockedWhileAsking || Cookie::sLocker.LockingThread() != -1;
        return answer;
    }
};

TEST_F(CookieTest, RejectingKeepsTheNameSoTheSameCookieIsNotAddedAgain)
{
    ScriptedPolicy policy;
    policy.option = kCookieRejectAll;
    Cookie::SetPolicy(&policy);
    // The first rejected set leaves an entry behind and the next two must find it instead of
    // adding their own, hence the count of 1.
    for (int i = 0; i < 3; i++)
        Set("http://h.com/", "a=secret");
    EXPECT_EQ(Sent("http://h.com/"), "");
    ASSERT_EQ(CountCookies(), 1);
    EXPECT_FALSE(Cookie::First()->Accept());
    // The stored name includes its equals sign, so the expected text is "a=" and not "a".
    EXPECT_STREQ(Cookie::First()->Name(), "a=");
    // Once the user accepts all cookies, the next one of that name is accepted.
    policy.option = kCookieAcceptAll;
    Set("http://h.com/", "a=2");
    EXPECT_EQ(Sent("http://h.com/"), "a=2");
}

// Both x cookies share name, domain and path, so the second meets the rejected entry and raises no
// question. The path asked about is /a, the folder of /a/b. The y cookie has no domain attribute
// and is asked about under the full host, which makes two questions for three sets.
TEST_F(CookieTest, AskingNamesDomainAndPathOnceAndNeverHoldsTheList)
{
    ScriptedPolicy policy;
    policy.option = kCookieAsk;
    policy.answer = CookieAnswer::Reject;
    Cookie::SetPolicy(&policy);
    Set("http://www.h.com/a/b", "x=1; domain=h.com");
    Set("http://www.h.com/a/b", "x=2; domain=h.com");
    policy.answer = CookieAnswer::Accept;
    Set("http://www.h.com/a/b", "y=1");
    EXPECT_EQ(policy.asked, (std::vector<std::string>{"h.com /a", "www.h.com /a"}));
    EXPECT_FALSE(policy.listLockedWhileAsking);
    EXPECT_EQ(Sent("http://www.h.com/a/"), "y=1");
}

}  // namespace
