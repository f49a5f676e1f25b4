// The font settings travel between the preferences and the drawing code through their link:
// every group is read after the settings file, and written back before it.

#include <cstring>

#include <gtest/gtest.h>

#include "app/FontSettingsLink.h"
#include "app/Preferences.h"
#include "app/PrefsLinks.h"
#include "platform/FontSettings.h"
#include "tests/app/PrefsTestSupport.h"

namespace {

class FontSettingsLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (uint32 group = 0; group < kEncodingGroupCount; group++)
            mSaved[group] = FontSettings::Get(group);
        SetFontPrefsLink(&mLink);
    }
    void TearDown() override
    {
        SetFontPrefsLink(nullptr);
        FontSettings::SetAll(mSaved);
    }

    PrefsHome mHome;
    FontSettingsLink mLink;
    FontSetting mSaved[kEncodingGroupCount];
};

// As the preferences window changes them: the settings are saved from the font code and
// come back from the file at the next start.
TEST_F(FontSettingsLinkTest, FontsAreSavedFromTheDrawingCodeAndReadBackAtTheNextStart)
{
    mHome.MakeKiravoFolder();
    InitPrefs();
    FontSetting cyrillic = FontSettings::Get(kCyrillicGroup);
    cyrillic.proportionalSize = 15;
    FontSettings::Set(kCyrillicGroup, cyrillic);
    FontSetting japanese = FontSettings::Get(kJapaneseGroup);
    strcpy(japanese.fixedFace, "DejaVu Sans Mono");
    FontSettings::Set(kJapaneseGroup, japanese);
    ASSERT_EQ(WritePrefs(), Z_OK);
    EXPECT_EQ(gPreferences.GetInt32("CyrillicProSize", 0), 15);

    FontSettings::SetAll(mSaved);
    InitPrefs();
    EXPECT_EQ(FontSettings::Get(kCyrillicGroup).proportionalSize, 15);
    EXPECT_STREQ(FontSettings::Get(kJapaneseGroup).fixedFace, "DejaVu Sans Mono");
    EXPECT_STREQ(FontSettings::Get(kJapaneseGroup).proportionalFace, "NOWGothic Bd BT");
    EXPECT_EQ(FontSettings::Get(kWesternGroup).fixedMinSize, 9);
    EXPECT_STREQ(FontSettings::GetStyles(kJapaneseGroup, FontSettings::FaceKind::Fixed).bold, "Bold");
}

}  // namespace
