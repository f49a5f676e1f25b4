/*
 * Checks the tables of default preferences against what must agree with them: the choices offered
 * in the preferences window, the program's texts and the names under which values are kept. The
 * tables and menus end in a marker row, so the helpers and loops walk them without a count. A
 * numeric default is read as a position in a list of choices, which is why the first test turns a
 * menu into its titles and indexes them. The later tests hold the keys distinct and pin a few
 * values and row positions.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/DefaultPrefs.h"
#include "app/MenuTables.h"
#include "app/Strings.h"

namespace {

int32 Int32Default(const char* name)
{
    for (const DefaultInt32Pref* row = GetDefaultInt32Prefs(); row->name != nullptr; ++row) {
        if (std::string(row->name) == name)
            return row->value;
    }
    // ADD_FAILURE marks the test failed but goes on, so the -1 has to be caught by the caller's
    // range check before it is used as an index.
    ADD_FAILURE() << "no default for " << name;
    return -1;
}

std::vector<std::string> Titles(const MenuItem* rows)
{
    std::vector<std::string> titles;
    for (; !rows->IsEnd(); ++rows)
        titles.push_back(rows->title);
    return titles;
}

// What a new user finds chosen in the preferences window: each default is one of the
// choices the window offers, and the one meant.
TEST(DefaultPrefs, EveryDefaultChoiceIsOfferedInThePreferencesWindow)
{
    struct Case {
        const char* name;
        const MenuItem* (*choices)();
        const char* chosen;
    };
    const Case cases[] = {
        {"CacheOption", GetPrefCacheOptions, "Once per session"},
        {"NewWindowOption", GetPrefNewWindowOptions, "Clone current window"},
        {"CookieOption", GetPrefCookieOptions, "Accept"},
        {"FormSubmitOption", GetPrefFormSubmitOptions, "Always"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> titles = Titles(c.choices());
        int32 value = Int32Default(c.name);
        // An ASSERT, because the next line indexes the titles with this value; a failure leaves
        // the whole test, font checks included.
        ASSERT_TRUE(value >= 0 && size_t(value) < titles.size()) << c.name << " " << value;
        EXPECT_EQ(titles[size_t(value)], c.chosen) << c.name;
    }

    // Every font group is an encoding of the window's list, and its sizes are sizes it lists.
    std::set<std::string> encodings;
    for (std::string title : Titles(GetPrefEncodings())) {
        // Group names are compared without spaces, so a title "A B" would match a group "AB". The
        // loop variable is a copy, so the menu's own title stays as it is.
        std::erase(title, ' ');
        encodings.insert(title);
    }
    std::set<std::string> sizes;
    for (const char* const* size = GetPrefFontSizes(); *size != nullptr; ++size)
        sizes.insert(*size);
    for (const DefaultFontPref* row = GetDefaultFontPrefs(); row->group != nullptr; ++row) {
        EXPECT_EQ(encodings.count(row->group), 1u) << row->group;
        for (int32 size : {row->proportionalSize, row->proportionalMinSize, row->fixedSize, row->fixedMinSize})
            EXPECT_EQ(sizes.count(std::to_string(size)), 1u) << row->group << " " << size;
    }
}

TEST(DefaultPrefs, KeysAreDistinctAcrossAllTables)
{
    std::set<std::string> keys;
    // insert() gives false in second when the key is already there, so a name used by two tables
    // is reported and the walk goes on.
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
        // A font row has no key of its own: each group makes six, such as "Cyrillic" + "ProSize" =
        // "CyrillicProSize", and these must not meet a plain preference's name either.
        for (const char* suffix : {"ProFace", "ProSize", "ProMinSize", "FixFace", "FixSize", "FixMinSize"})
            add(std::string(row->group) + suffix);
    }
}

TEST(DefaultPrefs, StringDefaultsPointAtTheProgramTexts)
{
    const DefaultStringPref* rows = GetDefaultStringPrefs();
    EXPECT_STREQ(rows[0].name, "DefaultURL");
    // Compares addresses, not characters: an equal text stored elsewhere would fail here.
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
