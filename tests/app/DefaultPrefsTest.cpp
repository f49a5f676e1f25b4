#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/DefaultPrefs.h"
#include "app/Strings.h"

namespace {

template <typename Row>
int CountRows(const Row* rows)
{
    int count = 0;
    while (rows[count].name != nullptr)
        ++count;
    return count;
}

int CountFontRows(const DefaultFontPref* rows)
{
    int count = 0;
    while (rows[count].group != nullptr)
        ++count;
    return count;
}

TEST(DefaultPrefs, EveryTableEndsAtItsNullName)
{
    EXPECT_EQ(CountRows(GetDefaultBoolPrefs()), 19);
    EXPECT_EQ(CountRows(GetDefaultInt32Prefs()), 15);
    EXPECT_EQ(CountRows(GetDefaultStringPrefs()), 7);
    EXPECT_EQ(CountFontRows(GetDefaultFontPrefs()), 6);
}

TEST(DefaultPrefs, KeysAreDistinctAcrossAllTables)
{
    std::set<std::string> keys;
    auto add = [&keys](const std::string& key) { EXPECT_TRUE(keys.insert(key).second) << key; };
    for (const DefaultBoolPref* row = GetDefaultBoolPrefs(); row->name != nullptr; ++row)
        add(row->name);
    for (const DefaultInt32Pref* row = GetDefaultInt32Prefs(); row->name != nullptr; ++row)
        add(row->name);
    for (const DefaultStringPref* row = GetDefaultStringPrefs(); row->name != nullptr; ++row) {
        add(row->name);
        EXPECT_NE(row->value, nullptr) << row->name;
    }
    add(GetDefaultWindowRectPref().name);
    for (const DefaultFontPref* row = GetDefaultFontPrefs(); row->group != nullptr; ++row) {
        for (const char* suffix : {"ProFace", "ProSize", "ProMinSize", "FixFace", "FixSize", "FixMinSize"})
            add(std::string(row->group) + suffix);
    }
    EXPECT_EQ(keys.size(), 19u + 15u + 7u + 1u + 6u * 6u);
}

TEST(DefaultPrefs, StringDefaultsPointAtTheProgramTexts)
{
    const DefaultStringPref* rows = GetDefaultStringPrefs();
    EXPECT_STREQ(rows[0].name, "DefaultURL");
    EXPECT_EQ(rows[0].value, kDefaultStartupURL);
    EXPECT_STREQ(rows[5].name, "CacheLocation");
    EXPECT_EQ(rows[5].value, kDefaultCacheLocation);
}

TEST(DefaultPrefs, VersionAndWindowFrame)
{
    EXPECT_STREQ(GetDefaultInt32Prefs()[0].name, "Version");
    EXPECT_EQ(GetDefaultInt32Prefs()[0].value, 2);
    const ZRect frame = GetDefaultWindowRectPref().value;
    EXPECT_EQ(frame.left, 90);
    EXPECT_EQ(frame.top, 32);
    EXPECT_EQ(frame.right, 702);
    EXPECT_EQ(frame.bottom, 600);
}

}  // namespace
