/*
 * Checks rules, list labels, bullets and margins against exact pixel values. The layout tests put
 * glyphs on the fixture's page, set their attributes, call LayOut with a line width and then read
 * positions and sizes back from the glyphs. Drawing is checked through the fixture's port, which
 * logs its calls as text, so a test that compares the whole log clears it between layout and Draw.
 * Loops whose cases lay out a page start each case with a new mPage. The label functions need
 * neither page nor port and are called directly.
 */
#include <gtest/gtest.h>

#include "layout/BulletGlyph.h"
#include "layout/DDMarginGlyph.h"
#include "layout/LineBreakGlyph.h"
#include "layout/ListLabels.h"
#include "layout/RuleGlyph.h"
#include "tests/layout/LayoutTestSupport.h"

namespace {

using Log = std::vector<std::string>;

class RuleMarginBulletTest : public LayoutFixture {};

TEST_F(RuleMarginBulletTest, RuleWidthsAndThickness)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int32, bool>> widths;  // WIDTH values, relative or not
        float width;
    };
    const Case cases[] = {
        {"the whole line by default", {}, 600},
        {"a percentage of the line", {{50, true}}, 300},
        {"a percentage above 100 is the whole line", {{150, true}}, 600},
        {"pixels narrower than the line", {{200, false}}, 200},
        {"pixels wider than the line", {{1000, false}}, 600},
        {"negative pixels are none", {{-5, false}}, 600},
        {"the largest number is the whole line", {{2147483647, false}}, 600},
    };
    for (const Case& c : cases) {
        mPage = std::make_unique<PageGlyph>(nullptr);
        auto* rule = Add(new RuleGlyph(nullptr));
        for (auto [value, relative] : c.widths)
            rule->SetAttribute(kAttrWidth, value, relative);
        LayOut(600);
        // The result is cut to the line: 150% of 600 would be 900 and comes back as 600, while 50%
        // gives 300. A negative WIDTH counts as not given, so it also yields the full 600.
        EXPECT_EQ(rule->GetWidth(), c.width) << c.name;
        EXPECT_EQ(rule->GetHeight(), 14) << c.name;
        // The least width ignores WIDTH: it stays 8 whether the rule asks for 200 pixels or 1000.
        EXPECT_EQ(rule->GetMinUsedWidth(&mPort), 8);
        EXPECT_LE(rule->GetMaxUsedWidth(&mPort), 32767) << c.name;
    }
}

// A page may ask for any size: what a rule takes is bounded before layout, so a rule of
// the largest number is laid out and drawn like one of 32,767.
TEST_F(RuleMarginBulletTest, HugeSizesAreBoundedBeforeLayout)
{
    for (int32 size : {32767, 100000, 2147483647}) {
        RuleGlyph rule(nullptr);
        rule.SetAttribute(kAttrSize, size, false);
        // Height is the size plus 13, so all three sizes give 32780. Adding 13 to an unbounded
        // 2147483647 would overflow an int32.
        EXPECT_EQ(rule.GetHeight(), 32767 + 13) << size;
    }
}

TEST_F(RuleMarginBulletTest, RuleSizeShadeAndAlignment)
{
    auto* rule = Add(new RuleGlyph(nullptr));
    EXPECT_EQ(rule->GetHAlign(), kValueCenter);
    rule->SetAttribute(kAttrAlign, 0, false);
    EXPECT_EQ(rule->GetHAlign(), kValueCenter) << "an alignment of 0 is ignored";
    rule->SetAttribute(kAttrAlign, kValueLeft, false);
    EXPECT_EQ(rule->GetHAlign(), kValueLeft);
    rule->SetAttribute(kAttrSize, 4, false);
    EXPECT_EQ(rule->GetHeight(), 17);
    rule->SetAttribute(kAttrNoShade, -1, false);
    LayOut(100);

    // The log is not cleared here, because Calls picks out the DrawRule entries alone.
    rule->Draw(&mPort);
    // The page starts with the rule's break, so a blank line comes first.
    EXPECT_EQ(rule->GetTop(), 14);
    // The bar starts 6 pixels below the rule's top, 14 + 6 = 20, and ends at 25. With 6 more
    // pixels below it that fills the height of 17.
    EXPECT_EQ(mPort.Calls("DrawRule"), Log{"DrawRule 0 20 100 25 flat"}) << "drawn 5 pixels thick";
}

TEST_F(RuleMarginBulletTest, ARuleStandsOnItsOwnLineBelowFloats)
{
    // The float is 30 high and the text beside it is shorter, so only clearing the float can bring
    // the rule down to 30. The next text then starts at 30 + 14 = 44.
    Add(new BoxGlyph(50, 30, kValueLeft));
    AddText("beside");
    auto* rule = Add(new RuleGlyph(nullptr));
    TextGlyph* after = AddText("after", Glyph::kBreakLine);
    LayOut(200);
    EXPECT_EQ(rule->GetTop(), 30) << "a rule clears all floats";
    EXPECT_EQ(rule->GetWidth(), 200);
    EXPECT_EQ(after->GetTop(), 44);
}

TEST(ListLabelsTest, RomanNumerals)
{
    struct Case {
        int32 number;
        const char* numeral;
    };
    // Up to two smaller letters may stand before a larger one, and any smaller letter may: 8 is
    // IIX, 80 is XXC, 49 is IL and 999 is IM. 5000 gives the same single M as 1000, and zero or
    // less gives no numeral.
    const Case cases[] = {
        {1, "I"}, {3, "III"}, {4, "IV"}, {5, "V"}, {8, "IIX"}, {9, "IX"}, {14, "XIV"},
        {18, "XIIX"}, {40, "XL"}, {49, "IL"}, {80, "XXC"}, {90, "XC"}, {99, "IC"}, {400, "CD"},
        {999, "IM"}, {1000, "M"}, {5000, "M"}, {0, ""}, {-7, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RomanNumeral(c.number, LetterCase::Upper), c.numeral) << c.number;
    EXPECT_EQ(RomanNumeral(49, LetterCase::Lower), "il");
}

TEST(ListLabelsTest, LettersRepeatAfterZ)
{
    struct Case {
        int32 number;
        const char* letter;
    };
    // The letter comes from the magnitude less one, modulo 26: 52 gives 51 % 26 = 25, which is Z.
    // INT32_MIN has the magnitude 2147483648, which does not fit an int32; less one, modulo 26, it
    // leaves 23, which is X.
    const Case cases[] = {
        {1, "A"}, {2, "B"}, {26, "Z"}, {27, "A"}, {52, "Z"}, {-3, "C"}, {0, ""}, {INT32_MIN, "X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListLetter(c.number, LetterCase::Upper), c.letter) << c.number;
    EXPECT_EQ(ListLetter(2, LetterCase::Lower), "b");
}

TEST_F(RuleMarginBulletTest, BulletLabels)
{
    struct Case {
        char kind;
        int32 number;
        const char* label;
    };
    // Number, letter and numeral kinds end in a period even when the letter itself is empty, as
    // for 'a' with 0. Other kinds have no label at all, not even the period.
    const Case cases[] = {
        {'1', 12, "12."}, {'1', -3, "-3."}, {'A', 26, "Z."}, {'A', 27, "A."}, {'a', 2, "b."},
        {'I', 4, "IV."}, {'i', 9, "ix."}, {'a', 0, "."}, {'d', 1, ""}, {'x', 1, ""}, {0, 1, ""},
    };
    for (const Case& c : cases) {
        BulletGlyph bullet(nullptr);
        bullet.SetKind(uint8(c.kind), c.number);
        EXPECT_EQ(bullet.Label(), c.label) << c.kind << c.number;
    }
}

TEST_F(RuleMarginBulletTest, ADecimalLabelEndsEightPixelsLeftOfTheText)
{
    auto* bullet = Add(new BulletGlyph(nullptr));
    bullet->SetKind('1', 12);
    TextGlyph* text = AddText("item");
    // The marker is drawn left of the text, so the page's left edge moves in before layout to make
    // room for it.
    mPage->SetLeft(100);
    LayOut(300);
    EXPECT_EQ(text->GetLeft(), 100) << "list bullets take no room";
    EXPECT_EQ(bullet->GetTop(), 0);
    EXPECT_EQ(bullet->GetHeight(), 12);
    mPort.Clear();
    bullet->Draw(&mPort);
    // Three characters of 8 pixels make the label 24 wide; starting at 68 it ends at 92, which is
    // 8 short of the text at 100.
    EXPECT_EQ(mPort.Drawing(), Log{"DrawText 68 3 '12.' 24 transparent"});

    ZRect bounds;
    bullet->GetBounds(&bounds);
    EXPECT_EQ(bounds, ZRect(60, 0, 100, 12)) << "the bounds reach over the marker";
}

TEST_F(RuleMarginBulletTest, GraphicBullets)
{
    struct Case {
        char kind;
        float width;
        std::string first;  // the first drawing call after the greys start
    };
    // List bullets have no width and draw to the left of their position: the oval's right edge is
    // 40 - 8 = 32. Kind 0 takes 20 pixels of the line and draws to the right of its position
    // instead.
    const Case cases[] = {
        {'d', 0, "FrameOval 27 6 32 11"},
        {'c', 0, "MoveTo 27 6"},
        {'s', 0, "MoveTo 28 10"},
        {0, 20, "MoveTo 54 10"},
        {'q', 0, ""},
    };
    for (const Case& c : cases) {
        BulletGlyph bullet(nullptr);
        bullet.SetKind(uint8(c.kind), 1);
        bullet.Layout(&mPort);
        bullet.SetLeft(40);
        EXPECT_EQ(bullet.GetWidth(), c.width) << c.kind;
        mPort.Clear();
        bullet.Draw(&mPort);
        if (c.first.empty()) {
            EXPECT_TRUE(mPort.Drawing().empty()) << "an unknown kind draws nothing";
        } else {
            // This must stop the test on failure, since the next line reads the second entry.
            ASSERT_GE(mPort.Drawing().size(), 2u);
            EXPECT_EQ(mPort.Drawing()[1], c.first) << c.kind;
        }
    }
}

TEST_F(RuleMarginBulletTest, MarginLevelsAreFortyPixelSteps)
{
    MarginGlyph margin(nullptr);
    margin.SetLeftMargin(2);
    margin.SetRightMargin(0.5f);
    EXPECT_EQ(margin.GetLeftMargin(), 80);
    EXPECT_EQ(margin.GetRightMargin(), 20);
    margin.Layout(&mPort);  // no page: nothing to indent
    mPort.Clear();
    margin.Draw(&mPort);
    EXPECT_TRUE(mPort.Drawing().empty());
}

// A description margin shares the line with a short term.
TEST_F(RuleMarginBulletTest, DescriptionMarginsDecideTheirBreak)
{
    struct Case {
        const char* name;
        bool atStart;                   // the margin is the page's first glyph
        std::vector<std::string> term;  // text glyphs between a line break and the margin
        Glyph::BreakType kind;
    };
    // At 8 pixels a character "abc" is 24 wide and leaves the margin on the term's line, while
    // "abcde" reaches 40 and forces a break. Widths of several glyphs add up, so "a" and "b" count
    // as 16.
    const Case cases[] = {
        {"a short term", false, {"abc"}, Glyph::kBreakNone},
        {"a term of 40 pixels or more", false, {"abcde"}, Glyph::kBreakBlock},
        {"a short term of several glyphs", false, {"a", "b"}, Glyph::kBreakNone},
        {"no term after a line break", false, {}, Glyph::kBreakNone},
        {"no term at the page's start", true, {}, Glyph::kBreakBlock},
    };
    for (const Case& c : cases) {
        mPage = std::make_unique<PageGlyph>(nullptr);
        if (!c.atStart) {
            // This text is 48 pixels wide, so a measure that did not stop at the line break would
            // find every term too long.
            AddText("before");
            Add(new LineBreakGlyph);
        }
        for (const std::string& text : c.term)
            AddText(text);
        auto* margin = Add(new DDMarginGlyph(nullptr));
        LayOut(400);
        EXPECT_EQ(int(margin->GetBreakType()), int(c.kind)) << c.name;
    }
}

}  // namespace
