// The document's root glyph: its clip and dirty rectangles, incremental layout, drawing
// under the window lock, and the tiled background.

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/DocumentGlyph.h"
#include "layout/LineBreakGlyph.h"
#include "tests/layout/LayoutTestSupport.h"
#include "tests/layout/PageFakes.h"

namespace {

constexpr float kWhole = DocumentGlyph::kWholePage;

class RootGlyph : public testing::Test {
protected:
    RootGlyph() : mRoot(std::make_unique<DocumentGlyph>(nullptr))
    {
        // The page starts at (8, 8), so the first line of text, 12 pixels high, ends at 20. The
        // rectangles expected in the tests below build on this.
        mRoot->SetLeft(8);
        mRoot->SetTop(8);
        mRoot->SetWidth(200);
        mRoot->Open();
    }

    TextGlyph* AddText(const std::string& text, Glyph::BreakType kind = Glyph::kBreakNone)
    {
        auto* glyph = new TextGlyph(nullptr);
        // The text's offset is the pool's size before the text is added, which is where the next
        // line puts it. Adding the data first would make the glyph point past its own text.
        glyph->SetText(&mPool, mPool.GetCount(), int32(text.size()), Style());
        mPool.AddData(text.data(), long(text.size()));
        glyph->SetBreakType(kind);
        mRoot->AddChild(glyph);
        return glyph;
    }

    // One pass over the open page, then the page is closed and laid out again: the dirty
    // rectangle then holds what the second pass finished.
    void LayOutOpenThenClosed()
    {
        mRoot->SetClipRect(ZRect(0, 0, 1000, 1000));
        mRoot->Layout(&mPort);
        // Setting the clip empties the dirty rectangle, which drops what the first pass had
        // marked.
        mRoot->SetClipRect(ZRect(0, 0, 1000, 1000));
        // The last line stays unfinished while more could still arrive; closing is what lets the
        // second pass place it.
        mRoot->Close();
        mRoot->Layout(&mPort);
    }

    ZRect Dirty() const
    {
        ZRect dirty;
        mRoot->GetDirty(&dirty);
        return dirty;
    }

    // Text glyphs keep a pointer to this pool. It is declared before mRoot and so destroyed after
    // it, which means the glyphs do not outlive their text.
    CBucket mPool;
    RecordingDrawPort mPort;
    std::unique_ptr<DocumentGlyph> mRoot;
};

TEST_F(RootGlyph, ClipEmptiesTheDirtyRectangleAndAWholePageRedrawFillsIt)
{
    ZRect dirty;
    // False means that nothing is dirty, the state a newly opened page begins in.
    EXPECT_FALSE(mRoot->GetDirty(&dirty));
    FakeImage image;
    mRoot->SetBGImage(&image);
    EXPECT_TRUE(mRoot->GetDirty(&dirty));
    EXPECT_EQ(dirty, ZRect(0, 0, kWhole, kWhole));
    mRoot->SetClipRect(ZRect(0, 0, 100, 100));
    EXPECT_FALSE(mRoot->GetDirty(&dirty));
    UpdateRegion region;
    region.Invalidate(ZRect(10, 20, 30, 40));
    mRoot->Invalidate(region);
    EXPECT_TRUE(mRoot->GetDirty(&dirty));
    mRoot->SetClipRect(ZRect(0, 0, 100, 100));
    mRoot->ResetLayout();
    EXPECT_EQ(Dirty(), ZRect(0, 0, kWhole, kWhole));
    // The image is local to the test while the root lives on until the fixture goes, so it is
    // detached before it disappears.
    mRoot->SetBGImage(nullptr);
}

TEST_F(RootGlyph, ARectangleWithoutWidthIsNotDirty)
{
    mRoot->SetClipRect(ZRect(0, 0, 100, 100));
    UpdateRegion region;
    // 50 pixels high but 0 wide: one empty side is enough for the rectangle not to count as dirty.
    region.Invalidate(ZRect(0, 0, 0, 50));
    mRoot->Invalidate(region);
    ZRect dirty;
    EXPECT_FALSE(mRoot->GetDirty(&dirty));
}

TEST_F(RootGlyph, ALineGrowsTheDirtyRectangleByItsGlyphs)
{
    AddText("one");
    // The break puts "two" on a line of its own; "one" was finished by the first pass and so is
    // missing from the dirty rectangle.
    AddText("two", Glyph::kBreakLine);
    LayOutOpenThenClosed();
    // Line "two" is finished by this pass: from 20 to 32, 24 pixels wide.
    EXPECT_EQ(Dirty(), ZRect(8, 20, 32, 32));
}

TEST_F(RootGlyph, DirtyLinesAreClampedToTheClip)
{
    AddText("one");
    AddText("two", Glyph::kBreakLine);
    mRoot->Close();
    // The second line runs from 20 to 32, so this clip cuts through it and the dirty bottom must
    // stop at 25.
    mRoot->SetClipRect(ZRect(0, 0, 1000, 25));
    mRoot->Layout(&mPort);
    EXPECT_EQ(Dirty().bottom, 25);
}

TEST_F(RootGlyph, ABlankLineIsRepaintedAcrossThePageWhenTheNextParagraphIsLaidOut)
{
    AddText("one");
    AddText("two", Glyph::kBreakParagraph);
    LayOutOpenThenClosed();
    // "one" ends at 20, the blank line of 14 pixels follows, "two" runs from 34 to 46.
    EXPECT_EQ(Dirty(), ZRect(0, 20, 200, 46));
}

TEST_F(RootGlyph, StopsOnceTheClosedPageIsPlacedAndLaysOutWhatArrivedLast)
{
    auto* box = new BoxGlyph(10, 10);
    mRoot->AddChild(box);
    AddText("last", Glyph::kBreakLine);
    // With the page open the last line is held back, so the height measured next does not include
    // it.
    mRoot->Layout(&mPort);
    float openHeight = mRoot->GetHeight();
    mRoot->Close();
    mRoot->Layout(&mPort);
    EXPECT_GT(mRoot->GetHeight(), openHeight) << "the last line is finished once the page closes";
    // Two more passes over a closed, fully placed page change nothing: the box has still been laid
    // out once. SetNeedsRelayout is what makes the next pass place it again.
    mRoot->Layout(&mPort);
    mRoot->Layout(&mPort);
    EXPECT_EQ(box->Layouts(), 1);
    mRoot->SetNeedsRelayout();
    mRoot->Layout(&mPort);
    EXPECT_EQ(box->Layouts(), 2);
}

TEST_F(RootGlyph, DrawsUnderTheWindowLockOrNotAtAll)
{
    ViewLog log;
    WindowedPort<RecordingDrawPort> port(&log);
    AddText("text");
    mRoot->Close();
    mRoot->Layout(&port);
    mRoot->SetClipRect(ZRect(0, 0, 640, 480));
    // Layout has recorded calls as well, so the log is cleared to leave those of Draw.
    port.Clear();
    mRoot->Draw(&port);
    EXPECT_EQ(log.windowLocks, 1);
    EXPECT_EQ(log.windowUnlocks, 1);
    EXPECT_EQ(port.Calls("DrawText").size(), 1u);
    // Without the lock Draw must leave the port alone entirely, hence the check of the whole log
    // and not just of the text calls.
    log.lockFails = true;
    port.Clear();
    mRoot->Draw(&port);
    EXPECT_TRUE(port.Log().empty());
    mPort.Clear();
    mRoot->Draw(&mPort);
    EXPECT_EQ(mPort.Calls("DrawText").size(), 1u) << "a port without a window draws unlocked";
}

struct TileCase {
    int32 width;
    int32 height;
    int32 tileWidth;
    int32 tileHeight;
    bool copied;
};

class TileSizes : public testing::TestWithParam<TileCase> {};

TEST_P(TileSizes, RepeatSmallPicturesIntoALargerTile)
{
    const TileCase& c = GetParam();
    Pixels picture;
    ASSERT_TRUE(picture.Create(c.width, c.height, 8));
    for (int32 y = 0; y < c.height; y++) {
        // Neighbouring pixels differ by 1 along a row and by 31 down a column, modulo 256, so a
        // repeat that is shifted by a pixel is noticed in the comparison below.
        for (int32 x = 0; x < c.width; x++)
            picture.GetLineAddr(y)[x] = uint8(y * 31 + x);
    }
    DocumentGlyph root(nullptr);
    RecordingDrawPort port;
    int32 width = c.width;
    int32 height = c.height;
    // Width and height go in as the picture's size and come back as the tile's.
    root.InflateBGImage(&picture, &width, &height, &port);
    EXPECT_EQ(width, c.tileWidth);
    EXPECT_EQ(height, c.tileHeight);
    Pixels* tile = root.GetTile();
    ASSERT_NE(tile, nullptr);
    // When no larger tile is made, the root uses the picture itself rather than a copy.
    EXPECT_EQ(tile != &picture, c.copied);
    ASSERT_EQ(tile->GetWidth(), c.tileWidth);
    ASSERT_EQ(tile->GetHeight(), c.tileHeight);
    for (int32 y = 0; y < c.tileHeight; y++) {
        for (int32 x = 0; x < c.tileWidth; x++)
            ASSERT_EQ(tile->GetLineAddr(y)[x], picture.GetLineAddr(y % c.height)[x % c.width]) << x << "," << y;
    }
}

// A side grows to the largest whole multiple that is at most 64, and a side already longer stays:
// 40 x 10 becomes 40 x 60, since a second 40 would make 80, and 3 x 70 becomes 63 x 70. The 33 x
// 33 picture keeps its size yet is still copied, while 64 x 64 is used as it is.
INSTANTIATE_TEST_SUITE_P(Pictures, TileSizes,
    testing::Values(TileCase{1, 1, 64, 64, true}, TileCase{40, 10, 40, 60, true}, TileCase{64, 64, 64, 64, false},
        TileCase{32, 100, 64, 100, true}, TileCase{3, 70, 63, 70, true}, TileCase{33, 33, 33, 33, true}));

TEST_F(RootGlyph, TilesAPictureOverTheClipWithOffscreenDrawing)
{
    Pixels picture;
    ASSERT_TRUE(picture.Create(64, 64, 32));
    FakeImage image;
    image.complete = true;
    image.pixels = &picture;
    mRoot->SetBGImage(&image);
    mPort.SetOffscreen(true);
    mRoot->SetClipRect(ZRect(10, 10, 140, 70));
    mRoot->DrawBackground(&mPort);
    std::vector<std::string> tiles = mPort.Calls("DrawPixels");
    // Tiles start at multiples of 64 from the page's origin. The clip from 10 to 140 touches the
    // columns at 0, 64 and 128, and 10 to 70 the rows at 0 and 64: 3 * 2 = 6.
    ASSERT_EQ(tiles.size(), 6u);
    // The first tile is cut to the clip in both source and destination. The 37 characters cover
    // the two rectangles and leave out whatever follows them in the log.
    EXPECT_EQ(tiles[0].substr(0, 37), "DrawPixels 10 10 64 64 to 10 10 64 64");
    mRoot->SetBGImage(nullptr);
}

TEST_F(RootGlyph, AnOpaquePictureBecomesTheViewsBitmapWithoutOffscreenDrawing)
{
    ViewLog log;
    WindowedPort<RecordingDrawPort> port(&log);
    Pixels picture;
    ASSERT_TRUE(picture.Create(64, 64, 32));
    FakeImage image;
    image.complete = true;
    image.pixels = &picture;
    mRoot->SetBGImage(&image);
    mRoot->SetClipRect(ZRect(0, 0, 100, 100));
    mRoot->DrawBackground(&port);
    // The view gets the very picture, as 64 x 64 needs no larger tile. The view then shows the
    // background itself, which is why no DrawPixels may appear.
    EXPECT_EQ(log.viewBitmap, &picture);
    EXPECT_EQ(log.wholeInvalidations, 1);
    EXPECT_EQ(log.updates, 1);
    EXPECT_TRUE(port.Calls("DrawPixels").empty());
    mRoot->SetBGImage(nullptr);
}

TEST_F(RootGlyph, ATransparentPictureShowsTheBackColourBehindIt)
{
    Pixels picture;
    ASSERT_TRUE(picture.Create(64, 64, 8));
    FakeImage image;
    image.complete = true;
    image.transparent = true;
    image.pixels = &picture;
    mRoot->SetBGImage(&image);
    // The back colour's bytes 0x12, 0x34 and 0x56 are 18, 52 and 86, the three numbers in the
    // SetColor line below.
    mPort.SetColors(0, 0x123456, 0, 0, 0);
    mPort.Clear();
    mRoot->SetClipRect(ZRect(0, 0, 64, 64));
    mRoot->DrawBackground(&mPort);
    std::vector<std::string> drawing = mPort.Drawing();
    ASSERT_GE(drawing.size(), 3u);
    EXPECT_EQ(drawing[0], "SetColor 18 52 86");
    // The colour has to be painted before the masked picture; painted after it, it would cover the
    // picture.
    EXPECT_EQ(drawing[1], "PaintRect 0 0 64 64");
    EXPECT_NE(mPort.Calls("DrawPixels 0 0 64 64 to 0 0 64 64 masked").size(), 0u);
    mRoot->SetBGImage(nullptr);
}

// Drawing band after band from the top draws exactly what a page draws in each band.
TEST_F(RootGlyph, DrawsEachBandAsAPageWould)
{
    // A fixed seed gives the same 400 boxes on each run, so a failing band can be reproduced.
    std::mt19937 random(7);
    std::vector<BoxGlyph*> boxes;
    for (int32 i = 0; i < 400; i++) {
        int32 kind = int32(random() % 10);
        int16 align = kind == 0 ? int16(kValueLeft) : kind == 1 ? int16(kValueTop) : int16(kValueBaseline);
        auto* box = new BoxGlyph(float(5 + random() % 60), float(3 + random() % 40), align);
        if (random() % 4 == 0)
            box->SetBreakType(random() % 2 ? Glyph::kBreakLine : Glyph::kBreakParagraph);
        mRoot->AddChild(box);
        boxes.push_back(box);
    }
    mRoot->Close();
    mRoot->Layout(&mPort);
    // Works out the answer without the root's own search: it goes through all the boxes in the
    // order they were added and keeps those that touch the band.
    auto expected = [&](const ZRect& band) {
        std::vector<std::string> frames;
        for (BoxGlyph* box : boxes) {
            float top = std::round(box->GetTop());
            float bottom = std::round(box->GetTop() + box->GetHeight());
            // Both edges count and are rounded first, so a box that ends exactly at 97 is expected
            // in the band that ends there and also in the one that begins there.
            if (top <= std::round(band.bottom) && bottom >= std::round(band.top))
                frames.push_back("FrameRect " + RectText(ZRect(box->GetLeft(), box->GetTop(),
                    box->GetLeft() + box->GetWidth(), box->GetTop() + box->GetHeight())));
        }
        return frames;
    };
    // The page's height is measured from its top at 8, so 8 is added to let the bands reach the
    // last line.
    float height = mRoot->GetHeight() + 8;
    std::vector<ZRect> bands;
    for (float top = 0; top < height; top += 97)
        bands.push_back(ZRect(0, top, 640, top + 97));
    // After the walk down to the bottom this band jumps back up, so a drawing position kept from
    // the band before must not hide boxes above it.
    bands.push_back(ZRect(0, 50, 640, 300));
    for (const ZRect& band : bands) {
        mRoot->SetClipRect(band);
        mPort.Clear();
        mRoot->Draw(&mPort);
        // The lists are compared in order, so a box that is missing, drawn twice or drawn out of
        // turn fails the band.
        EXPECT_EQ(mPort.Calls("FrameRect"), expected(band)) << RectText(band);
    }
}

}  // namespace
