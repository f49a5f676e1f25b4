// Font sizes, shifts, faces and style names of the encoding groups, and how the groups are
// read from and written to the settings.

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/CachedFont.h"
#include "tests/platform/PlatformTestSupport.h"

namespace {

struct SizeCase {
    const char* name;
    int32 htmlSize;
    bool fixed;
    bool superscript;
    bool subscript;
    // The setting and the minimum go to the kind that fixed names; the test gives the other kind
    // 30 for both.
    int32 setting;
    int32 minimum;
    // The setting plus the step for the HTML size, raised to the minimum: 12 - 2 = 10 for size 1,
    // but 11 when the minimum is 11. Superscript and subscript shrink the size after that, so 9
    // points at a minimum of 9 come out as 8. Sums past the int32 range stop at its ends.
    int32 size;
    // A third of the size before shrinking, rounded towards zero: 12 gives 4, 7 gives 2 and
    // INT32_MAX gives 715827882. Superscript is negative and subscript positive.
    int32 shift;
};

// Proportional and fixed settings differ, so a case taking the wrong kind shows.
const SizeCase kSizeCases[] = {
    {"default size is size 3", 0, false, false, false, 12, 9, 12, 0},
    {"size 7 adds 24", 7, false, false, false, 12, 9, 36, 0},
    {"size 1 takes 2 off", 1, false, false, false, 12, 9, 10, 0},
    {"size 1 held at a higher minimum", 1, false, false, false, 12, 11, 11, 0},
    {"a size equal to the minimum stays", 2, false, false, false, 12, 11, 11, 0},
    {"size 5 adds 6", 5, false, false, false, 12, 9, 18, 0},
    {"fixed uses its own setting", 4, true, false, false, 10, 6, 12, 0},
    {"superscript of 12 points", 3, false, true, false, 12, 9, 10, -4},
    {"superscript of 9 points", 3, false, true, false, 9, 9, 8, -3},
    {"subscript of 7 points below the minimum", 3, false, false, true, 7, 0, 6, 2},
    {"superscript wins over subscript", 3, false, true, true, 12, 9, 10, -4},
    {"sizes past 7 read as 7", 15, false, false, false, 12, 9, 36, 0},
    {"a size at the int32 limit stays the largest", 7, false, false, false, INT32_MAX, 9, INT32_MAX, 0},
    {"a size at the lower limit stays the smallest", 1, false, false, false, INT32_MIN, INT32_MIN, INT32_MIN, 0},
    {"superscript of the largest size", 3, false, true, false, INT32_MAX, 9, INT32_MAX - 397682176, -715827882},
};

class CachedFontSizes : public FontSettingsTest {};

TEST_F(CachedFontSizes, FollowTheSettingTheDeltaTheMinimumAndTheShift)
{
    for (const SizeCase& c : kSizeCases) {
        if (c.fixed)
            SetSizes(kWesternGroup, 30, 30, c.setting, c.minimum);
        else
            SetSizes(kWesternGroup, c.setting, c.minimum, 30, 30);
        Style style;
        style.size = uint16(c.htmlSize);
        style.fixed = c.fixed;
        style.superscript = c.superscript;
        style.subscript = c.subscript;
        FontChoice choice = CachedFont::GetFontNameAndStyle(style, kWesternGroup);
        EXPECT_EQ(choice.size, c.size) << c.name;
        EXPECT_EQ(choice.shift, c.shift) << c.name;
    }
}

TEST_F(CachedFontSizes, FaceAndStyleNameFollowTheFixedBoldAndItalicBits)
{
    struct Case {
        // The fixed bit picks the family; bold and italic together pick the style name.
        bool fixed, bold, italic;
        const char* family;
        const char* styleName;
    } cases[] = {
        {false, false, false, "Dutch801 Rm BT", "Regular"},
        {false, true, false, "Dutch801 Rm BT", "Bold"},
        {false, false, true, "Dutch801 Rm BT", "Italic"},
        {true, true, true, "Courier10 BT", "Bold Italic"},
    };
    for (const Case& c : cases) {
        Style style;
        style.fixed = c.fixed;
        style.bold = c.bold;
        style.italic = c.italic;
        FontChoice choice = CachedFont::GetFontNameAndStyle(style, kWesternGroup);
        EXPECT_STREQ(choice.family, c.family);
        EXPECT_STREQ(choice.styleName, c.styleName);
    }
    Style japanese;
    EXPECT_STREQ(CachedFont::GetFontNameAndStyle(japanese, kJapaneseGroup).family, "NOWGothic Bd BT");
}

// A face and its style names are read together: while the preferences switch the face back
// and forth, a style never carries the names of the other face (bounded by a count of reads).
TEST_F(CachedFontSizes, AFaceNeverGetsTheStyleNamesOfAnother)
{
    // An installed face has "Regular" as its regular name and a missing one has an empty name, so
    // each result shows by itself whether its face and style name belong together.
    const char* installed = "DejaVu Serif";
    const char* missing = "No Such Face At All";
    std::atomic<bool> done = false;
    std::thread writer([&] {
        FontSetting setting = FontSettings::Get(kWesternGroup);
        // The loop runs until the reader sets done, so writes go on for as long as reads do; the
        // first turn, with i at 0, writes the missing face.
        for (int32 i = 0; !done; i++) {
            strcpy(setting.proportionalFace, i % 2 ? installed : missing);
            FontSettings::Set(kWesternGroup, setting);
        }
    });
    // Counted rather than checked in the loop, so a broken run reports one number instead of
    // thousands of failures.
    int32 mismatches = 0;
    for (int32 i = 0; i < 100000; i++) {
        FontChoice choice = CachedFont::GetFontNameAndStyle(Style(), kWesternGroup);
        // Before the writer's first change the face is still the one the test began with.
        if (strcmp(choice.family, installed) == 0)
            mismatches += strcmp(choice.styleName, "Regular") != 0;
        else if (strcmp(choice.family, missing) == 0)
            mismatches += choice.styleName[0] != '\0';
    }
    // Must come before join, as the writer leaves its loop on nothing else.
    done = true;
    writer.join();
    EXPECT_EQ(mismatches, 0);
}

TEST_F(CachedFontSizes, AFontRoundsItsMetricsUpAndMeasuresInWholePixels)
{
    Style style;
    style.superscript = 1;
    CachedFont font(style, kWesternGroup);
    EXPECT_EQ(font.PointSize(), 10);
    float ascent = 0, descent = 0;
    int32 shift = 0;
    font.GetInfo(&ascent, &descent, &shift);
    // GetInfo hands out half a pixel more than Ascent(), while Ascent() itself is a whole number,
    // which the ceil check shows.
    EXPECT_EQ(ascent, font.Ascent() + 0.5f);
    EXPECT_EQ(font.Ascent(), std::ceil(font.Ascent()));
    EXPECT_GT(font.Ascent(), 0);
    EXPECT_EQ(shift, -4);
    // TextWidth sets the font's spacing as it measures, so Spacing() is read after it. At 10
    // points the last argument decides: false gives bitmap spacing, true, for printing, string
    // spacing.
    int32 width = font.TextWidth("iiil", 4, false);
    EXPECT_EQ(font.Spacing(), Z_BITMAP_SPACING);
    // The whole-pixel width may exceed the exact width but not fall short, or text would overrun
    // the room measured for it.
    EXPECT_GE(float(width), font.StringWidth("iiil", 4));
    font.TextWidth("iiil", 4, true);
    EXPECT_EQ(font.Spacing(), Z_STRING_SPACING);
}

TEST(CachedFontSpacing, BitmapSpacingBelowEighteenPointsUnlessPrinting)
{
    // 17 and 18 sit on both sides of the limit; 9 points would be bitmap spaced if it were not for
    // printing.
    EXPECT_EQ(CachedFont::SpacingFor(17, false), Z_BITMAP_SPACING);
    EXPECT_EQ(CachedFont::SpacingFor(18, false), Z_STRING_SPACING);
    EXPECT_EQ(CachedFont::SpacingFor(9, true), Z_STRING_SPACING);
}

TEST(FontStyles, AnInstalledFaceGetsItsFourStylesAndAnUnknownFaceNone)
{
    FontSettingStyles styles;
    FontSettings::ResetFontStyles("DejaVu Serif", &styles);
    EXPECT_STREQ(styles.regular, "Regular");
    EXPECT_STREQ(styles.bold, "Bold");
    EXPECT_STREQ(styles.italic, "Italic");
    EXPECT_STREQ(styles.boldItalic, "Bold Italic");

    // A leftover name makes sure the unknown face clears the fields rather than leaving them
    // alone.
    strcpy(styles.bold, "stale");
    FontSettings::ResetFontStyles("No Such Face At All", &styles);
    EXPECT_STREQ(styles.regular, "");
    EXPECT_STREQ(styles.bold, "");
    EXPECT_STREQ(styles.boldItalic, "");
}

class FontSettingsStore : public FontSettingsTest {};

TEST_F(FontSettingsStore, AGroupReadsItsKeysAndKeepsItsFacesWhenAbsent)
{
    MemorySettingStore store;
    store.mStrings["GreekProFace"] = "DejaVu Sans";
    store.mInts["GreekProSize"] = 14;
    store.mInts["GreekFixMinSize"] = 7;
    FontSetting before = FontSettings::Get(kGreekGroup);

    FontSettings::Read("Greek", kGreekGroup, store);

    FontSetting after = FontSettings::Get(kGreekGroup);
    EXPECT_STREQ(after.proportionalFace, "DejaVu Sans");
    EXPECT_EQ(after.proportionalSize, 14);
    // An absent size is read as 0, while an absent face keeps the one set before.
    EXPECT_EQ(after.proportionalMinSize, 0);
    EXPECT_STREQ(after.fixedFace, before.fixedFace);
    EXPECT_EQ(after.fixedSize, 0);
    EXPECT_EQ(after.fixedMinSize, 7);
    // Reading a face also looks up its style names, so they match the new face without a separate
    // call.
    EXPECT_STREQ(FontSettings::GetStyles(kGreekGroup, FontSettings::FaceKind::Proportional).bold, "Bold");
    // Other groups are untouched.
    EXPECT_EQ(FontSettings::Get(kCyrillicGroup).proportionalSize, 12);
}

TEST_F(FontSettingsStore, AFaceLongerThanSixtyThreeBytesIsCut)
{
    MemorySettingStore store;
    store.mStrings["UnicodeFixFace"] = std::string(100, 'x');
    FontSettings::Read("Unicode", kUnicodeGroup, store);
    EXPECT_EQ(strlen(FontSettings::Get(kUnicodeGroup).fixedFace), 63u);
}

TEST_F(FontSettingsStore, WritingPutsBackEveryKeyOfTheGroup)
{
    // The order is proportional size and minimum, then fixed size and minimum; four different
    // values show any swap of keys.
    SetSizes(kCentralEuropeanGroup, 13, 8, 11, 7);
    MemorySettingStore store;
    FontSettings::Write("CentralEuropean", kCentralEuropeanGroup, store);
    EXPECT_EQ(store.mStrings["CentralEuropeanProFace"], "Dutch801 Rm BT");
    EXPECT_EQ(store.mStrings["CentralEuropeanFixFace"], "Courier10 BT");
    EXPECT_EQ(store.mInts["CentralEuropeanProSize"], 13);
    EXPECT_EQ(store.mInts["CentralEuropeanProMinSize"], 8);
    EXPECT_EQ(store.mInts["CentralEuropeanFixSize"], 11);
    EXPECT_EQ(store.mInts["CentralEuropeanFixMinSize"], 7);
    // Two faces and four sizes: nothing beyond the six keys is written.
    EXPECT_EQ(store.mStrings.size() + store.mInts.size(), 6u);
}

}  // namespace
