// Bitmaps drawn into views: scaled by whole pixels with the nearest source pixel, transparent
// pixels skipped (over) or shown in the low colour (copy), sub-rectangles of the source.

#include <cstring>

#include <gtest/gtest.h>

#include "tests/zel/interface/WindowTestSupport.h"
#include "zel/interface/Screen.h"
#include "zel/interface/SystemColors.h"

namespace {

// A 2 x 2 colour-mapped bitmap: black, red / transparent, blue.
std::shared_ptr<ZBitmap> IndexedBitmap()
{
    auto bitmap = std::make_shared<ZBitmap>(ZRect(0, 0, 1, 1), Z_CMAP8);
    ZScreen screen;
    uint8* bits = static_cast<uint8*>(bitmap->Bits());
    bits[0] = screen.IndexForColor(0, 0, 0);
    bits[1] = screen.IndexForColor(255, 0, 0);
    // The second row starts at BytesPerRow, not at 2, because 8-bit rows are padded to a multiple
    // of four bytes. Two pixels take a 4-byte row, so this is byte 4 and the blue pixel is byte 5.
    bits[bitmap->BytesPerRow()] = Z_TRANSPARENT_8_BIT;
    bits[bitmap->BytesPerRow() + 1] = screen.IndexForColor(0, 0, 255);
    return bitmap;
}

// The same picture in 32 bits, with the transparent colour in place of the transparent index.
std::shared_ptr<ZBitmap> DirectBitmap()
{
    auto bitmap = std::make_shared<ZBitmap>(ZRect(0, 0, 1, 1), Z_RGB32);
    auto put = [&](int32 x, int32 y, rgb_color c) {
        // Rows are BytesPerRow apart and pixels four bytes apart. With two pixels a row is 8
        // bytes, so put(1, 1) writes from byte 12. The bytes go in the order blue, green, red.
        uint8* pixel = static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + x * 4;
        pixel[0] = c.blue;
        pixel[1] = c.green;
        pixel[2] = c.red;
        // The colour's own alpha is not copied: the transparent pixel gets 255 here like the
        // others.
        pixel[3] = 255;
    };
    put(0, 0, make_color(0, 0, 0));
    put(1, 0, make_color(255, 0, 0));
    put(0, 1, Z_TRANSPARENT_32_BIT);
    put(1, 1, make_color(0, 0, 255));
    return bitmap;
}

// One drawing and the picture it must give. The field direct picks the 32-bit bitmap over the
// indexed one, and expected holds the four rows of an 8 x 4 view, one character a pixel: '#'
// black, r, g and b for the colours, '.' white.
struct BitmapCase {
    const char* name;
    bool direct;
    drawing_mode mode;
    ZRect source;
    ZRect destination;
    std::vector<std::string> expected;
};

// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the case.
void PrintTo(const BitmapCase& c, std::ostream* out)
{
    *out << c.name;
}

// Rectangles include their right and bottom edges. A destination of (1, 0, 4, 3) is thus 4 x 4 and
// doubles the 2 x 2 source, while (0, 1, 5, 2) is 6 x 2, giving three columns and one row for a
// source pixel. The sub-rectangle (1, 0, 1, 1) takes the right column, so red lies above blue.
const BitmapCase kBitmapCases[] = {
    {"doubled in over mode, the transparent index shows the background", false, Z_OP_OVER, ZRect(0, 0, 1, 1),
     ZRect(1, 0, 4, 3), {"g##rrggg", "g##rrggg", "gggbbggg", "gggbbggg"}},
    {"in copy mode the transparent index shows the low colour", false, Z_OP_COPY, ZRect(0, 0, 1, 1),
     ZRect(1, 0, 4, 3), {"g##rrggg", "g##rrggg", "g..bbggg", "g..bbggg"}},
    {"stretched unevenly: three columns and one row", false, Z_OP_OVER, ZRect(0, 0, 1, 1), ZRect(0, 1, 5, 2),
     {"gggggggg", "###rrrgg", "gggbbbgg", "gggggggg"}},
    {"a source sub-rectangle", false, Z_OP_OVER, ZRect(1, 0, 1, 1), ZRect(6, 0, 7, 3),
     {"ggggggrr", "ggggggrr", "ggggggbb", "ggggggbb"}},
    {"32 bits: the transparent colour is skipped in over mode", true, Z_OP_OVER, ZRect(0, 0, 1, 1),
     ZRect(1, 0, 4, 3), {"g##rrggg", "g##rrggg", "gggbbggg", "gggbbggg"}},
    {"32 bits at its own size", true, Z_OP_COPY, ZRect(0, 0, 1, 1), ZRect(0, 0, 1, 1),
     {"#rgggggg", ".bgggggg", "gggggggg", "gggggggg"}},
};

class BitmapDrawing : public testing::TestWithParam<BitmapCase> {};

TEST_P(BitmapDrawing, ScalesExactly)
{
    const BitmapCase& c = GetParam();
    std::shared_ptr<ZBitmap> bitmap = c.direct ? DirectBitmap() : IndexedBitmap();
    auto rows = Render(8, 4, [&](ZView* v) {
        // The green ground is painted before the mode changes. It differs from the white low
        // colour, so a skipped pixel shows as 'g' and one filled with the low colour as '.'.
        v->SetHighColor(0, 255, 0);
        v->FillRect(v->Bounds());
        v->SetDrawingMode(c.mode);
        v->DrawBitmap(bitmap.get(), c.source, c.destination);
    });
    EXPECT_EQ(Joined(rows), Joined(c.expected)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(View, BitmapDrawing, testing::ValuesIn(kBitmapCases));

TEST(BitmapDrawingAt, APointPlacesTheBitmapAtItsOwnSize)
{
    auto bitmap = IndexedBitmap();
    auto rows = Render(8, 4, [&](ZView* v) {
        v->SetDrawingMode(Z_OP_OVER);
        // With a point there is no scaling: black lands on (5, 1), red on (6, 1) and blue on (6,
        // 2). The transparent pixel at (5, 2) leaves the white view showing.
        v->DrawBitmap(bitmap.get(), ZPoint(5, 1));
    });
    EXPECT_EQ(Joined(rows), Joined({"........", ".....#r.", "......b.", "........"}));
}

TEST(BitmapDrawingAt, AnInvalidBitmapDrawsNothing)
{
    ZBitmap broken(ZRect(0, 0, -1, -1), Z_RGB32);
    // The destination covers the whole view, so a pixel drawn by mistake would show in the
    // comparison.
    auto rows = Render(8, 4, [&](ZView* v) { v->DrawBitmap(&broken, ZRect(0, 0, 7, 3)); });
    EXPECT_EQ(Joined(rows), Joined(std::vector<std::string>(4, "........")));
}

}  // namespace
