/*
 * Checks how ZBitmap turns bounds and a colour space into a pixel buffer, and how cairo gets at
 * that buffer. A table of sizes covers row padding, the largest sides and bounds that must be
 * refused. The remaining tests write pixels through Bits or through cairo and read them back the
 * other way. Plain 32-bit bitmaps share their memory with a cairo surface, while colour-mapped and
 * alpha bitmaps are converted when a source is made from them. Surfaces from CreateCairoSource
 * must be released by the caller, those from CairoSurface must not.
 */
#include <cairo.h>

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "zel/interface/Bitmap.h"
#include "zel/interface/SystemColors.h"

namespace {

// One constructor call and its outcome. A refused bitmap must report 0 for both sizes.
struct SizeCase {
    const char* name;
    ZRect bounds;
    color_space space;
    status_t status;
    int32 bytesPerRow;
    int32 length;
};

// Comparisons with NaN are false, so a range check that only looks for values that are too large
// would let it through.
const float kNaN = std::nanf("");

// Bounds include both edges, so 0 to 9 is ten pixels. At 32 bits that is 40 bytes a row and 200
// for five rows; at 8 bits ten bytes are padded to 12, giving 60. The widest row, 32767 pixels, is
// padded to 32768. In "too many bytes in all" both sides are within the limit, but 32767 x 32767 x
// 4 is 4294705156, more than an int32 length can hold, so the status is Z_NO_MEMORY and not
// Z_BAD_VALUE.
const SizeCase kSizeCases[] = {
    {"32-bit rows are four bytes a pixel", ZRect(0, 0, 9, 4), Z_RGB32, Z_OK, 40, 200},
    {"alpha rows as well", ZRect(0, 0, 9, 4), Z_RGBA32, Z_OK, 40, 200},
    {"8-bit rows are padded to four bytes", ZRect(0, 0, 9, 4), Z_CMAP8, Z_OK, 12, 60},
    {"one pixel", ZRect(0, 0, 0, 0), Z_CMAP8, Z_OK, 4, 4},
    {"an origin away from zero", ZRect(10, 20, 19, 29), Z_RGB32, Z_OK, 40, 400},
    {"the widest bitmap", ZRect(0, 0, ZBitmap::kMaxSide - 1, 0), Z_CMAP8, Z_OK, 32768, 32768},
    {"the tallest bitmap", ZRect(0, 0, 0, ZBitmap::kMaxSide - 1), Z_RGB32, Z_OK, 4, 4 * 32767},
    {"one column too many", ZRect(0, 0, ZBitmap::kMaxSide, 0), Z_CMAP8, Z_BAD_VALUE, 0, 0},
    {"too many bytes in all", ZRect(0, 0, 32766, 32766), Z_RGB32, Z_NO_MEMORY, 0, 0},
    {"inverted", ZRect(0, 0, -1, -1), Z_RGB32, Z_BAD_VALUE, 0, 0},
    {"not a number", ZRect(0, 0, kNaN, 9), Z_RGB32, Z_BAD_VALUE, 0, 0},
    {"infinite", ZRect(0, 0, INFINITY, 9), Z_RGB32, Z_BAD_VALUE, 0, 0},
    {"far away", ZRect(1e30f, 0, 1e30f, 9), Z_RGB32, Z_BAD_VALUE, 0, 0},
    {"spanning the coordinate range", ZRect(-1e9f, 0, 1e9f, 0), Z_CMAP8, Z_BAD_VALUE, 0, 0},
    {"no colour space", ZRect(0, 0, 9, 9), Z_NO_COLOR_SPACE, Z_BAD_VALUE, 0, 0},
    {"an unknown colour space", ZRect(0, 0, 9, 9), color_space(12345), Z_BAD_VALUE, 0, 0},
};

void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.name;
}

class BitmapSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(BitmapSizes, AreCheckedBeforeAllocating)
{
    const SizeCase& c = GetParam();
    ZBitmap bitmap(c.bounds, c.space);
    EXPECT_EQ(bitmap.InitCheck(), c.status) << c.name;
    EXPECT_EQ(bitmap.IsValid(), c.status == Z_OK);
    EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow) << c.name;
    EXPECT_EQ(bitmap.BitsLength(), c.length) << c.name;
    EXPECT_EQ(bitmap.Bits() != nullptr, c.status == Z_OK);
    // The colour space is reported as it was passed in, even when the bitmap was refused because
    // of it.
    EXPECT_EQ(bitmap.ColorSpace(), c.space);
    // A refused bitmap must not repeat the bounds it was asked for; it reports an invalid
    // rectangle, so code that loops over the bounds finds no pixels.
    if (c.status == Z_OK)
        EXPECT_EQ(bitmap.Bounds(), c.bounds) << c.name;
    else
        EXPECT_FALSE(bitmap.Bounds().IsValid());
}

INSTANTIATE_TEST_SUITE_P(Cases, BitmapSizes, testing::ValuesIn(kSizeCases));

TEST(Bitmap, FractionalBoundsAreRoundedDown)
{
    // Rounding down gives 0 to 9 and 0 to 4. Rounding to the nearest would turn 9.7 into 10 and
    // the row into 44 bytes.
    ZBitmap bitmap(ZRect(0.5f, 0, 9.7f, 4.2f), Z_RGB32);
    ASSERT_TRUE(bitmap.IsValid());
    EXPECT_EQ(bitmap.Bounds(), ZRect(0, 0, 9, 4));
    EXPECT_EQ(bitmap.BytesPerRow(), 40);
}

TEST(Bitmap, StartsZeroed)
{
    // The 31 pixels of a row are padded to 32 bytes. The loop runs to BitsLength, so it checks the
    // padding byte as well as the pixels.
    ZBitmap bitmap(ZRect(0, 0, 30, 20), Z_CMAP8);
    ASSERT_TRUE(bitmap.IsValid());
    const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
    for (int32 i = 0; i < bitmap.BitsLength(); i++)
        ASSERT_EQ(bits[i], 0) << i;
}

TEST(Bitmap, CairoDrawsIntoTheSameBytesAsBGRX)
{
    ZBitmap bitmap(ZRect(0, 0, 7, 3), Z_RGB32);
    cairo_surface_t* surface = bitmap.CairoSurface();
    ASSERT_NE(surface, nullptr);
    // Equal data pointers and strides mean that cairo's drawing needs no copying back into the
    // bitmap.
    EXPECT_EQ(cairo_image_surface_get_data(surface), bitmap.Bits());
    EXPECT_EQ(cairo_image_surface_get_stride(surface), bitmap.BytesPerRow());
    EXPECT_EQ(cairo_image_surface_get_width(surface), 8);
    EXPECT_EQ(cairo_image_surface_get_height(surface), 4);

    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 0.5, 0.0);
    cairo_rectangle(cr, 2, 1, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface has to be flushed before its bytes are read
    // directly.
    cairo_surface_flush(surface);

    // A row of eight pixels is 32 bytes, so pixel (2, 1) starts at byte 40. Half green falls
    // between 127 and 128, hence the tolerance of 1.
    const uint8* pixel = static_cast<const uint8*>(bitmap.Bits()) + 1 * bitmap.BytesPerRow() + 2 * 4;
    EXPECT_EQ(pixel[0], 0);    // blue
    EXPECT_NEAR(pixel[1], 128, 1);  // green
    EXPECT_EQ(pixel[2], 255);  // red
    const uint8* untouched = static_cast<const uint8*>(bitmap.Bits());
    EXPECT_EQ(untouched[0] | untouched[1] | untouched[2], 0);
}

TEST(Bitmap, OnlyPlain32BitBitmapsHaveASurfaceToDrawInto)
{
    // Each bitmap here is a temporary that lasts until the end of its statement, so the pointer is
    // compared with null and not kept.
    EXPECT_EQ(ZBitmap(ZRect(0, 0, 3, 3), Z_CMAP8).CairoSurface(), nullptr);
    EXPECT_EQ(ZBitmap(ZRect(0, 0, 3, 3), Z_RGBA32).CairoSurface(), nullptr);
    EXPECT_EQ(ZBitmap(ZRect(0, 0, -3, 3), Z_RGB32).CairoSurface(), nullptr);
}

TEST(Bitmap, A32BitSourceIsTheBitmapsOwnSurface)
{
    ZBitmap bitmap(ZRect(0, 0, 3, 3), Z_RGB32);
    cairo_surface_t* source = bitmap.CreateCairoSource();
    EXPECT_EQ(source, bitmap.CairoSurface());
    // CreateCairoSource hands out a reference of its own, even when it returns the bitmap's
    // surface. Releasing it must leave that surface usable, which the next line checks.
    cairo_surface_destroy(source);
    EXPECT_EQ(cairo_surface_status(bitmap.CairoSurface()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(ZBitmap(ZRect(0, 0, -1, 0), Z_RGB32).CreateCairoSource(), nullptr);
}

// Reads a pixel as one native 32-bit word, in which cairo puts alpha in the top byte, then red,
// green and blue. Copying with memcpy avoids reading bytes through a pointer of another type.
uint32 PixelAt(cairo_surface_t* surface, int x, int y)
{
    const uint8* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32 pixel;
    memcpy(&pixel, row + x * 4, 4);
    return pixel;
}

TEST(Bitmap, ColourMappedSourcesGoThroughTheSystemColours)
{
    ZBitmap bitmap(ZRect(0, 0, 4, 1), Z_CMAP8);
    // Only the second row is written. The first keeps the zeros it was created with, so it stands
    // for index 0 throughout.
    uint8* bits = static_cast<uint8*>(bitmap.Bits());
    const uint8 indexes[] = {0, 31, Z_TRANSPARENT_8_BIT, 40, 250};
    memcpy(bits + bitmap.BytesPerRow(), indexes, sizeof(indexes));  // the second row

    cairo_surface_t* source = bitmap.CreateCairoSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(cairo_image_surface_get_format(source), CAIRO_FORMAT_ARGB32);
    const color_map* colors = system_colors();
    for (int x = 0; x < 5; x++) {
        rgb_color c = colors->color_list[indexes[x]];
        // The transparent index must become a fully clear pixel with its colour bytes zero too, as
        // premultiplied alpha requires. The other indexes take their colour from the system table
        // with alpha 255.
        uint32 expected = indexes[x] == Z_TRANSPARENT_8_BIT
                              ? 0
                              : 0xff000000u | uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue;
        EXPECT_EQ(PixelAt(source, x, 1), expected) << x;
        EXPECT_EQ(PixelAt(source, x, 0), 0xff000000u) << x;  // index 0 is opaque black
    }
    cairo_surface_destroy(source);
}

TEST(Bitmap, AlphaSourcesArePremultiplied)
{
    ZBitmap bitmap(ZRect(0, 0, 1, 0), Z_RGBA32);
    uint8* bits = static_cast<uint8*>(bitmap.Bits());
    const uint8 pixels[] = {200, 100, 50, 128, 10, 20, 30, 255};  // B, G, R, A
    memcpy(bits, pixels, sizeof(pixels));
    cairo_surface_t* source = bitmap.CreateCairoSource();
    ASSERT_NE(source, nullptr);
    // Each colour is multiplied by alpha / 255. With alpha 128, blue 200 becomes 100 (0x64), green
    // 100 becomes 50 (0x32) and red 50 becomes 25 (0x19). The second pixel has alpha 255 and keeps
    // its values.
    EXPECT_EQ(PixelAt(source, 0, 0), 0x80193264u);  // 128, 25, 50, 100
    EXPECT_EQ(PixelAt(source, 1, 0), 0xff1e140au);
    cairo_surface_destroy(source);
}

}  // namespace
