/*
 * Exercises an in-memory pixel buffer and the rectangle that records which part of it has changed.
 * Most tests create a buffer of a given size and depth, write to it through row addresses, an
 * erase or a pattern fill, and then read back the bytes, the transparency mask or the changed
 * area. Tests that look at the mask first set a transparency index, write a row and call EndLine
 * on it, since GetMask fails until a transparent pixel has been seen. Changed areas gather in the
 * buffer until GetUpdate hands them out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/Pixels.h"

namespace {

TEST(UpdateRegionTest, AResetRegionIsTheZeroRectangle)
{
    UpdateRegion region;
    EXPECT_FALSE(region.NonZero());
    region.Invalidate(ZRect(10, 10, 20, 20));
    ZRect rect;
    EXPECT_TRUE(region.GetRect(rect));
    EXPECT_EQ(rect, ZRect(0, 0, 20, 20)) << "the first union includes the origin";

    UpdateRegion other;
    other.Invalidate(ZRect(-5, 3, 4, 30));
    // The other region already holds -5 0 4 30, because its own first union took in the origin.
    // Merging keeps the smaller left and top and the larger right and bottom, which gives -5 0 20
    // 30.
    region.Invalidate(other);
    region.GetRect(rect);
    EXPECT_EQ(rect, ZRect(-5, 0, 20, 30));
    // Left and right move by 5 and top and bottom by -1, so the size stays 25 by 30.
    region.OffsetBy(5, -1);
    region.GetRect(rect);
    EXPECT_EQ(rect, ZRect(0, -1, 25, 29));

    UpdateRegion copy;
    copy = region;
    copy.GetRect(rect);
    EXPECT_EQ(rect, ZRect(0, -1, 25, 29));
    region.Reset();
    EXPECT_FALSE(region.GetRect(rect));
}

TEST(PixelsTest, RowBytesByDepth)
{
    struct Case {
        int32 width, height;
        int16 depth;
        bool created;
        int32 rowBytes;
    };
    // Rows are padded to a multiple of four bytes: 5 pixels of 8 bits take 8 bytes, while 5 pixels
    // of 32 bits take exactly 20. Depth 16 and sizes of zero or less are refused, and the row size
    // then reads 0.
    const Case cases[] = {
        {5, 2, 8, true, 8}, {4, 2, 8, true, 4}, {5, 2, 32, true, 20}, {1, 1, 8, true, 4},
        {5, 2, 16, false, 0}, {0, 2, 8, false, 0}, {5, 0, 8, false, 0}, {-5, 2, 8, false, 0},
        // Sizes whose rows or totals do not fit in 32-bit sizes are refused, not wrapped.
        {INT32_MAX, 1, 8, false, 0}, {INT32_MAX / 2, 1, 32, false, 0},
        {65536, 65536, 32, false, 0}, {100000, 100000, 8, false, 0},
    };
    for (const Case& c : cases) {
        Pixels pixels;
        EXPECT_EQ(pixels.Create(c.width, c.height, c.depth), c.created) << c.width << "x" << c.height;
        EXPECT_EQ(pixels.GetRowBytes(), c.rowBytes);
        EXPECT_EQ(pixels.GetBaseAddr() != nullptr, c.created);
    }
}

TEST(PixelsTest, CreateClearsTheRowsAndAFailedCreateKeepsTheOldBuffer)
{
    Pixels pixels;
    ASSERT_TRUE(pixels.Create(7, 3, 8));
    // Seven pixels take an 8-byte row, so 24 bytes are compared and the padding must be zero too.
    std::vector<uint8> zero(size_t(pixels.GetRowBytes() * 3), 0);
    EXPECT_EQ(memcmp(pixels.GetBaseAddr(), zero.data(), zero.size()), 0);
    uint8* before = pixels.GetBaseAddr();
    // These rows would need 70000 * 280000 bytes, far beyond 32 bits. The old rows must outlive
    // the refusal, or the address and size checked next would no longer hold.
    EXPECT_FALSE(pixels.Create(70000, 70000, 32));
    EXPECT_EQ(pixels.GetBaseAddr(), before);
    EXPECT_EQ(pixels.GetWidth(), 7);
    EXPECT_EQ(pixels.GetHeight(), 3);
}

TEST(PixelsTest, RowAccessIsBoundsCheckedAndFollowsFlipping)
{
    Pixels pixels;
    EXPECT_EQ(pixels.GetLineAddr(0), nullptr);
    ASSERT_TRUE(pixels.Create(4, 10, 8));
    uint8* base = pixels.GetBaseAddr();
    EXPECT_EQ(pixels.GetLineAddr(0), base);
    // Four pixels of 8 bits fill a 4-byte row with no padding, so row 9 starts at 9 * 4 = 36.
    EXPECT_EQ(pixels.GetLineAddr(9), base + 36);
    EXPECT_EQ(pixels.GetLineAddr(10), nullptr);
    EXPECT_EQ(pixels.GetLineAddr(-1), nullptr);
    // Flipping changes which address a row number maps to: row y of these ten now lies at (9 - y)
    // * 4.
    pixels.FlipVertical(true);
    EXPECT_EQ(pixels.GetLineAddr(0), base + 36) << "row 0 of a bottom-up buffer is stored last";
    EXPECT_EQ(pixels.GetLineAddr(9), base);
}

TEST(PixelsTest, EndLineMarksTransparentPixelsInTheMask)
{
    Pixels pixels;
    ASSERT_TRUE(pixels.Create(10, 2, 8));
    pixels.SetTransparencyIndex(7);
    uint8* mask = nullptr;
    int32 rowBytes = 0;
    EXPECT_FALSE(pixels.GetMask(&mask, &rowBytes)) << "no transparent pixel seen yet";

    uint8* row = pixels.GetLineAddr(1);
    memset(row, 3, 10);
    row[0] = 7;
    row[9] = 7;
    pixels.EndLine(1);
    ASSERT_TRUE(pixels.GetMask(&mask, &rowBytes));
    // Ten pixels need ten mask bits, hence two bytes a row, and row 1 starts at mask[2]. The
    // leftmost pixel is the top bit, so pixel 0 sets 0x80 there and pixel 9 sets 0x40 in the next
    // byte.
    EXPECT_EQ(rowBytes, 2);
    EXPECT_EQ(mask[2], 0x80);
    EXPECT_EQ(mask[3], 0x40);

    // A row may be written into another mask row; rows outside the buffer change nothing.
    pixels.EndLine(1, 0);
    EXPECT_EQ(mask[0], 0x80);
    pixels.EndLine(2);
    pixels.EndLine(-3);
    // Here the pixel row exists but the mask row does not, so both arguments need their own range
    // check.
    pixels.EndLine(1, 2);
    pixels.EndLine(1, -7);
    EXPECT_EQ(mask[2], 0x80);
}

TEST(PixelsTest, MaskRowsAreSixteenBitAligned)
{
    Pixels pixels;
    ASSERT_TRUE(pixels.Create(17, 1, 8));
    pixels.SetTransparencyIndex(0);
    // Create left every pixel at 0, which is the transparency index, so all 17 mask bits are set.
    // They need three bytes, rounded up to four, and the 17th bit is the top bit of mask[2].
    pixels.EndLine(0);
    uint8* mask = nullptr;
    int32 rowBytes = 0;
    ASSERT_TRUE(pixels.GetMask(&mask, &rowBytes));
    EXPECT_EQ(rowBytes, 4);
    EXPECT_EQ(mask[2], 0x80);
}

TEST(PixelsTest, TransparencyBeforeCreateGetsItsMaskWithTheRows)
{
    Pixels pixels;
    pixels.SetTransparencyIndex(1);
    // There are no rows yet, so this call must do nothing rather than touch a mask.
    pixels.EndLine(0);
    ASSERT_TRUE(pixels.Create(3, 1, 8));
    // A transparent erase writes the index 1 instead of the 0 passed in. EndLine then finds three
    // transparent pixels and sets the top three bits, 0xE0.
    pixels.Erase(0, true);
    pixels.EndLine(0);
    uint8* mask = nullptr;
    int32 rowBytes = 0;
    ASSERT_TRUE(pixels.GetMask(&mask, &rowBytes));
    EXPECT_EQ(mask[0], 0xE0);
}

TEST(PixelsTest, EraseFillsAndDirtiesTheWholeBuffer)
{
    Pixels pixels;
    UpdateRegion update;
    pixels.Erase(5, false);
    EXPECT_FALSE(pixels.GetUpdate(update)) << "nothing to erase";

    ASSERT_TRUE(pixels.Create(3, 2, 8));
    pixels.Erase(5, true);
    EXPECT_EQ(pixels.GetLineAddr(1)[2], 5) << "no transparency index: the value";
    // Once an index is set, the flag decides: true writes the index 9 and ignores the 5, false
    // writes the 5.
    pixels.SetTransparencyIndex(9);
    pixels.Erase(5, true);
    EXPECT_EQ(pixels.GetLineAddr(1)[2], 9);
    pixels.Erase(5, false);
    EXPECT_EQ(pixels.GetLineAddr(0)[0], 5);

    ASSERT_TRUE(pixels.GetUpdate(update));
    ZRect rect;
    update.GetRect(rect);
    EXPECT_EQ(rect, ZRect(0, 0, 3, 2));
    EXPECT_FALSE(pixels.GetUpdate(update)) << "the region was handed out";
}

TEST(PixelsTest, ColourTablesAreCopiedWithinBounds)
{
    Pixels pixels;
    EXPECT_EQ(pixels.GetColorTable(), nullptr);
    int32 rgb = -1;
    EXPECT_FALSE(pixels.GetTransparentColor(&rgb));

    // A two-entry table from a small GIF: only six bytes are read.
    const uint8 small[6] = {1, 2, 3, 0x10, 0x20, 0x30};
    pixels.SetColorTable(small, 2);
    ASSERT_NE(pixels.GetColorTable(), nullptr);
    EXPECT_EQ(pixels.GetColorTable()[5], 0x30);
    // Entries past the two supplied read as zero, so the table has room beyond the bytes copied
    // into it.
    EXPECT_EQ(pixels.GetColorTable()[6], 0);
    pixels.SetTransparencyIndex(1);
    // Entry 1 starts at byte 3, and its bytes 0x10, 0x20, 0x30 are packed with the first one
    // highest.
    EXPECT_TRUE(pixels.GetTransparentColor(&rgb));
    EXPECT_EQ(rgb, 0x102030);

    rgb = -1;
    pixels.SetTransparencyIndex(300);
    // The result is true although no colour is stored, so a caller has to preset the value it
    // passes in.
    EXPECT_TRUE(pixels.GetTransparentColor(&rgb));
    EXPECT_EQ(rgb, -1) << "an index outside the table reads no entry";
    // A null table leaves the earlier copy in place instead of clearing it.
    pixels.SetColorTable(nullptr);
    EXPECT_EQ(pixels.GetColorTable()[5], 0x30);
}

// Joins the visible bytes of all rows from top to bottom. Going through GetLineAddr leaves out the
// row padding, such as the eighth byte of a 7-pixel row, and follows flipping. The buffer must
// have been created with whole bytes per pixel.
std::vector<uint8> Rows(Pixels& pixels)
{
    std::vector<uint8> rows;
    for (int32 y = 0; y < pixels.GetHeight(); y++) {
        const uint8* row = pixels.GetLineAddr(y);
        rows.insert(rows.end(), row, row + pixels.GetWidth() * (pixels.GetDepth() / 8));
    }
    return rows;
}

TEST(PixelsTest, PatternsAreTiledFromTheOffset)
{
    Pixels pattern;
    ASSERT_TRUE(pattern.Create(3, 2, 8));
    const uint8 tile[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int32 y = 0; y < 2; y++)
        memcpy(pattern.GetLineAddr(y), tile[y], 3);

    struct Case {
        int32 x, y;
        std::vector<uint8> expected;
    };
    // The pixel at column c and row r comes from tile row (r + y) % 2 and tile column (c + x) % 3.
    // With offset 5, 2 the first pixel is tile[0][2], which is 3, and the row goes on 1, 2, 3.
    const Case cases[] = {
        {0, 0, {1, 2, 3, 1, 2, 3, 1, 4, 5, 6, 4, 5, 6, 4, 1, 2, 3, 1, 2, 3, 1}},
        {1, 1, {5, 6, 4, 5, 6, 4, 5, 2, 3, 1, 2, 3, 1, 2, 5, 6, 4, 5, 6, 4, 5}},
        {5, 2, {3, 1, 2, 3, 1, 2, 3, 6, 4, 5, 6, 4, 5, 6, 3, 1, 2, 3, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Pixels pixels;
        ASSERT_TRUE(pixels.Create(7, 3, 8));
        EXPECT_TRUE(pixels.FillWithPattern(&pattern, c.x, c.y));
        EXPECT_EQ(Rows(pixels), c.expected) << c.x << "," << c.y;
    }
}

TEST(PixelsTest, AnEmptyOrMismatchedPatternFillsNothingFromIt)
{
    Pixels pixels;
    ASSERT_TRUE(pixels.Create(4, 4, 32));
    // 4 * 4 pixels of four bytes make 64 bytes, so index 63 below is the last one and shows that
    // refused patterns wrote nothing.
    memset(pixels.GetBaseAddr(), 0xAB, 64);

    Pixels empty;
    EXPECT_FALSE(pixels.FillWithPattern(&empty, 0, 0));
    EXPECT_FALSE(pixels.FillWithPattern(nullptr, 0, 0));
    EXPECT_EQ(pixels.GetBaseAddr()[63], 0xAB);

    Pixels narrow;
    ASSERT_TRUE(narrow.Create(2, 2, 8));
    EXPECT_FALSE(pixels.FillWithPattern(&narrow, 0, 0));
    UpdateRegion update;
    EXPECT_TRUE(pixels.GetUpdate(update)) << "a depth mismatch erases the buffer instead";

    Pixels unused;
    // A target without rows is refused as well, whatever the pattern holds.
    EXPECT_FALSE(unused.FillWithPattern(&narrow, 0, 0));
}

TEST(PixelsTest, KeepsValuesForItsOwner)
{
    Pixels pixels;
    EXPECT_FALSE(pixels.IsComplete());
    pixels.Finalize();
    EXPECT_TRUE(pixels.IsComplete());
    pixels.SetRef(42);
    pixels.SetBackground(0x123456);
    EXPECT_EQ(pixels.GetRef(), 42);
    EXPECT_EQ(pixels.GetBackground(), 0x123456);
}

}  // namespace
