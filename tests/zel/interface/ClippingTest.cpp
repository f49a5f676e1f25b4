// Clipping: a region set on the view, the view's own frame, children over their parent and
// later siblings over earlier ones.

#include <gtest/gtest.h>

#include "tests/zel/interface/WindowTestSupport.h"
#include "zel/interface/Font.h"

namespace {

TEST(Clipping, ARegionLimitsDrawingUntilRemoved)
{
    auto rows = Render(8, 4, [](ZView* v) {
        ZRegion region(ZRect(0, 0, 1, 1));
        region.Include(ZRect(5, 2, 6, 3));
        v->ConstrainClippingRegion(&region);
        // The fill asks for the whole view, so the two black blocks in the result are shaped by
        // the region alone.
        v->FillRect(v->Bounds());
        v->ConstrainClippingRegion(nullptr);
        v->SetHighColor(255, 0, 0);
        // Column 3 lies outside both rectangles of the region. A full red line there proves that
        // passing null lifted the limit.
        v->StrokeLine(ZPoint(3, 0), ZPoint(3, 3));
    });
    EXPECT_EQ(Joined(rows), Joined({"##.r....", "##.r....", "...r.##.", "...r.##."}));
}

TEST(Clipping, TheRegionFollowsTheScrollingOrigin)
{
    auto rows = Render(8, 4, [](ZView* v) {
        // Column 10 of the view now lies at the left edge, so the region's columns 12 and 13
        // appear at 2 and 3. GetClippingRegion answers in the same scrolled coordinates the region
        // was given in.
        v->ScrollTo(10, 0);
        ZRegion region(ZRect(12, 1, 13, 2));
        v->ConstrainClippingRegion(&region);
        v->FillRect(ZRect(0, 0, 100, 100));
        ZRegion clip;
        v->GetClippingRegion(&clip);
        EXPECT_EQ(clip.Frame(), ZRect(12, 1, 13, 2));
    });
    EXPECT_EQ(Joined(rows), Joined({"........", "..##....", "..##....", "........"}));
}

// A parent that fills everything, with a child that draws a line across itself and beyond.
TEST(Clipping, ChildrenClipTheirParentAndThemselves)
{
    // The child's line runs from -5 to 20 but is cut to the child's frame, columns 2 to 4 of row
    // 1. The child's second row comes out white, not black, because the parent's fill does not
    // reach under its child.
    ShownWindow window(ZRect(0, 0, 7, 3));
    auto* parent = new PaintView(ZRect(0, 0, 7, 3), [](ZView* v) { v->FillRect(ZRect(0, 0, 7, 3)); });
    auto* child = new PaintView(ZRect(2, 1, 4, 2), [](ZView* v) {
        v->SetHighColor(255, 0, 0);
        v->StrokeLine(ZPoint(-5, 0), ZPoint(20, 0));
    });
    parent->AddChild(child);
    window.ShowWith(parent);
    auto pixels = DisplayTest::Capture(window.Get());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Joined(PixelRows(*pixels, 8, 4)), Joined({"########", "##rrr###", "##...###", "########"}));
}

TEST(Clipping, LaterSiblingsLieOnTopAndHiddenOnesDoNot)
{
    ShownWindow window(ZRect(0, 0, 7, 1));
    auto red = [](ZView* v) {
        v->SetHighColor(255, 0, 0);
        v->FillRect(v->Bounds());
    };
    auto blue = [](ZView* v) {
        v->SetHighColor(0, 0, 255);
        v->FillRect(v->Bounds());
    };
    auto* below = new PaintView(ZRect(0, 0, 5, 1), red);
    auto* above = new PaintView(ZRect(3, 0, 7, 1), blue);
    window->Lock();
    window->AddChild(below);
    window.Get()->AddChild(above);
    window->Unlock();
    // The views were added by hand above to control their order, so no view is passed here.
    window.ShowWith(nullptr);
    EXPECT_EQ(Joined(PixelRows(*DisplayTest::Capture(window.Get()), 8, 2)), Joined({"rrrbbbbb", "rrrbbbbb"}));

    window->Lock();
    above->Hide();
    window->Unlock();
    // Hiding the upper view exposes columns 3 to 5, which the lower one has to repaint. Waiting
    // here before the capture lets that happen; columns 6 and 7 have no view left and turn white.
    window.Idle();
    EXPECT_EQ(Joined(PixelRows(*DisplayTest::Capture(window.Get()), 8, 2)), Joined({"rrrrrr..", "rrrrrr.."}));
}

TEST(Clipping, ViewColourFillsBeforeDrawAndTransparentKeepsThePixels)
{
    ShownWindow window(ZRect(0, 0, 7, 0));
    // Neither view has a drawing function, so the colours in the result come from the view colour
    // alone.
    auto* painted = new PaintView(ZRect(0, 0, 3, 0), nullptr);
    painted->SetViewColor(0, 0, 255);
    auto* clear = new PaintView(ZRect(4, 0, 7, 0), nullptr);
    clear->SetViewColor(Z_TRANSPARENT_32_BIT);
    window->Lock();
    window->AddChild(painted);
    window.Get()->AddChild(clear);
    window->Unlock();
    window.ShowWith(nullptr);
    EXPECT_EQ(PixelRows(*DisplayTest::Capture(window.Get()), 8, 1)[0], "bbbb....");
}

// Text: anti-aliased, measured and advanced with the font's own widths.
TEST(Text, InkStaysWithinTheMeasuredWidthAboveTheDescent)
{
    const char* text = "Hello";
    float width = zel_plain_font().StringWidth(text);
    font_height height;
    zel_plain_font().GetHeight(&height);
    // The pen and width are filled in by the callback while Render runs, so they are read only
    // after it returns.
    ZPoint pen;
    float viewWidth = 0;
    auto rows = Render(60, 24, [&](ZView* v) {
        viewWidth = v->StringWidth(text);
        v->DrawString(text, ZPoint(2, 15));
        pen = v->PenLocation();
    });
    EXPECT_FLOAT_EQ(viewWidth, width);
    EXPECT_FLOAT_EQ(pen.x, 2 + width);
    EXPECT_FLOAT_EQ(pen.y, 15);
    // The starting limits lie outside the 60 x 24 picture, so the first inked pixel replaces all
    // four.
    int32 inked = 0, left = 100, right = -1, top = 100, bottom = -1;
    for (int32 y = 0; y < 24; y++) {
        for (int32 x = 0; x < 60; x++) {
            if (rows[size_t(y)][size_t(x)] == '.')
                continue;
            inked++;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_GT(inked, 20);
    EXPECT_GE(left, 2);
    // The text starts at x = 2, so its ink must end within 2 plus the measured width. The cast
    // drops the fraction and allows the column in which the text ends.
    EXPECT_LE(right, int32(2 + width));
    EXPECT_LE(bottom, 15) << "\"Hello\" has no descenders: its ink ends on the baseline row" << Joined(rows);
    EXPECT_GE(top, int32(15 - height.ascent)) << Joined(rows);
}

TEST(Text, CopyModeLaysTextOnTheLowColourAndOverModeOnThePixels)
{
    auto draw = [](drawing_mode mode) {
        // The two pictures differ in the drawing mode alone. The green ground is filled before the
        // mode is set, so both start out the same.
        return RenderBitmap(30, 20, [mode](ZView* v) {
            v->SetHighColor(0, 255, 0);
            v->FillRect(v->Bounds());
            v->SetHighColor(0, 0, 0);
            v->SetLowColor(255, 0, 0);
            v->SetDrawingMode(mode);
            v->DrawString("W", ZPoint(2, 14));
        });
    };
    // Anti-aliased edge pixels blend black with red (the low colour) in copy mode and with
    // the green below in over mode.
    auto count = [](const ZBitmap& bitmap, bool (*test)(rgb_color)) {
        int32 n = 0;
        for (int32 y = 0; y < 20; y++) {
            for (int32 x = 0; x < 30; x++) {
                rgb_color c;
                // A pixel that can't be read is not counted; the test function is called only once
                // c has been filled in.
                n += DisplayTest::PixelAt(bitmap, x, y, &c) && test(c) ? 1 : 0;
            }
        }
        return n;
    };
    // Green ground and black text hold no red, so red in a pixel can come only from the low
    // colour.
    auto reddish = [](rgb_color c) { return c.red > 0; };
    auto inked = [](rgb_color c) { return c.green < 255; };
    std::unique_ptr<ZBitmap> copy = draw(Z_OP_COPY), over = draw(Z_OP_OVER);
    EXPECT_GT(count(*copy, inked), 10);
    EXPECT_GT(count(*copy, reddish), 0);
    EXPECT_EQ(count(*over, reddish), 0);
    // Equal counts show that copy mode changes the same pixels as over mode: the low colour goes
    // under the glyph's edges and does not fill a box around the text.
    EXPECT_EQ(count(*copy, inked), count(*over, inked));
}

TEST(Text, BrokenUtf8DrawsWithoutHarm)
{
    // Byte 0xff can't occur in UTF-8, and 0xc3 opens a two-byte sequence that 'b' does not
    // continue. The last 0 ends the string.
    const char broken[] = {'a', char(0xff), char(0xc3), 'b', 0};
    ZPoint pen;
    Render(40, 20, [&](ZView* v) {
        v->DrawString(broken, ZPoint(1, 12));
        pen = v->PenLocation();
    });
    // Drawing and measuring must treat the broken bytes alike, or the pen would end up somewhere
    // other than the measured width.
    EXPECT_FLOAT_EQ(pen.x, 1 + zel_plain_font().StringWidth(broken));
}

}  // namespace
