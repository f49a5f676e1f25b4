/*
 * Checks which application LaunchExternalURLHandler picks for a URL and what it passes to that
 * application. The first fixture installs a RecordingRoster as the current roster, so launches are
 * noted down instead of started; the second uses a real ZRoster with an executable script to prove
 * the whole chain from MIME type over signature to a running program. Mail has a second chance
 * through the type "text/x-email" when its URL handler is absent, fails to launch or is this
 * program itself. Both fixtures put the previous roster back when they finish.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/ExternalURLHandler.h"
#include "tests/support/TempHome.h"
#include "zel/app/ZApplication.h"
#include "zel/app/ZMessage.h"
#include "zel/storage/ZRoster.h"
#include "zel/kernel/OS.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZMimeType.h"
#include "zel/storage/ZNode.h"

namespace {

constexpr char kOwnSignature[] = "application/x-vnd.Zel-KRVO";

bool WriteSignature(const std::string& path, const char* signature)
{
    ZNode node(path.c_str());
    // The terminator is stored with the signature, and a short write counts as failure.
    size_t length = strlen(signature) + 1;
    return node.WriteAttr(kAppSignatureAttrName, Z_MIME_STRING_TYPE, 0, signature, length) == ssize_t(length);
}

// One recorded launch; the defaulted comparison covers the type and the arguments in order, so a
// test can compare whole lists of launches.
struct Launched {
    std::string type;
    std::vector<std::string> argv;
    bool operator==(const Launched&) const = default;
};

// Knows one application file per type and records every launch instead of starting it.
class RecordingRoster : public ZRoster {
public:
    status_t FindApp(const char* type, entry_ref* app) const override
    {
        auto found = mApps.find(type);
        return found == mApps.end() ? Z_ENTRY_NOT_FOUND : ZEntry(found->second.c_str()).GetRef(app);
    }
    status_t Launch(const char* type, const ZMessage* arguments) const override
    {
        Launched launch{type, {}};
        const char* argument;
        // Argument strings are fetched by rising index until the first one that is not found.
        for (int32 i = 0; arguments->FindString("argv", i, &argument) == Z_OK; ++i)
            launch.argv.push_back(argument);
        // Recorded before success is decided, so a launch that fails also appears in the list.
        launches.push_back(launch);
        return mApps.count(type) && !failing.count(type) ? Z_OK : Z_LAUNCH_FAILED;
    }

    // Returns void because the ASSERT macros leave the function with a plain return. Files are
    // numbered by the size of the map: the first type gets "app0", the next "app1".
    void AddApp(const char* type, const char* signature)
    {
        std::string path = mDir.File("app" + std::to_string(mApps.size()));
        ASSERT_TRUE(WriteTestFile(path, "#!/bin/sh\n"));
        ASSERT_TRUE(WriteSignature(path, signature));
        mApps[type] = path;
    }

    // Mutable because Launch is const in the interface yet has to record its calls.
    mutable std::vector<Launched> launches;
    // Types whose launch is to fail although FindApp still finds an application for them.
    std::set<std::string> failing;

private:
    TempDir mDir;
    std::map<std::string, std::string> mApps;
};

class URLExternalHandlerTest : public testing::Test {
protected:
    void SetUp() override { mPrevious = ZRoster::SetCurrent(&mRoster); }
    // The current roster is a pointer to a member of this fixture, so it must be replaced before
    // the member is destroyed.
    void TearDown() override { ZRoster::SetCurrent(mPrevious); }

    RecordingRoster mRoster;
    ZRoster* mPrevious = nullptr;
};

struct SchemeCase {
    const char* url;
    const char* type;
};

const SchemeCase kHandledSchemes[] = {
    {"ftp://ftp.example.test/pub/", Z_URL_FTP},   {"news:comp.lang", Z_URL_NEWS},
    {"nntp://n.test/group/1", Z_URL_NNTP},         {"mailto:someone@example.test", Z_URL_MAILTO},
    {"telnet://host.test", Z_URL_TELNET},          {"gopher://g.test/", Z_URL_GOPHER},
    {"rlogin://r.test", Z_URL_RLOGIN},             {"tn3270://t.test", Z_URL_TN3270},
    {"wais://w.test/db", Z_URL_WAIS},
};

TEST_F(URLExternalHandlerTest, EachSchemeGoesToTheHandlerOfItsType)
{
    // All handlers are registered before the first launch, so choosing the wrong type would start
    // another handler and show up in the record.
    for (const SchemeCase& c : kHandledSchemes)
        mRoster.AddApp(c.type, "application/x-vnd.test-handler");
    for (const SchemeCase& c : kHandledSchemes) {
        // Without clearing, the exact comparison below would also see the launches of earlier
        // schemes.
        mRoster.launches.clear();
        EXPECT_TRUE(LaunchExternalURLHandler(c.url)) << c.url;
        // The first argument stands in the place of the program name, and the URL follows
        // unchanged as one argument.
        EXPECT_EQ(mRoster.launches, (std::vector<Launched>{{c.type, {"app", c.url}}})) << c.url;
    }
}

TEST_F(URLExternalHandlerTest, SchemesTheBrowserFetchesItselfAreNotHandedOn)
{
    // A mail application is present so that a wrong fallback would be recorded rather than fail
    // unnoticed for want of a handler.
    mRoster.AddApp("text/x-email", "application/x-vnd.test-mailer");
    for (const char* url : {"http://h.test/", "https://h.test/", "file:///tmp/x", "kiravo:Startup.html",
                            "javascript:void(0)", "other:thing", "relative/page.html", ""}) {
        EXPECT_FALSE(LaunchExternalURLHandler(url)) << url;
    }
    EXPECT_TRUE(mRoster.launches.empty());
}

TEST_F(URLExternalHandlerTest, MailWithoutAURLHandlerGoesToTheEmailApplication)
{
    mRoster.AddApp("text/x-email", "application/x-vnd.test-mailer");
    EXPECT_TRUE(LaunchExternalURLHandler("mailto:a@b.test"));
    EXPECT_EQ(mRoster.launches, (std::vector<Launched>{{"text/x-email", {"app", "mailto:a@b.test"}}}));
}

TEST_F(URLExternalHandlerTest, OnlyMailFallsBackToTheEmailApplication)
{
    mRoster.AddApp("text/x-email", "application/x-vnd.test-mailer");
    EXPECT_FALSE(LaunchExternalURLHandler("news:comp.lang"));
    EXPECT_TRUE(mRoster.launches.empty());
}

TEST_F(URLExternalHandlerTest, NoApplicationAtAllMeansFalse)
{
    EXPECT_FALSE(LaunchExternalURLHandler("mailto:a@b.test"));
    EXPECT_FALSE(LaunchExternalURLHandler("ftp://f.test/"));
}

TEST_F(URLExternalHandlerTest, AFailedLaunchOfTheMailHandlerTriesTheEmailApplication)
{
    mRoster.AddApp(Z_URL_MAILTO, "application/x-vnd.test-handler");
    mRoster.AddApp("text/x-email", "application/x-vnd.test-mailer");
    // The handler can be found but not started, which is a different path from having none: the
    // record holds the failed attempt first and the fallback second.
    mRoster.failing.insert(Z_URL_MAILTO);
    EXPECT_TRUE(LaunchExternalURLHandler("mailto:a@b.test"));
    ASSERT_EQ(mRoster.launches.size(), 2u);
    EXPECT_EQ(mRoster.launches[1].type, "text/x-email");
}

TEST_F(URLExternalHandlerTest, ThisProgramAsTheHandlerDoesNotCount)
{
    // Gives the running program the signature that two of the handlers below also carry; it must
    // stay alive during both calls.
    ZApplication application(kOwnSignature);
    // The same signature in different case must still be recognised as this program, as MIME types
    // are compared without regard to case.
    mRoster.AddApp(Z_URL_FTP, "APPLICATION/X-VND.ZEL-krvo");
    mRoster.AddApp(Z_URL_MAILTO, kOwnSignature);
    mRoster.AddApp("text/x-email", "application/x-vnd.test-mailer");
    EXPECT_FALSE(LaunchExternalURLHandler("ftp://f.test/"));
    EXPECT_TRUE(LaunchExternalURLHandler("mailto:a@b.test"));
    // A single entry shows that neither handler with the program's own signature was launched. FTP
    // has no fallback and fails, while mail moves on to the e-mail application.
    EXPECT_EQ(mRoster.launches, (std::vector<Launched>{{"text/x-email", {"app", "mailto:a@b.test"}}}));
}

// The roster itself: the MIME database names the application, the application folders hold
// it, and it really runs.
class URLRealRosterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The script lies in the folder the roster searches, and its output goes to a separate
        // one.
        mAppPath = mApps.File("mailer");
        mOutput = mWork.File("arguments");
        // The script prints each argument on its own line into a ".part" file and renames it
        // afterwards. The polling below looks for the final name, so it cannot catch a
        // half-written file.
        std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + mOutput + ".part' && mv '" + mOutput +
                             ".part' '" + mOutput + "'\n";
        ASSERT_TRUE(WriteTestFile(mAppPath, script));
        ASSERT_EQ(chmod(mAppPath.c_str(), 0755), 0);
        ASSERT_TRUE(WriteSignature(mAppPath, "application/x-vnd.test-mailer"));
        // Links the URL type to a signature. The roster then has to find a file carrying that
        // signature, which the attribute written above provides.
        ASSERT_EQ(ZMimeType(Z_URL_MAILTO).SetPreferredApp("application/x-vnd.test-mailer"), Z_OK);
        mPrevious = ZRoster::SetCurrent(&mRoster);
    }
    void TearDown() override
    {
        ZRoster::SetCurrent(mPrevious);
        // The MIME database entry is not part of the fixture and would otherwise stay behind for
        // later tests.
        ZMimeType(Z_URL_MAILTO).Delete();
    }

    // Polls in short steps, at most about ten seconds in all.
    std::string WaitForOutput() const
    {
        for (int i = 0; i < 1000 && access(mOutput.c_str(), F_OK) != 0; ++i)
            snooze(10000);
        return ReadTestFile(mOutput);
    }

    TempDir mApps;
    TempDir mWork;
    std::string mAppPath;
    std::string mOutput;
    // Its initialiser reads the path of mApps, so mApps must be declared before it.
    ZRoster mRoster{mApps.Path().c_str()};
    ZRoster* mPrevious = nullptr;
};

TEST_F(URLRealRosterTest, LaunchesThePreferredApplicationWithTheURLAsOneArgument)
{
    std::string canary = mWork.File("canary");
    // The URL holds spaces, both kinds of quotes and two forms of shell command substitution. If a
    // shell interpreted it on the way, touch would create the canary file; if it were split at
    // spaces, the script would print several lines.
    std::string url = "mailto:a@b.test?subject=$(touch " + canary + ");`touch " + canary + "` 'q' \"d\"";
    EXPECT_TRUE(LaunchExternalURLHandler(url.c_str()));
    EXPECT_EQ(WaitForOutput(), url + "\n");  // a script sees its own path as $0, not argv[0]
    EXPECT_NE(access(canary.c_str(), F_OK), 0);
}

TEST_F(URLRealRosterTest, FindsApplicationsBySignatureOnly)
{
    entry_ref app;
    ASSERT_EQ(mRoster.FindApp(Z_URL_MAILTO, &app), Z_OK);
    EXPECT_EQ(ZEntry(&app), ZEntry(mAppPath.c_str()));
    // Signatures match without regard to case, and the file is found by its attribute although it
    // is simply called "mailer".
    EXPECT_EQ(mRoster.FindAppBySignature("APPLICATION/X-VND.TEST-MAILER", &app), Z_OK);
    EXPECT_EQ(mRoster.FindAppBySignature("application/x-vnd.test-nobody", &app), Z_ENTRY_NOT_FOUND);
    EXPECT_EQ(mRoster.FindApp(Z_URL_NEWS, &app), Z_ENTRY_NOT_FOUND);
}

TEST_F(URLRealRosterTest, FilesThatCannotRunAreNoApplications)
{
    // The signature attribute is still right, but without an execute bit the file must not count
    // as an application.
    ASSERT_EQ(chmod(mAppPath.c_str(), 0644), 0);
    entry_ref app;
    EXPECT_EQ(mRoster.FindApp(Z_URL_MAILTO, &app), Z_ENTRY_NOT_FOUND);
    EXPECT_FALSE(LaunchExternalURLHandler("mailto:a@b.test"));
}

TEST_F(URLRealRosterTest, MissingFoldersAreSkipped)
{
    // The folder list is separated by colons. A missing folder and an empty element come first,
    // and the search has to carry on to the valid one.
    ZRoster roster(("/nonexistent/folder::" + mApps.Path()).c_str());
    entry_ref app;
    EXPECT_EQ(roster.FindAppBySignature("application/x-vnd.test-mailer", &app), Z_OK);
}

}  // namespace
