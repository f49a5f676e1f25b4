#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/HostNameResolver.h"
#include "foundation/URLValidate.h"

namespace {

struct ValidateCase {
    const char* typed;
    const char* completed;
};

const ValidateCase kValidateCases[] = {
    {"http://www.example.test/", "http://www.example.test/"},
    {"weird+scheme://x", "weird+scheme://x"},
    {"mailto:someone@example.test", "mailto:someone@example.test"},
    {"kiravo:Startup.html", "kiravo:Startup.html"},
    {"javascript:void(0)", "javascript:void(0)"},
    {"file:///tmp/x.html", "file:///tmp/x.html"},
    {"http:www.example.test", "http://www.example.test"},
    {"HTTP:example", "http://example"},
    {"ftp.example.test/pub", "ftp://ftp.example.test/pub"},
    {"example", "http://www.example.com"},
    {"example:8080", "http://www.example.com:8080"},
    {"  example  ", "http://www.example.com"},
    {"www.example.test", "http://www.example.test"},
    {"example.test/path", "http://example.test/path"},
    {"  spaced.test ", "http://spaced.test"},
    {"dir/page", "http://dir/page"},
};

class URLValidateTableTest : public testing::TestWithParam<ValidateCase> {};

TEST_P(URLValidateTableTest, CompletesTheTypedAddress)
{
    ZString url(GetParam().typed);
    EXPECT_TRUE(ValidateURL(url));
    EXPECT_STREQ(url.String(), GetParam().completed);
}

INSTANTIATE_TEST_SUITE_P(Table, URLValidateTableTest, testing::ValuesIn(kValidateCases));

TEST(URLValidateTest, EmptyOrBlankAddressesAreRefused)
{
    for (const char* typed : {"", " ", "\t\r\n "}) {
        ZString url(typed);
        EXPECT_FALSE(ValidateURL(url)) << '"' << typed << '"';
        // A refused address keeps its blanks, although an accepted one is trimmed.
        EXPECT_STREQ(url.String(), typed);
    }
}

// Answers from a fixed set of names and records what it was asked.
class FakeResolver : public HostNameResolver {
public:
    explicit FakeResolver(std::set<std::string> names) : mNames(std::move(names)) {}
    bool Resolves(const char* hostName) override
    {
        asked.push_back(hostName);
        return mNames.count(hostName) > 0;
    }
    std::vector<std::string> asked;

private:
    std::set<std::string> mNames;
};

class URLValidateResolverTest : public testing::Test {
protected:
    void SetUp() override { HostNameResolver::Install(&mResolver); }
    // The resolver is a member of the fixture and dies with it, so the installed pointer must be
    // cleared first.
    void TearDown() override { HostNameResolver::Install(nullptr); }
    FakeResolver mResolver{{"intranet"}};
};

TEST_F(URLValidateResolverTest, ALocalHostNameIsKeptAsItIs)
{
    ZString url("intranet");
    EXPECT_TRUE(ValidateURL(url));
    EXPECT_STREQ(url.String(), "http://intranet");
    url = "intranet:8080";
    EXPECT_TRUE(ValidateURL(url));
    EXPECT_STREQ(url.String(), "http://intranet:8080");
}

TEST_F(URLValidateResolverTest, AnUnknownWordIsStillCompleted)
{
    ZString url("elsewhere:81");
    EXPECT_TRUE(ValidateURL(url));
    EXPECT_STREQ(url.String(), "http://www.elsewhere.com:81");
    // The port is cut off before the lookup, and the word is asked about once.
    EXPECT_EQ(mResolver.asked, std::vector<std::string>{"elsewhere"});
}

TEST_F(URLValidateResolverTest, OnlySingleWordsAreLookedUp)
{
    // A dot, a slash or a scheme is enough to skip the lookup.
    for (const char* typed : {"a.test", "a/b", "http://x", "ftp.x"}) {
        ZString url(typed);
        ValidateURL(url);
    }
    EXPECT_TRUE(mResolver.asked.empty());
}

}  // namespace
