#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/NetworkStores.h"
#include "app/Preferences.h"
#include "foundation/URLParser.h"
#include "net/Cookie.h"
#include "net/CookiePolicy.h"
#include "tests/app/PrefsTestSupport.h"
#include "tests/support/TempHome.h"
#include "zel/app/ZLooper.h"

namespace {

// Each test runs in a settings folder of its own, so that nothing it writes (the password
// folder, its key, the cookie file) is left in the run's shared home for the next round.
class NetworkStoresTest : public testing::Test {
protected:
    void TearDown() override { gPreferences.ReplaceInt32("CookieOption", mCookieOption); }
    std::string Settings(const std::string& relative) const { return mHome.SettingsFolder() + "/" + relative; }

    PrefsHome mHome;
    const int32 mCookieOption = gPreferences.GetInt32("CookieOption", kCookieAcceptAll);
};

// The cookie file lies where the disk cache keeps its files for the same location: platform
// paths are taken in this system's folders and an unusable one falls back to the program's
// own cache folder, never the literal platform path.
TEST_F(NetworkStoresTest, FilesLieInTheCacheAndSettingsFolders)
{
    TempDir elsewhere;
    const std::string blocked = elsewhere.File("a-file");
    ASSERT_TRUE(WriteTestFile(blocked, "not a folder"));
    struct Case {
        const char* what;
        std::string location;
        std::string file;
    } cases[] = {
        {"no preference", "", Settings("Kiravo/NetCache/Cookies")},
        {"the default location", "/boot/home/config/settings/Kiravo/NetCache", Settings("Kiravo/NetCache/Cookies")},
        {"another settings path", "/boot/home/config/settings/Elsewhere", Settings("Elsewhere/Cookies")},
        {"a home path", "/boot/home/caches/k", mHome.Home() + "/caches/k/Cookies"},
        {"a folder of this system", elsewhere.File("cache"), elsewhere.File("cache/Cookies")},
        {"a location that cannot be a folder", blocked + "/cache", Settings("Kiravo/NetCache/Cookies")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CookieFilePath(c.location.c_str()).String(), c.file) << c.what;

    const BasicAuthSettings settings = PasswordStoreSettings();
    EXPECT_EQ(settings.folderPath.String(), Settings("Kiravo/Passwords"));
    EXPECT_EQ(settings.keyFilePath.String(), Settings("Kiravo/PasswordKey"));
    EXPECT_STREQ(settings.attributes.auth, "KRVO:password_auth");
    EXPECT_STREQ(settings.anonymousUser, "anonymous");
}

TEST_F(NetworkStoresTest, AStartAndAQuitKeepTheCookiesAndMakeThePasswordFolder)
{
    ZLooper* application = new ZLooper("application");
    application->Run();
    ASSERT_EQ(StartNetworkStores(application, "/boot/home/config/settings/Kiravo/NetCache"), Z_OK);
    URLParser url;
    url.SetURL("http://h.example/");
    Cookie::Set(url, "kept=1; expires=Wed, 09 Jun 2100 10:18:14 GMT");
    StopNetworkStores();
    Cookie::DeleteAll();
    ASSERT_TRUE(application->Lock());
    application->Quit();

    EXPECT_EQ(ReadTestFile(Settings("Kiravo/NetCache/Cookies")),
              "#Cookies\nh.example / 4116219494 kept=1 FALSE ACCEPT\n#Cookies\n");
    struct stat info{};
    ASSERT_EQ(stat(Settings("Kiravo/Passwords").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// What the user was asked, and the answer to give.
std::string sAsked;
bool sAnswer = false;

bool Answer(const char* text, const char* acceptLabel, const char* rejectLabel)
{
    sAsked = std::string(text) + " [" + acceptLabel + "/" + rejectLabel + "]";
    return sAnswer;
}

TEST_F(NetworkStoresTest, ThePreferenceDecidesAboutNewCookies)
{
    InitPrefs();  // the option as the settings give it; TearDown puts back the one found
    TempDir cache;
    ZLooper* application = new ZLooper("application");
    application->Run();
    ASSERT_EQ(StartNetworkStores(application, cache.Path().c_str()), Z_OK);
    URLParser url;
    url.SetURL("http://h.example/a/b");
    auto sent = [&] {
        ZString header;
        Cookie::Add(url, header);
        return std::string(header.String());
    };

    ASSERT_EQ(gPreferences.ReplaceInt32("CookieOption", 1), Z_OK);
    Cookie::Set(url, "refused=1");
    EXPECT_EQ(sent(), "");
    ASSERT_EQ(gPreferences.ReplaceInt32("CookieOption", 2), Z_OK);
    Cookie::Set(url, "unasked=1");  // no way to ask yet: rejected
    EXPECT_EQ(sent(), "");
    SetCookieQuestion(Answer);
    sAnswer = true;
    Cookie::Set(url, "asked=1");
    EXPECT_EQ(sAsked, "Do you wish to accept cookies for h.example /a? [Accept/Reject]");
    EXPECT_EQ(sent(), "Cookie: asked=1\r\n");

    SetCookieQuestion(nullptr);
    StopNetworkStores();
    Cookie::DeleteAll();
    ASSERT_TRUE(application->Lock());
    application->Quit();
}

}  // namespace
