// The platform pixel buffer: staged rows converted into 32-bit bitmaps, dithered into the
// system palette for 8-bit ones, transparency, clipping, erasing and the update region.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/ZelPixels.h"
#include "zel/interface/SystemColors.h"

namespace {

const uint8* BitmapRow(ZelPixels& pixels, int32 row)
{
    return static_cast<const uint8*>(pixels.GetZBitmap()->Bits()) + row * pixels.GetZBitmap()->BytesPerRow();
}

void StageXRGB(ZelPixels& pixels, int32 y, std::initializer_list<uint32> rgb)
{
    uint8* row = pixels.GetLineAddr(y);
    for (uint32 color : rgb) {
        row[0] = 0x77, row[1] = uint8(color >> 16), row[2] = uint8(color >> 8), row[3] = uint8(color);
        row += 4;
    }
}

void StageFill(ZelPixels& pixels, int32 y, int32 width, uint32 color)
{
    uint8* row = pixels.GetLineAddr(y);
    for (int32 x = 0; x < width; x++, row += 4)
        row[0] = 0, row[1] = uint8(color >> 16), row[2] = uint8(color >> 8), row[3] = uint8(color);
}

void StageIndexes(ZelPixels& pixels, int32 y, std::initializer_list<uint8> indexes)
{
    std::copy(indexes.begin(), indexes.end(), pixels.GetLineAddr(y));
}

rgb_color PaletteColor(uint8 index)
{
    return system_colors()->color_list[index];
}

ZRect Update(ZelPixels& pixels)
{
    UpdateRegion region;
    ZRect rect;
    pixels.GetUpdate(region);
    region.GetRect(rect);
    return rect;
}

}  // namespace

TEST(ZelPixelsTest, ThirtyTwoBitRowsBecomeBGRXAndDirtyTheirWholeRow)
{
    ZelPixels pixels(Dither::No);
    ASSERT_TRUE(pixels.Create(4, 3, 32));
    EXPECT_EQ(pixels.GetDepth(), 32);
    EXPECT_EQ(pixels.GetZBitmap()->ColorSpace(), Z_RGB32);
    EXPECT_EQ(pixels.GetZBitmap()->Bounds(), ZRect(0, 0, 3, 2));
    StageXRGB(pixels, 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0});
    pixels.EndLine(2);
    const uint8* row = BitmapRow(pixels, 2);
    const uint8 expected[16] = {0x30, 0x20, 0x10, 0x77, 0x60, 0x50, 0x40, 0x77, 0x90, 0x80, 0x70, 0x77, 0xC0, 0xB0, 0xA0, 0x77};
    EXPECT_EQ(memcmp(row, expected, 16), 0);
    EXPECT_EQ(Update(pixels), ZRect(0, 0, 4, 3)) << "the last row is inside the dirty rectangle";

    // A clipped row: staged pixel i goes to column left + i, and nothing outside is touched.
    pixels.ClipLine(1, 3);
    StageXRGB(pixels, 0, {0x010203, 0x040506});
    pixels.EndLine(0);
    row = BitmapRow(pixels, 0);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[4], 0x03);
    EXPECT_EQ(row[8], 0x06);
    EXPECT_EQ(row[12], 0);
}

TEST(ZelPixelsTest, RowsAndColumnsOutsideTheBitmapAreNeverWritten)
{
    ZelPixels pixels(Dither::No);
    ASSERT_TRUE(pixels.Create(4, 2, 32));
    pixels.ClipLine(-5, 100);
    StageXRGB(pixels, 0, {1, 2, 3, 4});
    for (int32 row : {-2, 2, 1000})
        pixels.EndLine(0, row);
    EXPECT_EQ(Update(pixels), ZRect(0, 0, 0, 0)) << "nothing was converted";
    pixels.EndLine(0, 1);
    EXPECT_EQ(Update(pixels), ZRect(0, 0, 4, 2));

    ZelPixels empty(Dither::No);
    empty.EndLine(0);
    EXPECT_FALSE(empty.Create(0, 5, 32));
    EXPECT_FALSE(empty.Create(40000, 1, 32));
}

// Colour-mapped rows go through the colour table; pixels equal to the transparency index
// leave the bitmap as it was, in 32-bit and in dithered bitmaps alike.
TEST(ZelPixelsTest, TransparentPixelsLeaveTheBitmapUntouched)
{
    uint8 table[Pixels::kColorTableBytes] = {};
    table[3] = 0x11, table[4] = 0x22, table[5] = 0x33;  // index 1
    for (Dither dither : {Dither::No, Dither::Yes}) {
        ZelPixels pixels(dither);
        ASSERT_TRUE(pixels.Create(4, 2, 8));
        pixels.SetColorTable(table);
        pixels.SetTransparencyIndex(7);
        uint8* bits = static_cast<uint8*>(pixels.GetZBitmap()->Bits());
        memset(bits, 0xAB, size_t(pixels.GetZBitmap()->BitsLength()));
        StageIndexes(pixels, 0, {7, 7, 7, 7});
        pixels.EndLine(0);
        for (int32 i = 0; i < (dither == Dither::Yes ? 4 : 16); i++)
            ASSERT_EQ(bits[i], 0xAB);
        StageIndexes(pixels, 1, {1, 7, 1, 7});
        pixels.EndLine(1);
        const uint8* row = BitmapRow(pixels, 1);
        if (dither == Dither::No) {
            EXPECT_EQ(row[0], 0x33);
            EXPECT_EQ(row[2], 0x11);
            EXPECT_EQ(row[4], 0xAB);
            EXPECT_EQ(row[8], 0x33);
        } else {
            EXPECT_NE(row[0], 0xAB);
            EXPECT_EQ(row[1], 0xAB);
            EXPECT_EQ(row[3], 0xAB);
        }
    }
}

// A grey of 100 lies between the palette's greys 96 and 104: the first pixel a row visits
// rounds up to 104 and passes its error on, so the next rounds down. Even rows start on the
// left, odd rows on the right, whatever bitmap row they go to.
TEST(ZelPixelsTest, DitheringRunsInTheDirectionOfTheStagedRowsParity)
{
    ZelPixels pixels(Dither::Yes);
    ASSERT_TRUE(pixels.Create(4, 16, 32));
    EXPECT_EQ(pixels.GetDepth(), 8);
    EXPECT_EQ(pixels.GetZBitmap()->ColorSpace(), Z_CMAP8);
    StageFill(pixels, 5, 4, 0x646464);
    pixels.EndLine(5, 12);
    const uint8* row = BitmapRow(pixels, 12);
    EXPECT_EQ(PaletteColor(row[3]).red, 104);
    EXPECT_EQ(PaletteColor(row[2]).red, 96);
    EXPECT_EQ(BitmapRow(pixels, 5)[0], 0) << "row 5 itself was not written";

    ZelPixels fresh(Dither::Yes);
    ASSERT_TRUE(fresh.Create(4, 16, 32));
    StageFill(fresh, 4, 4, 0x646464);
    fresh.EndLine(4, 13);
    row = BitmapRow(fresh, 13);
    EXPECT_EQ(PaletteColor(row[0]).red, 104);
    EXPECT_EQ(PaletteColor(row[1]).red, 96);
}

// Components are clamped before the inverse table: 255 is looked up as 248, and a sum
// driven below zero by the error carried along as 0 (not wrapped round to 248).
TEST(ZelPixelsTest, AccumulatedValuesAreClampedBeforeTheLookup)
{
    ZelPixels pixels(Dither::Yes);
    ASSERT_TRUE(pixels.Create(3, 1, 32));
    StageXRGB(pixels, 0, {0xFFFFFF, 0x1E0000, 0x000000});
    pixels.EndLine(0);
    const uint8* row = BitmapRow(pixels, 0);
    EXPECT_EQ(row[0], system_colors()->index_map[0x7FFF]);
    EXPECT_LT(PaletteColor(row[2]).red, 64) << "the error after (30, 0, 0) is negative";
}

// Over a large area of one colour the dithered palette colours average out to it.
TEST(ZelPixelsTest, DitheredAreasKeepTheirAverageColour)
{
    for (uint32 color : {0x6496C8u, 0x20E010u, 0x808080u, 0xF0F0F0u}) {
        SCOPED_TRACE(color);
        ZelPixels pixels(Dither::Yes);
        const int32 side = 64;
        ASSERT_TRUE(pixels.Create(side, side, 32));
        double sum[3] = {};
        for (int32 y = 0; y < side; y++) {
            StageFill(pixels, y, side, color);
            pixels.EndLine(y);
            for (int32 x = 0; x < side; x++) {
                rgb_color c = PaletteColor(BitmapRow(pixels, y)[x]);
                sum[0] += c.red, sum[1] += c.green, sum[2] += c.blue;
            }
        }
        EXPECT_NEAR(sum[0] / (side * side), double((color >> 16) & 0xFF), 2.5);
        EXPECT_NEAR(sum[1] / (side * side), double((color >> 8) & 0xFF), 2.5);
        EXPECT_NEAR(sum[2] / (side * side), double(color & 0xFF), 2.5);
    }
}

TEST(ZelPixelsTest, EraseFillsBuffersOfColourMappedRowsOnly)
{
    ZelPixels rgb(Dither::No);
    ASSERT_TRUE(rgb.Create(2, 2, 32));
    rgb.Erase(0x123456, false);
    EXPECT_EQ(BitmapRow(rgb, 1)[0], 0);
    EXPECT_EQ(Update(rgb), ZRect(0, 0, 0, 0)) << "nothing erased, nothing dirty";

    ZelPixels mapped(Dither::No);
    ASSERT_TRUE(mapped.Create(2, 2, 8));
    mapped.Erase(0x123456, false);
    const uint8 color[4] = {0x56, 0x34, 0x12, 0};
    EXPECT_EQ(memcmp(BitmapRow(mapped, 1) + 4, color, 4), 0);
    EXPECT_EQ(Update(mapped), ZRect(0, 0, 2, 2));
    mapped.Erase(0, true);
    const uint8 clear[4] = {Z_TRANSPARENT_32_BIT.blue, Z_TRANSPARENT_32_BIT.green, Z_TRANSPARENT_32_BIT.red,
        Z_TRANSPARENT_32_BIT.alpha};
    EXPECT_EQ(memcmp(BitmapRow(mapped, 0), clear, 4), 0);

    ZelPixels dithered(Dither::Yes);
    ASSERT_TRUE(dithered.Create(2, 2, 8));
    dithered.Erase(0, true);
    EXPECT_EQ(BitmapRow(dithered, 1)[1], Z_TRANSPARENT_8_BIT);
    dithered.Erase(0xFFFFFF, false);
    EXPECT_EQ(PaletteColor(BitmapRow(dithered, 1)[1]), (rgb_color{255, 255, 255, 255}));
}

TEST(ZelPixelsTest, AWrappedBitmapKeepsItsSize)
{
    ZelPixels wrapped(new ZBitmap(ZRect(0, 0, 639, 479), Z_RGB32));
    EXPECT_EQ(wrapped.GetWidth(), 640);
    EXPECT_EQ(wrapped.GetHeight(), 480);
    EXPECT_EQ(wrapped.GetDepth(), 0);
    EXPECT_EQ(wrapped.SourceDepth(), 32);
    EXPECT_NE(wrapped.GetBaseAddr(), nullptr);
    wrapped.EndLine(0);  // no staging rows: nothing happens

    ZelPixels mapped(new ZBitmap(ZRect(0, 0, 0, 9), Z_CMAP8));
    EXPECT_EQ(mapped.GetWidth(), 1);
    EXPECT_EQ(mapped.GetHeight(), 10);
    EXPECT_EQ(mapped.SourceDepth(), 8);
}
