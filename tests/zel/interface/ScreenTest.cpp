/*
 * Checks the main screen's frame and colour space, the 256-entry system colour table with its
 * 32768-cell lookup, and tinting. The screen tests change one static setting through SetMainScreen
 * and read it back through fresh ZScreen objects, so their fixture has to restore the default
 * after each test. The palette tests tie index and colour together in both directions, compare
 * each cell's choice with the other candidates by brute force, and pin down single entries by
 * position.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "zel/interface/Screen.h"

namespace {

// Puts the main screen back as the kit starts it.
class MainScreen : public testing::Test {
protected:
    void TearDown() override { ASSERT_EQ(ZScreen::SetMainScreen(ZScreen::kDefaultFrame, Z_RGB32), Z_OK); }
};

TEST_F(MainScreen, StartsAt1024By768With32Bits)
{
    ZScreen screen;
    EXPECT_TRUE(screen.IsValid());
    EXPECT_EQ(screen.Frame(), ZRect(0, 0, 1023, 767));
    EXPECT_EQ(screen.ColorSpace(), Z_RGB32);
}

TEST_F(MainScreen, CanBeMadeAn8BitScreen)
{
    ASSERT_EQ(ZScreen::SetMainScreen(ZRect(0, 0, 639, 479), Z_CMAP8), Z_OK);
    EXPECT_EQ(ZScreen().ColorSpace(), Z_CMAP8);
    EXPECT_EQ(ZScreen().Frame(), ZRect(0, 0, 639, 479));
}

TEST_F(MainScreen, RefusesFramesAndSpacesItCannotBe)
{
    // Each frame is paired with Z_CMAP8, which the test above sees accepted, so the frame alone
    // causes the refusal: a fractional edge, a right edge left of the left one, a width of 40001,
    // a NaN and an infinity.
    const ZRect refused[] = {ZRect(0, 0, 639.5f, 479), ZRect(0, 0, -1, 479), ZRect(0, 0, 40000, 10),
                             ZRect(0, 0, std::nanf(""), 10), ZRect(0, 0, INFINITY, 10)};
    for (const ZRect& frame : refused)
        EXPECT_EQ(ZScreen::SetMainScreen(frame, Z_CMAP8), Z_BAD_VALUE);
    EXPECT_EQ(ZScreen::SetMainScreen(ZRect(0, 0, 99, 99), Z_RGBA32), Z_BAD_VALUE);
    EXPECT_EQ(ZScreen::SetMainScreen(ZRect(0, 0, 99, 99), Z_NO_COLOR_SPACE), Z_BAD_VALUE);
    EXPECT_EQ(ZScreen().Frame(), ZScreen::kDefaultFrame);
    EXPECT_EQ(ZScreen().ColorSpace(), Z_RGB32);
}

int32 Distance(const rgb_color& a, int32 red, int32 green, int32 blue)
{
    // The components promote to int before the subtraction, so differences may be negative.
    // Squares are enough for comparing, and the largest sum for byte values, 3 * 255 * 255 =
    // 195075, fits easily.
    return (a.red - red) * (a.red - red) + (a.green - green) * (a.green - green) + (a.blue - blue) * (a.blue - blue);
}

TEST(SystemColors, EveryColourFindsItsOwnIndex)
{
    ZScreen screen;
    const color_map* map = screen.ColorMap();
    ASSERT_EQ(map, system_colors());
    for (int32 i = 0; i < 256; i++) {
        if (i == Z_TRANSPARENT_8_BIT)
            continue;
        EXPECT_EQ(screen.IndexForColor(map->color_list[i]), i) << i;
        EXPECT_EQ(screen.ColorForIndex(uint8(i)), map->color_list[i]);
        EXPECT_EQ(map->color_list[i].alpha, 255) << i;
    }
}

TEST(SystemColors, EveryCellHoldsTheNearestColourAndNeverTheTransparentIndex)
{
    const color_map* map = system_colors();
    for (int32 cell = 0; cell < 32768; cell++) {
        uint8 index = map->index_map[cell];
        ASSERT_NE(index, Z_TRANSPARENT_8_BIT) << cell;
        // A cell number packs five bits each of red, green and blue. Times 8 gives the lowest
        // colour in the cell, so cell 32767 is measured from (248, 248, 248).
        int32 red = (cell >> 10) * 8;
        int32 green = ((cell >> 5) & 31) * 8;
        int32 blue = (cell & 31) * 8;
        int32 chosen = Distance(map->color_list[index], red, green, blue);
        for (int32 i = 0; i < 255; i++)
            ASSERT_LE(chosen, Distance(map->color_list[i], red, green, blue)) << cell << " " << i;
    }
}

TEST(SystemColors, LayoutOfTheMap)
{
    const color_map* map = system_colors();
    for (int32 i = 0; i < 31; i++)
        EXPECT_EQ(map->color_list[i], make_color(uint8(8 * i), uint8(8 * i), uint8(8 * i))) << i;
    EXPECT_EQ(map->color_list[31], make_color(255, 255, 255));
    // Cube entries sit at 32 + 36 * red + 6 * green + blue, with levels 0 to 5 in steps of 51:
    // levels 5, 2, 0 give entry 224, which is (255, 102, 0).
    EXPECT_EQ(map->color_list[32 + 36 * 5 + 6 * 2 + 0], make_color(255, 102, 0));
    EXPECT_EQ(map->color_list[32 + 5], make_color(0, 0, 255));
    EXPECT_EQ(map->color_list[32], make_color(0x52, 0x18, 0x8C));  // the cube's black place
    EXPECT_EQ(map->color_list[Z_TRANSPARENT_8_BIT], Z_TRANSPARENT_32_BIT);
}

TEST(SystemColors, IndexForColorUsesTheTopFiveBitsOfEachComponent)
{
    ZScreen screen;
    struct {
        rgb_color color;
        uint8 index;
    } cases[] = {
        {make_color(0, 0, 0), 0},          {make_color(7, 7, 7), 0},        {make_color(255, 255, 255), 31},
        {make_color(248, 250, 252), 31},   {make_color(216, 216, 216), 27}, {make_color(192, 192, 192), 24},
        {make_color(0, 0, 255), 37},       {make_color(255, 0, 0), 32 + 180},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screen.IndexForColor(c.color), c.index) << int(c.color.red) << "," << int(c.color.green);
}

TEST(TintColor, MovesTowardWhiteOrBlack)
{
    const rgb_color grey = make_color(100, 100, 100, 7);
    // Above 1 a component is scaled by 2 - tint, so 1.5 gives 100 * 0.5 = 50. Below 1 it moves
    // toward 255, so 0.5 gives 100 + 155 * 0.5 = 177.5, rounded to 178. Results stop at 0 and 255,
    // and NaN leaves the colour alone.
    struct {
        float tint;
        uint8 expected;
    } cases[] = {
        {Z_NO_TINT, 100}, {Z_LIGHTEN_MAX_TINT, 255}, {Z_DARKEN_MAX_TINT, 0}, {1.5f, 50},
        {0.5f, 178},      {3.0f, 0},                 {-1.0f, 255},           {std::nanf(""), 100},
    };
    for (const auto& c : cases) {
        rgb_color tinted = tint_color(grey, c.tint);
        EXPECT_EQ(tinted, make_color(c.expected, c.expected, c.expected, 7)) << c.tint;
    }
    EXPECT_EQ(tint_color(make_color(255, 0, 128), 1.25f), make_color(191, 0, 96));
}

}  // namespace
