// Page background pictures through the platform's pixel buffers: a picture smaller than the
// smallest tile is repeated into a larger tile, and a transparent animation starts from the
// page's background, both from what the buffers show (their bitmaps), not from the rows a
// decoder staged.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "layout/DocumentGlyph.h"
#include "platform/ZelDrawPort.h"
#include "platform/ZelPixels.h"

namespace {

const uint8* BitmapRow(const ZelPixels& pixels, int32 row)
{
    return static_cast<const uint8*>(pixels.GetZBitmap()->Bits()) + row * pixels.GetZBitmap()->BytesPerRow();
}

// A picture decoded as a decoder writes it: staged rows handed over one by one, 8-bit
// indexes into a table whose every entry is a distinct colour, or 32-bit X, R, G, B.
std::unique_ptr<ZelPixels> Decoded(int32 width, int32 height, int16 depth)
{
    auto pixels = std::make_unique<ZelPixels>(Dither::No);
    if (!pixels->Create(width, height, depth))
        return nullptr;
    uint8 table[Pixels::kColorTableBytes];
    for (int32 i = 0; i < Pixels::kColorCount; i++)
        table[3 * i] = uint8(i), table[3 * i + 1] = uint8(255 - i), table[3 * i + 2] = uint8(40 + i / 2);
    pixels->SetColorTable(table);
    for (int32 y = 0; y < height; y++) {
        uint8* row = pixels->GetLineAddr(y);
        for (int32 x = 0; x < width; x++) {
            if (depth == 8) {
                row[x] = uint8(x * 7 + y * 13);
            } else {
                uint8* p = row + 4 * x;
                p[0] = 0, p[1] = uint8(x * 5), p[2] = uint8(200 - y * 3), p[3] = uint8(x + y + 60);
            }
        }
        pixels->EndLine(y);
    }
    return pixels;
}

// Whether every pixel of the buffer is the pattern's pixel at (x + dx, y + dy), repeated.
::testing::AssertionResult Tiled(const ZelPixels& buffer, const ZelPixels& pattern, int32 dx, int32 dy)
{
    for (int32 y = 0; y < buffer.GetHeight(); y++) {
        for (int32 x = 0; x < buffer.GetWidth(); x++) {
            const uint8* shown = BitmapRow(buffer, y) + 4 * x;
            const uint8* wanted = BitmapRow(pattern, (y + dy) % pattern.GetHeight()) + 4 * ((x + dx) % pattern.GetWidth());
            if (memcmp(shown, wanted, 3) != 0)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int(shown[2]) << ","
                                                     << int(shown[1]) << "," << int(shown[0]);
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(PlatformTile, SmallBackgroundPicturesAreRepeatedIntoTheTile)
{
    const struct {
        int32 width, height;
        int16 depth;
        int32 tileWidth, tileHeight;
    } cases[] = {
        {8, 8, 8, 64, 64},
        {40, 10, 8, 40, 60},
        {8, 8, 32, 64, 64},
        {40, 10, 32, 40, 60},
        {64, 64, 8, 64, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " of depth " + std::to_string(c.depth));
        std::unique_ptr<ZelPixels> picture = Decoded(c.width, c.height, c.depth);
        ASSERT_TRUE(picture);
        ZelDrawPort port;
        DocumentGlyph root(nullptr);
        int32 width = c.width, height = c.height;
        root.InflateBGImage(picture.get(), &width, &height, &port);
        EXPECT_EQ(width, c.tileWidth);
        EXPECT_EQ(height, c.tileHeight);
        auto* tile = dynamic_cast<ZelPixels*>(root.GetTile());
        ASSERT_NE(tile, nullptr);
        ASSERT_EQ(tile->GetWidth(), c.tileWidth);
        ASSERT_EQ(tile->GetHeight(), c.tileHeight);
        EXPECT_TRUE(Tiled(*tile, *picture, 0, 0));
    }
}

// A transparent animation on a page with a background picture starts from that picture as
// it lies behind the glyph.
TEST(PlatformTile, ABufferFilledWithAPatternShowsThePattern)
{
    std::unique_ptr<ZelPixels> page = Decoded(3, 2, 32);
    ASSERT_TRUE(page);
    ZelPixels animation(Dither::No);
    ASSERT_TRUE(animation.Create(7, 5, 8));
    ASSERT_TRUE(animation.FillWithPattern(page.get(), 1, 1));
    EXPECT_TRUE(Tiled(animation, *page, 1, 1));
    UpdateRegion dirty;
    EXPECT_TRUE(animation.GetUpdate(dirty));
}
