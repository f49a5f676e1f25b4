#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/NetworkStores.h"
#include "app/Preferences.h"
#include "foundation/URLParser.h"
#include "net/Cookie.h"
#include "tests/app/PrefsTestSupport.h"
#include "tests/support/TempHome.h"
#include "zel/app/ZLooper.h"

namespace {

std::string Settings(const std::string& relative)
{
    return std::string(getenv("KIRAVO_HOME")) + "/config/settings/" + relative;
}

TEST(NetworkStoresTest, FilesLieInTheCacheAndSettingsFolders)
{
    EXPECT_EQ(CookieFilePath(nullptr).String(), Settings("Kiravo/NetCache/Cookies"));
    EXPECT_STREQ(CookieFilePath("/var/cache/k").String(), "/var/cache/k/Cookies");
    const BasicAuthSettings settings = PasswordStoreSettings();
    EXPECT_EQ(settings.folderPath.String(), Settings("Kiravo/Passwords"));
    EXPECT_EQ(settings.keyFilePath.String(), Settings("Kiravo/PasswordKey"));
    EXPECT_STREQ(settings.attributes.auth, "KRVO:password_auth");
    EXPECT_STREQ(settings.anonymousUser, "anonymous");
}

TEST(NetworkStoresTest, AStartAndAQuitKeepTheCookiesAndMakeThePasswordFolder)
{
    TempDir cache;
    ZLooper* application = new ZLooper("application");
    application->Run();
    ASSERT_EQ(StartNetworkStores(application, cache.Path().c_str()), Z_OK);
    URLParser url;
    url.SetURL("http://h.example/");
    Cookie::Set(url, "kept=1; expires=Wed, 09 Jun 2100 10:18:14 GMT");
    StopNetworkStores();
    Cookie::DeleteAll();
    ASSERT_TRUE(application->Lock());
    application->Quit();

    EXPECT_EQ(ReadTestFile(cache.File("Cookies")), "#Cookies\nh.example / 4116219494 kept=1 FALSE ACCEPT\n#Cookies\n");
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

TEST(NetworkStoresTest, ThePreferenceDecidesAboutNewCookies)
{
    PrefsHome home;
    InitPrefs();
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
