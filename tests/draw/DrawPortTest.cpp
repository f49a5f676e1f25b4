/*
 * Checks the drawing port's shared logic through a port that records its calls as text: default
 * colours, splitting colours into components, bevels, rules and the conversion of coordinates.
 * Each test draws something and compares the recorded calls in order, so the sequence matters as
 * well as the values. Clear is called where earlier entries would get in the way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/draw/RecordingDrawPort.h"

namespace {

using Log = std::vector<std::string>;

TEST(DrawPortTest, StartsWithThePageDefaults)
{
    RecordingDrawPort port;
    // Right and bottom lie before left and top, so the clip starts out empty.
    EXPECT_EQ(port.GetClip(), ZRect(0, 0, -1, -1));
    EXPECT_EQ(port.GetTextColor(), 0x000000);
    EXPECT_EQ(port.GetBGColor(), 0xFFFFFF);
    EXPECT_EQ(port.GetBackColor(), 0xFFFFFF);
    EXPECT_EQ(port.GetLinkColor(), 0x0000FF);
    EXPECT_EQ(port.GetVisitedLinkColor(), 0x52188C);
    EXPECT_EQ(port.GetActiveLinkColor(), 0xFF0000);
    EXPECT_EQ(port.BlankLineHeight(), 14.0f);
    EXPECT_FALSE(port.IsOffscreen());
    EXPECT_FALSE(port.IsPrinting());
}

TEST(DrawPortTest, ColoursSplitIntoComponents)
{
    RecordingDrawPort port;
    port.SetColors(0x010203, 0x0A0B0C, 0x112233, 0x445566, 0x778899);
    EXPECT_EQ(port.GetTextColor(), 0x010203);
    EXPECT_EQ(port.GetBGColor(), 0x0A0B0C);
    port.Clear();
    port.SetColor(0x102030);
    port.SetBackColor(0xFFFEFD);
    port.SetGray(77);
    // True picks the active link colour, 0x778899 or 119 136 153; false picks the plain link
    // colour, 0x112233 or 17 34 51.
    port.SetBorderColor(true);
    port.SetBorderColor(false);
    EXPECT_EQ(port.Drawing(), (Log{"SetColor 16 32 48", "SetBackColor 255 254 253", "SetColor 77 77 77",
                              "SetColor 119 136 153", "SetColor 17 34 51"}));
}

TEST(DrawPortTest, BeginDrawingWithoutAClipKeepsThePreviousOne)
{
    RecordingDrawPort port;
    ZRect clip(1, 2, 3, 4);
    port.BeginDrawing(&clip);
    port.BeginDrawing(nullptr);
    EXPECT_EQ(port.GetClip(), clip);
}

TEST(DrawPortTest, BevelGreysDependOnThePageBackground)
{
    struct Case {
        int32 background;
        bool anti;
        int dark;
        int light;
    };
    // A white page gets its own pair of greys and the other backgrounds share 128 and 240. The
    // anti bevel uses the same pair with dark and light exchanged.
    const Case cases[] = {
        {0xFFFFFF, false, 176, 232},
        {0xC0C0C0, false, 128, 240},
        {0xFFFFFF, true, 232, 176},
        {0x000000, true, 240, 128},
    };
    for (const Case& c : cases) {
        RecordingDrawPort port;
        port.SetColors(0, c.background, 0, 0, 0);
        port.Clear();
        // Right and bottom lie outside the drawn edge, so the lines end at 29 and 24.
        ZRect rect(10, 20, 30, 25);
        if (c.anti)
            port.DrawAntiBevel(rect);
        else
            port.DrawBevel(rect);
        std::string first = "SetColor " + std::to_string(c.dark) + " " + std::to_string(c.dark) + " " +
                            std::to_string(c.dark);
        std::string second = "SetColor " + std::to_string(c.light) + " " + std::to_string(c.light) + " " +
                             std::to_string(c.light);
        EXPECT_EQ(port.Drawing(), (Log{first, "MoveTo 10 24", "LineTo 10 20", "LineTo 29 20", second,
                                  "MoveTo 29 20", "LineTo 29 24", "LineTo 10 24", "SetColor 0 0 0"}))
            << std::hex << c.background;
    }
}

TEST(DrawPortTest, RoundAndTriangleBevels)
{
    RecordingDrawPort port;
    ZRect rect(8, 10, 12, 14);
    port.DrawRoundBevel(rect);
    // The light oval is shifted up and left by one pixel, then the dark one is drawn at the
    // rectangle's own corner. The colour is set back to black at the end.
    EXPECT_EQ(port.Drawing(), (Log{"SetColor 240 240 240", "FrameOval 7 9 12 14", "SetColor 128 128 128",
                              "FrameOval 8 10 13 15", "SetColor 0 0 0"}));
    port.Clear();
    port.DrawTriBevel(rect);
    EXPECT_EQ(port.Drawing(), (Log{"SetColor 240 240 240", "MoveTo 7 9", "LineTo 11 9", "LineTo 9 13",
                              "LineTo 7 9", "SetColor 128 128 128", "MoveTo 8 10", "LineTo 12 10",
                              "LineTo 10 14", "LineTo 8 10", "SetColor 0 0 0"}));
}

TEST(DrawPortTest, RulesAreFlatOrBevelled)
{
    RecordingDrawPort port;
    port.DrawRule(ZRect(0, 6, 100, 8), RuleShading::Flat);
    EXPECT_EQ(port.Drawing(), (Log{"DrawRule 0 6 100 8 flat", "PaintRect 0 6 100 8"}));
    port.Clear();
    port.DrawRule(ZRect(0, 6, 100, 8), RuleShading::Bevelled);
    // A bevel moves the pen once for each of its two strokes, which tells it from the flat rule's
    // single filled rectangle.
    EXPECT_EQ(port.Calls("MoveTo").size(), 2u);
}

TEST(DrawPortTest, MapOrdTruncatesTowardZeroWithinRange)
{
    RecordingDrawPort port;
    struct Case {
        float value;
        int32 expected;
    };
    // Values beyond int32, infinity included, stop at the nearest limit, and NaN becomes 0; a
    // plain cast would be undefined for them.
    const Case cases[] = {
        {2.9f, 2}, {-2.9f, -2}, {0.0f, 0}, {1e20f, INT32_MAX}, {-1e20f, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MAX}, {std::nanf(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(port.MapOrd(c.value), c.expected) << c.value;
}

}  // namespace
