// Every result code and its text, and the content-type rules.

#include <gtest/gtest.h>

#include "app/NetworkSetup.h"
#include "app/Strings.h"
#include "foundation/URLParser.h"
#include "net/NetErrors.h"
#include "net/NetServices.h"

namespace {

// Checks which message a result code and a URL produce, and what a content type allows. The
// fixture puts this function into the installed services as the source of templates, so the
// expected texts rest on the built-in strings. CreateErrorMessage then fills the chosen template
// with a part of the URL. The content-type test uses the same fixture but compares only two
// yes-or-no answers per type.
const char* PlainTemplate(NetErrorKind kind)
{
    switch (kind) {
        case NetErrorKind::UnknownHost:
            return kNetErrorUnknownHost;
        case NetErrorKind::Refused:
            return kNetErrorRefused;
        case NetErrorKind::FileNotFound:
            return kNetErrorFileNotFound;
        case NetErrorKind::Timeout:
            return kNetErrorTimeout;
        case NetErrorKind::Unauthorized:
            return kNetErrorUnauthorized;
        default:
            return kNetErrorGeneric;
    }
}

// Swaps one entry of the process-wide services for the length of a test.
class NetErrorsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the copy below, so that mSaved holds the services as the started
        // network left them.
        StartNetwork();
        mSaved = GetNetServices();
        // Starting from a full copy keeps every other service in place; only the template lookup
        // changes.
        NetServices plain = mSaved;
        plain.errorTemplate = PlainTemplate;
        InstallNetServices(plain);
    }
    // The services outlive the fixture, so without this later tests in the same process would
    // still get PlainTemplate.
    void TearDown() override { InstallNetServices(mSaved); }

    NetServices mSaved;
};

// File-not-found names the path, the other codes name the host. Codes without a template of their
// own, from kNetAborted down, share the generic text.
TEST_F(NetErrorsTest, EveryCodeHasItsText)
{
    URLParser url;
    url.SetURL("http://www.example.org/some/file.html");
    url.ParseNetLocation();
    struct Case {
        NetResult code;
        std::string text;
    } cases[] = {
        {kNetFileNotFound, "The file /some/file.html was not found."},
        {kNetNotAuthorized, "Your username or password for www.example.org were incorrect.  Please try again."},
        {kNetRefused, "The web server www.example.org is temporarily down.  Please try again later."},
        {kNetTimeout, "The attempt to retrieve www.example.org timed out.  Please try again later."},
        {kNetHostNotFound, "The web server www.example.org could not be found."},
        {kNetAborted, "An error occurred, and www.example.org could not be retreived."},
        {kNetNoSocket, "An error occurred, and www.example.org could not be retreived."},
        {kNetNoConnection, "An error occurred, and www.example.org could not be retreived."},
        {kNetSendFailed, "An error occurred, and www.example.org could not be retreived."},
        {kNetProtocolError, "An error occurred, and www.example.org could not be retreived."},
        {kNetBodyNotFetched, "An error occurred, and www.example.org could not be retreived."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, CreateErrorMessage(c.code, url).String()) << c.code;
}

TEST_F(NetErrorsTest, NoHostGivesAnEmptyArgument)
{
    URLParser url;
    url.SetURL("/relative");
    // The missing host becomes an empty string, which leaves two blanks in a row after "and".
    EXPECT_STREQ("An error occurred, and  could not be retreived.", CreateErrorMessage(kNetNoConnection, url).String());
}

// The host is made of printf conversions. It has to be inserted as an argument and never be read
// as a format itself, or %n and %s would reach for arguments that do not exist.
TEST_F(NetErrorsTest, PercentInTheHostIsNoFormat)
{
    URLParser url;
    url.SetURL("http://%s%n%x/");
    url.ParseNetLocation();
    EXPECT_STREQ("The web server %s%n%x could not be found.", CreateErrorMessage(kNetHostNotFound, url).String());
}

TEST_F(NetErrorsTest, ContentTypeRules)
{
    struct Case {
        const char* type;
        // The two answers are independent: the flash type is handled but not sniffed, the UPkg
        // type the reverse. Matching is case-sensitive, a parameter after the semicolon does not
        // prevent a match, and an empty or null type cannot be handled but is sniffed.
        bool canHandle, sniff;
    } cases[] = {
        {"text/html", true, true},
        {"TEXT/HTML", false, false},
        {"application/octet-stream", true, true},
        {"image/png", true, true},
        {"application/pdf", false, false},
        {"application/x-shockwave-flash; version=4", true, false},
        {"application/x-scode-UPkg", false, true},
        {"", false, true},
        {nullptr, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.canHandle, CanHandleFile(c.type)) << (c.type ? c.type : "null");
        EXPECT_EQ(c.sniff, ShouldSniffType(c.type)) << (c.type ? c.type : "null");
    }
}

}  // namespace
