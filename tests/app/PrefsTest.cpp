/*
 * Checks the settings held in gPreferences from loading to saving, against a real settings file in
 * a private home folder. InitPrefs starts from the default tables, lays acceptable stored
 * attributes over them and counts the launch; the Replace calls change fields in memory, and
 * WritePrefs saves them. Calling InitPrefs again plays the part of the next run, since it discards
 * unsaved changes and reads the file afresh. Tests that need stored values write them as raw
 * attributes before InitPrefs, so loading is checked independently of saving.
 */
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/DefaultPrefs.h"
#include "app/Haiku.h"
#include "app/Preferences.h"
#include "app/Strings.h"
#include "tests/app/PrefsTestSupport.h"
#include "zel/storage/AttrBackend.h"

namespace {

namespace fs = std::filesystem;

// 79 fields in all; the last term is the six font groups with six fields each. Adding or removing
// a default must change this sum, which is compared both with the fields in memory and with the
// attributes in the file.
constexpr int32 kKeyCount = 19 + 16 + 7 + 1 + 6 * 6;

// Returns the permission bits without the file type. A path that cannot be examined gives 0, which
// fails a comparison with 0700.
mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class PrefsTest : public testing::Test {
protected:
    std::string File() const { return mHome.SettingsFile(); }

    // A settings file of the given attributes, as an earlier run or a user left it.
    void Store(std::initializer_list<std::tuple<const char*, type_code, AttrBytes>> attrs) const
    {
        // Existing attributes stay in place, so a test can call Store again to add to the same
        // file.
        mHome.MakeKiravoFolder();
        for (const auto& [name, type, bytes] : attrs)
            ASSERT_TRUE(WriteTestAttr(File(), name, type, bytes)) << name;
    }

    PrefsHome mHome;
};

TEST_F(PrefsTest, FirstStartHoldsEveryDefaultInTableOrder)
{
    InitPrefs();
    const ZMessage fields = gPreferences.Copy();
    ASSERT_EQ(fields.CountNames(Z_ANY_TYPE), kKeyCount);
    // Advanced by each expectField call, so the fields must come in exactly the order of the
    // checks below. A field out of place fails by name even if its value is right.
    int32 index = 0;
    auto expectField = [&](const std::string& key, type_code type) {
        const char* name = nullptr;
        type_code found = 0;
        ASSERT_EQ(fields.GetInfo(Z_ANY_TYPE, index++, &name, &found), Z_OK);
        EXPECT_EQ(name, key);
        EXPECT_EQ(found, type) << key;
    };
    for (const DefaultBoolPref* row = GetDefaultBoolPrefs(); row->name != nullptr; ++row) {
        expectField(row->name, Z_BOOL_TYPE);
        // The fallback is the opposite of the expected value, so a missing field cannot pass as
        // its default. The numbers and strings below use -99 and "?" for the same purpose.
        EXPECT_EQ(gPreferences.GetBool(row->name, !row->value), row->value) << row->name;
    }
    for (const DefaultInt32Pref* row = GetDefaultInt32Prefs(); row->name != nullptr; ++row) {
        expectField(row->name, Z_INT32_TYPE);
        // InitPrefs has already counted this launch, raising the default 0 to 1.
        const int32 expected = std::string(row->name) == "LaunchCount" ? 1 : row->value;
        EXPECT_EQ(gPreferences.GetInt32(row->name, -99), expected) << row->name;
    }
    for (const DefaultStringPref* row = GetDefaultStringPrefs(); row->name != nullptr; ++row) {
        expectField(row->name, Z_STRING_TYPE);
        EXPECT_STREQ(gPreferences.GetString(row->name, "?").String(), row->value) << row->name;
    }
    expectField("DefaultBrowserWindowRect", Z_RECT_TYPE);
    const ZRect rect = gPreferences.GetRect("DefaultBrowserWindowRect", ZRect());
    EXPECT_EQ(rect.left, 90);
    EXPECT_EQ(rect.top, 32);
    EXPECT_EQ(rect.right, 702);
    EXPECT_EQ(rect.bottom, 600);
    for (const DefaultFontPref* row = GetDefaultFontPrefs(); row->group != nullptr; ++row) {
        const std::string group = row->group;
        expectField(group + "ProFace", Z_STRING_TYPE);
        expectField(group + "ProSize", Z_INT32_TYPE);
        expectField(group + "ProMinSize", Z_INT32_TYPE);
        expectField(group + "FixFace", Z_STRING_TYPE);
        expectField(group + "FixSize", Z_INT32_TYPE);
        expectField(group + "FixMinSize", Z_INT32_TYPE);
        EXPECT_STREQ(gPreferences.GetString((group + "ProFace").c_str(), "").String(), row->proportionalFace);
        EXPECT_EQ(gPreferences.GetInt32((group + "FixMinSize").c_str(), 0), row->fixedMinSize);
    }
    // Loading alone leaves no file behind; it takes WritePrefs to create one.
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(PrefsTest, FirstWriteCreatesOneAttributePerKeyInPrivateFolders)
{
    InitPrefs();
    ASSERT_EQ(WritePrefs(), Z_OK);
    const std::vector<std::string> names = TestAttrNames(File());
    const ZMessage fields = gPreferences.Copy();
    // Counted through a set, so that a name listed twice cannot make up for a missing one.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), size_t(kKeyCount));
    for (const std::string& name : names) {
        type_code fieldType = 0;
        type_code attrType = 0;
        AttrBytes bytes;
        ASSERT_EQ(fields.GetInfo(name.c_str(), &fieldType), Z_OK) << name;
        ASSERT_TRUE(ReadTestAttr(File(), name.c_str(), &attrType, &bytes));
        EXPECT_EQ(attrType, fieldType) << name;
    }
    // Both folders are made by the program here, as the test creates neither, so their modes are
    // the program's own choice: access for the owner alone.
    EXPECT_EQ(ModeOf(mHome.SettingsFolder()), 0700u);
    EXPECT_EQ(ModeOf(mHome.KiravoFolder()), 0700u);
}

TEST_F(PrefsTest, SettingsLastFromOneRunToTheNext)
{
    InitPrefs();
    ASSERT_EQ(gPreferences.ReplaceString("DefaultURL", "http://home.example/"), Z_OK);
    ASSERT_EQ(gPreferences.ReplaceBool("ShowImages", false), Z_OK);
    ASSERT_EQ(gPreferences.ReplaceRect("DefaultBrowserWindowRect", ZRect(5, 6, 700, 500)), Z_OK);
    ASSERT_EQ(gPreferences.ReplaceInt32("WesternProSize", 14), Z_OK);
    ASSERT_EQ(WritePrefs(), Z_OK);

    // The defaults are put back before the file is read, so the changed values below can only have
    // come from the file.
    InitPrefs();
    EXPECT_STREQ(gPreferences.GetString("DefaultURL", "").String(), "http://home.example/");
    EXPECT_FALSE(gPreferences.GetBool("ShowImages", true));
    EXPECT_EQ(gPreferences.GetRect("DefaultBrowserWindowRect", ZRect()).right, 700);
    EXPECT_EQ(gPreferences.GetInt32("WesternProSize", 0), 14);
    // The first run saved 1, and loading it counts the second launch.
    EXPECT_EQ(gPreferences.GetInt32("LaunchCount", 0), 2);
}

// One stored version attribute, or none, and whether the other stored settings are expected to be
// used with it.
struct VersionCase {
    const char* label;
    bool hasVersion;
    type_code versionType;
    AttrBytes versionBytes;
    bool accepted;
};

// Each case stores 8 connections, images off and 40 launches. An accepted set gives 8, off and 41;
// a refused one falls back to 3, on and 1, so the launch count starts again too. The Version field
// reads 2 either way.
TEST_F(PrefsTest, StoredSetIsTakenWholeUnlessItsVersionIsNotTwo)
{
    const VersionCase cases[] = {
        {"no version", false, 0, {}, true},
        {"version 2", true, Z_INT32_TYPE, Int32Bytes(2), true},
        {"version 1", true, Z_INT32_TYPE, Int32Bytes(1), false},
        {"version 3", true, Z_INT32_TYPE, Int32Bytes(3), false},
        // Passed over for its type, so the default 2 stands.
        {"version stored as a string", true, Z_STRING_TYPE, StringBytes("1"), true},
        // Passed over for its size likewise.
        {"version of two bytes", true, Z_INT32_TYPE, {1, 0}, true},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this, attributes from the previous case would still be in the file.
        fs::remove_all(mHome.KiravoFolder());
        Store({{"MaxConnections", Z_INT32_TYPE, Int32Bytes(8)},
               {"ShowImages", Z_BOOL_TYPE, BoolBytes(false)},
               {"LaunchCount", Z_INT32_TYPE, Int32Bytes(40)}});
        if (c.hasVersion)
            Store({{"Version", c.versionType, c.versionBytes}});
        InitPrefs();
        EXPECT_EQ(gPreferences.GetInt32("MaxConnections", 0), c.accepted ? 8 : 3);
        EXPECT_EQ(gPreferences.GetBool("ShowImages", true), !c.accepted);
        EXPECT_EQ(gPreferences.GetInt32("LaunchCount", 0), c.accepted ? 41 : 1);
        EXPECT_EQ(gPreferences.GetInt32("Version", 0), 2);
    }
}

TEST_F(PrefsTest, WrongTypesAndSizesKeepTheirDefaultsWhileTheRestIsTaken)
{
    // The first five are each unusable in their own way: a string for a number, two bytes for an
    // int32, a string without its NUL, a number for a flag, and 8 bytes for a rectangle that needs
    // 16. The last two are sound and must be taken despite their neighbours.
    Store({{"MaxConnections", Z_STRING_TYPE, StringBytes("5")},
           {"HistoryLength", Z_INT32_TYPE, {4, 0}},
           {"DefaultURL", Z_STRING_TYPE, {'h', 't', 't', 'p'}},
           {"ShowImages", Z_INT32_TYPE, Int32Bytes(0)},
           {"DefaultBrowserWindowRect", Z_RECT_TYPE, AttrBytes(8, 0)},
           {"SearchURL", Z_STRING_TYPE, StringBytes("http://search.example/?q=")},
           {"CookieOption", Z_INT32_TYPE, Int32Bytes(2)}});
    InitPrefs();
    EXPECT_EQ(gPreferences.GetInt32("MaxConnections", 0), 3);
    EXPECT_EQ(gPreferences.GetInt32("HistoryLength", 0), 1);
    EXPECT_STREQ(gPreferences.GetString("DefaultURL", "").String(), kDefaultStartupURL);
    EXPECT_TRUE(gPreferences.GetBool("ShowImages", false));
    EXPECT_EQ(gPreferences.GetRect("DefaultBrowserWindowRect", ZRect()).right, 702);
    EXPECT_STREQ(gPreferences.GetString("SearchURL", "").String(), "http://search.example/?q=");
    EXPECT_EQ(gPreferences.GetInt32("CookieOption", 0), 2);
    EXPECT_EQ(gPreferences.Copy().CountNames(Z_ANY_TYPE), kKeyCount);
}

TEST_F(PrefsTest, ForeignAttributesAreKeptInTheFileButNeverUsed)
{
    // Bogus is in no default table, while NumTodaysLinks is an ordinary setting and serves as the
    // contrast.
    Store({{"Bogus", Z_INT32_TYPE, Int32Bytes(77)}, {"NumTodaysLinks", Z_INT32_TYPE, Int32Bytes(4)}});
    InitPrefs();
    int32 value = 0;
    EXPECT_EQ(gPreferences.FindInt32("Bogus", &value), Z_NAME_NOT_FOUND);
    EXPECT_EQ(gPreferences.GetInt32("NumTodaysLinks", 0), 4);
    ASSERT_EQ(WritePrefs(), Z_OK);
    type_code type = 0;
    AttrBytes bytes;
    ASSERT_TRUE(ReadTestAttr(File(), "Bogus", &type, &bytes));
    EXPECT_EQ(type, Z_INT32_TYPE);
    EXPECT_EQ(bytes, Int32Bytes(77));
    // The 79 settings plus Bogus, which the write has to leave in place with its type and bytes
    // unchanged.
    EXPECT_EQ(TestAttrNames(File()).size(), size_t(kKeyCount + 1));
}

TEST_F(PrefsTest, ReplacingNeverAddsOrRetypesAField)
{
    InitPrefs();
    EXPECT_EQ(gPreferences.ReplaceBool("NoSuchKey", true), Z_NAME_NOT_FOUND);
    // The field exists but holds an int32. Accepting the string would change its type, and later
    // GetInt32 calls would no longer find the number.
    EXPECT_NE(gPreferences.ReplaceString("MaxConnections", "4"), Z_OK);
    EXPECT_NE(gPreferences.ReplaceInt32("ShowImages", 0), Z_OK);
    EXPECT_EQ(gPreferences.GetInt32("MaxConnections", 0), 3);
    EXPECT_EQ(gPreferences.Copy().CountNames(Z_ANY_TYPE), kKeyCount);
    // Starts as true so that a failed find that cleared its result would be noticed.
    bool flag = true;
    EXPECT_EQ(gPreferences.FindBool("MaxConnections", &flag), Z_BAD_TYPE);
    EXPECT_TRUE(flag);
}

TEST_F(PrefsTest, FailedWriteKeepsTheSavedSettingsAndSaysSo)
{
    InitPrefs();
    ASSERT_EQ(gPreferences.ReplaceInt32("MaxConnections", 7), Z_OK);
    ASSERT_EQ(WritePrefs(), Z_OK);
    ASSERT_EQ(gPreferences.ReplaceInt32("MaxConnections", 9), Z_OK);
    // With its NUL this string is one byte longer than kMaxAttrValueSize, which makes the write
    // fail.
    ASSERT_EQ(gPreferences.ReplaceString("DefaultURL", std::string(kMaxAttrValueSize, 'x').c_str()), Z_OK);
    EXPECT_NE(WritePrefs(), Z_OK);

    // Reading the file again shows that the failed write changed nothing: MaxConnections is still
    // 7, although its new value 9 would have fitted by itself.
    InitPrefs();
    EXPECT_EQ(gPreferences.GetInt32("MaxConnections", 0), 7);
    EXPECT_STREQ(gPreferences.GetString("DefaultURL", "").String(), kDefaultStartupURL);
}

TEST_F(PrefsTest, WithoutASettingsFolderDefaultsAreUsedAndNothingIsWritten)
{
    // A home that is a plain file has no settings folder, and none can be made in it.
    const std::string blocked = mHome.Home() + "/not-a-folder";
    ASSERT_TRUE(WriteTestFile(blocked, "x"));
    setenv("KIRAVO_HOME", blocked.c_str(), 1);
    // Filled beforehand to show that GetPrefsFile empties the path on failure instead of leaving
    // an old one for the caller to use.
    ZString path("stale");
    EXPECT_NE(GetPrefsFile(&path), Z_OK);
    EXPECT_TRUE(path.IsEmpty());
    InitPrefs();
    // Stays at the default 0, since a launch is not counted when there is no settings folder.
    EXPECT_EQ(gPreferences.GetInt32("LaunchCount", -1), 0);
    EXPECT_EQ(gPreferences.GetInt32("MaxConnections", 0), 3);
    EXPECT_NE(WritePrefs(), Z_OK);
}

TEST_F(PrefsTest, SettingsFileLiesInTheProgramsSettingsFolder)
{
    ZString path;
    ASSERT_EQ(GetPrefsFile(&path), Z_OK);
    EXPECT_EQ(std::string(path.String()), File());
    // The test never makes this folder, so it exists only because GetPrefsFile created it.
    EXPECT_TRUE(fs::is_directory(mHome.KiravoFolder()));
}

TEST_F(PrefsTest, LaunchCountAtTheTopOfItsRangeWraps)
{
    Store({{"LaunchCount", Z_INT32_TYPE, Int32Bytes(std::numeric_limits<int32>::max())}});
    InitPrefs();
    // 2147483647 + 1 becomes -2147483648. Signed overflow is undefined in C++, so code that counts
    // launches must not rely on a plain int32 increment for this.
    EXPECT_EQ(gPreferences.GetInt32("LaunchCount", 0), std::numeric_limits<int32>::min());
}

TEST_F(PrefsTest, ErrorTextsFollowTheHaikuSetting)
{
    InitPrefs();
    // The setting is looked up at each call, so a change takes effect at once, without another
    // InitPrefs.
    ASSERT_EQ(gPreferences.ReplaceBool("HaikuErrorMessages", false), Z_OK);
    EXPECT_STREQ(GetErrorTimeout(), kNetErrorTimeout);
    ASSERT_EQ(gPreferences.ReplaceBool("HaikuErrorMessages", true), Z_OK);
    EXPECT_STREQ(GetErrorTimeout(), GetErrorTexts(NetErrorText::Timeout)[1]);
}

// Transfers read settings (and the haiku choice) on their own threads while the application
// replaces them: every read sees one whole value.
TEST_F(PrefsTest, ReadersOnOtherThreadsSeeWholeValues)
{
    InitPrefs();
    // The two addresses differ greatly in length and content, so a mixture of them would match
    // neither.
    const std::string shortURL = "http://a/";
    const std::string longURL = "http://a-much-longer-host-name.example/with/a/path/" + std::string(200, 'p');
    // The readers use these locals by reference, so they must be joined before the test returns.
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!done.load()) {
                // Copied into a std::string within this statement, because the text belongs to a
                // temporary that is gone at its end.
                const std::string url = gPreferences.GetString("DefaultURL", "").String();
                // The default is allowed as well, since readers may run before the first
                // replacement.
                if (url != shortURL && url != longURL && url != kDefaultStartupURL)
                    torn.fetch_add(1);
                const char* text = GetErrorTimeout();
                // Compares addresses, not characters: the result must be one of the two fixed
                // texts themselves.
                if (text != kNetErrorTimeout && text != GetErrorTexts(NetErrorText::Timeout)[1])
                    torn.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        gPreferences.ReplaceString("DefaultURL", (i % 2 == 0 ? shortURL : longURL).c_str());
        // The periods of 2 and 3 differ, so both haiku choices occur with both addresses.
        gPreferences.ReplaceBool("HaikuErrorMessages", i % 3 == 0);
    }
    // Has to come before the joins, or the readers would loop forever.
    done.store(true);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
