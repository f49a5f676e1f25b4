/*
 * Checks that InitPrefs hands the loaded settings to the proxy, font, cache and open-panel links,
 * and that WritePrefs collects the subsystems' current values before saving. The proxy, font and
 * cache fakes append to one shared log, so the order of calls across them can be compared as a
 * single list. The fixture installs the fakes before the test body runs. A test therefore stores
 * its attributes first and then calls InitPrefs; to check writing, it changes the fakes between
 * InitPrefs and WritePrefs.
 */
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Preferences.h"
#include "app/PrefsLinks.h"
#include "tests/app/PrefsTestSupport.h"

namespace {

namespace fs = std::filesystem;

using CallLog = std::vector<std::string>;

class FakeProxy : public ProxyPrefsLink {
public:
    FakeProxy(const char* protocol, CallLog* log) : mProtocol(protocol), mLog(log) {}

    void SetProxyActive(bool active) override
    {
        mActive = active;
        mLog->push_back(mProtocol + " active " + (active ? "on" : "off"));
    }
    bool ProxyActive() const override { return mActive; }
    void SetProxyNameAndPort(const ZString& host, int32 port, int32 securePort) override
    {
        mHost = host;
        mPort = port;
        mSecurePort = securePort;
        mLog->push_back(mProtocol + " proxy " + host.String() + ":" + std::to_string(port) + ":" +
                        std::to_string(securePort));
    }
    void GetProxyNameAndPort(ZString* host, int32* port, int32* securePort) const override
    {
        *host = mHost;
        *port = mPort;
        *securePort = mSecurePort;
    }

    // Public so that a test can set the state WritePrefs will read without adding a log entry.
    bool mActive = false;
    ZString mHost;
    int32 mPort = 0;
    int32 mSecurePort = 0;

private:
    std::string mProtocol;
    CallLog* mLog;
};

// Reads and writes the group's fields itself, as the font code does.
class FakeFonts : public FontPrefsLink {
public:
    explicit FakeFonts(CallLog* log) : mLog(log) {}

    void SetFontSetting(const char* groupName, uint32 group) override
    {
        // A missing field would be logged as -1. A stored size such as Greek's 18 can appear here
        // only if the fields are loaded before the link is called.
        const std::string key = std::string(groupName) + "ProSize";
        mLog->push_back("font " + std::to_string(group) + " " + groupName + " " +
                        std::to_string(gPreferences.GetInt32(key.c_str(), -1)));
    }
    void GetFontSetting(const char* groupName, uint32 group) override
    {
        // Each group gets its own number, 20 for group 0 up to 25 for group 5, so mixed-up groups
        // show in the saved file.
        gPreferences.ReplaceInt32((std::string(groupName) + "FixSize").c_str(), 20 + int32(group));
    }

private:
    CallLog* mLog;
};

class FakeCache : public CachePrefsLink {
public:
    explicit FakeCache(CallLog* log) : mLog(log) {}

    void SetMaxCacheSize(int64 bytes) override
    {
        mMaxSize = bytes;
        mLog->push_back("cache size " + std::to_string(bytes));
    }
    int64 MaxCacheSize() const override { return mMaxSize; }
    void SetCacheOption(int32 option) override
    {
        mOption = option;
        mLog->push_back("cache option " + std::to_string(option));
    }
    int32 CacheOption() const override { return mOption; }
    void SetCacheLocation(const char* path) override
    {
        mLocation = path;
        mLog->push_back(std::string("cache location ") + path);
    }
    ZString CacheLocation() const override { return mLocation; }

    int64 mMaxSize = 0;
    int32 mOption = 0;
    ZString mLocation;

private:
    CallLog* mLog;
};

// Keeps its offers apart from the shared log, so the expected call list needs no entry for them.
class FakeOpenPanel : public OpenPanelPrefsLink {
public:
    void OfferStartFolder(const entry_ref& folder) override { mOffers.push_back(folder); }

    std::vector<entry_ref> mOffers;
};

class PrefsLinksTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetProxyPrefsLink(ProxyProtocol::HTTP, &mHTTP);
        SetProxyPrefsLink(ProxyProtocol::FTP, &mFTP);
        SetFontPrefsLink(&mFonts);
        SetCachePrefsLink(&mCache);
        SetOpenPanelPrefsLink(&mPanel);
    }

    void Store(const char* name, type_code type, const AttrBytes& bytes) const
    {
        mHome.MakeKiravoFolder();
        ASSERT_TRUE(WriteTestAttr(mHome.SettingsFile(), name, type, bytes)) << name;
    }

    // Reads the file itself, not gPreferences, to show what was really saved. A value that is not
    // four bytes long comes back as -1.
    int32 StoredInt32(const char* name) const
    {
        type_code type = 0;
        AttrBytes bytes;
        EXPECT_TRUE(ReadTestAttr(mHome.SettingsFile(), name, &type, &bytes)) << name;
        EXPECT_EQ(type, Z_INT32_TYPE);
        // Least significant byte first: 3128 is stored as 56, 12, 0, 0 and read as 56 + 12 * 256.
        // The top byte is made unsigned before its shift because, as an int, 128 or more would
        // reach the sign bit.
        return bytes.size() == 4 ? int32(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32(bytes[3]) << 24) : -1;
    }

    PrefsHome mHome;
    // Declared before the fakes, which keep its address, so that it is destroyed after them.
    CallLog mLog;
    FakeProxy mHTTP{"HTTP", &mLog};
    FakeProxy mFTP{"FTP", &mLog};
    FakeFonts mFonts{&mLog};
    FakeCache mCache{&mLog};
    FakeOpenPanel mPanel;
};

TEST_F(PrefsLinksTest, ReadingPushesEverySettingInOrder)
{
    Store("HTTPProxyActive", Z_BOOL_TYPE, BoolBytes(true));
    Store("HTTPProxyName", Z_STRING_TYPE, StringBytes("proxy.example"));
    Store("HTTPProxyPort", Z_INT32_TYPE, Int32Bytes(8080));
    Store("FTPProxyName", Z_STRING_TYPE, StringBytes("ftp-proxy.example"));
    Store("FTPProxyPort", Z_INT32_TYPE, Int32Bytes(2121));
    Store("GreekProSize", Z_INT32_TYPE, Int32Bytes(18));
    Store("MaxCacheSize", Z_INT32_TYPE, Int32Bytes(25));
    Store("CacheOption", Z_INT32_TYPE, Int32Bytes(3));
    Store("CacheLocation", Z_STRING_TYPE, StringBytes("/var/tmp/kiravo-cache"));
    InitPrefs();
    // Both active flags come before the proxy addresses, then the fonts in group order, then the
    // cache. Settings that were not stored arrive with their defaults: FTP off, HTTP's secure port
    // 443, font size 12.
    const CallLog expected = {
        "HTTP active on",
        "FTP active off",
        "HTTP proxy proxy.example:8080:443",
        "FTP proxy ftp-proxy.example:2121:0",
        "font 0 Western 12",
        "font 1 Japanese 12",
        "font 2 Unicode 12",
        "font 3 Greek 18",
        "font 4 Cyrillic 12",
        "font 5 CentralEuropean 12",
        "cache size " + std::to_string(25LL * 1048576),
        "cache option 3",
        "cache location /var/tmp/kiravo-cache",
    };
    EXPECT_EQ(mLog, expected);
}

TEST_F(PrefsLinksTest, WritingPullsTheSubsystemsSettingsIntoTheFile)
{
    InitPrefs();
    mHTTP.mActive = true;
    mHTTP.SetProxyNameAndPort("cache.example", 3128, 3129);
    mFTP.mActive = true;
    mFTP.SetProxyNameAndPort("ftp.example", 21, 999);
    // The stored setting counts units of 1048576 bytes; the extra 1000 bytes are dropped, leaving
    // 5.
    mCache.mMaxSize = 5 * 1048576 + 1000;
    mCache.mOption = 2;
    mCache.mLocation = "/srv/cache";
    ASSERT_EQ(WritePrefs(), Z_OK);

    // The pulled values must reach the fields in memory as well as the file, which the StoredInt32
    // checks below cover.
    EXPECT_TRUE(gPreferences.GetBool("HTTPProxyActive", false));
    EXPECT_TRUE(gPreferences.GetBool("FTPProxyActive", false));
    EXPECT_STREQ(gPreferences.GetString("HTTPProxyName", "").String(), "cache.example");
    EXPECT_EQ(gPreferences.GetInt32("HTTPSProxyPort", 0), 3129);
    EXPECT_STREQ(gPreferences.GetString("FTPProxyName", "").String(), "ftp.example");
    EXPECT_STREQ(gPreferences.GetString("CacheLocation", "").String(), "/srv/cache");
    EXPECT_EQ(StoredInt32("HTTPProxyPort"), 3128);
    EXPECT_EQ(StoredInt32("FTPProxyPort"), 21);
    EXPECT_EQ(StoredInt32("MaxCacheSize"), 5);
    EXPECT_EQ(StoredInt32("CacheOption"), 2);
    EXPECT_EQ(StoredInt32("WesternFixSize"), 20);
    EXPECT_EQ(StoredInt32("CentralEuropeanFixSize"), 25);
}

TEST_F(PrefsLinksTest, CacheSizeBeyondTheSettingsRangeIsHeldAtItsTop)
{
    InitPrefs();
    // In units of 1048576 bytes this is still 8796093022207, far beyond an int32. Keeping just its
    // low 32 bits would save -1, so the value has to be limited before it is narrowed.
    mCache.mMaxSize = std::numeric_limits<int64>::max();
    ASSERT_EQ(WritePrefs(), Z_OK);
    EXPECT_EQ(StoredInt32("MaxCacheSize"), std::numeric_limits<int32>::max());
}

TEST_F(PrefsLinksTest, WithoutASettingsFolderNothingIsPushed)
{
    const std::string blocked = mHome.Home() + "/not-a-folder";
    ASSERT_TRUE(WriteTestFile(blocked, "x"));
    // Replaces the folder the fixture had set, so it has to come before InitPrefs. PrefsHome puts
    // the earlier value back afterwards.
    setenv("KIRAVO_HOME", blocked.c_str(), 1);
    InitPrefs();
    EXPECT_TRUE(mLog.empty());
    EXPECT_TRUE(mPanel.mOffers.empty());
}

TEST_F(PrefsLinksTest, DownloadFolderIsOfferedToTheOpenPanel)
{
    const std::string downloads = mHome.Home() + "/Downloads";
    fs::create_directory(downloads);
    Store("DownloadDirectory", Z_STRING_TYPE, StringBytes(downloads));
    InitPrefs();
    ASSERT_EQ(mPanel.mOffers.size(), 1u);
    EXPECT_STREQ(mPanel.mOffers[0].name, "Downloads");
}

TEST_F(PrefsLinksTest, NoDownloadFolderNoOffer)
{
    // DownloadDirectory is not stored, so this covers its default.
    InitPrefs();
    EXPECT_TRUE(mPanel.mOffers.empty());
}

}  // namespace
