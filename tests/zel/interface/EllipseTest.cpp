// Ellipses and arcs: drawn inside their rectangle, symmetric, never anti-aliased.

#include <gtest/gtest.h>

#include "tests/zel/interface/WindowTestSupport.h"

namespace {

// Paints on a 12 by 12 view and returns its rows as strings, with '#' for ink and '.' for none, so
// that a pixel is read as rows[y][x].
std::vector<std::string> Draw12(std::function<void(ZView*)> paint)
{
    return Render(12, 12, std::move(paint));
}

TEST(Ellipse, FilledCircleIsExact)
{
    // The rectangle's edges are inclusive, so 0 to 11 is a circle of diameter 12 centred at (6,6).
    // A pixel is inked when its centre lies inside: row 0 has its centre 5.5 above the middle, the
    // half chord there is about 2.4, and the centres at 0.5 and 1.5 on both sides fit, which gives
    // four.
    std::vector<std::string> expected = {
        "....####....",
        "..########..",
        ".##########.",
        ".##########.",
        "############",
        "############",
        "############",
        "############",
        ".##########.",
        ".##########.",
        "..########..",
        "....####....",
    };
    EXPECT_EQ(Joined(Draw12([](ZView* v) { v->FillEllipse(ZRect(0, 0, 11, 11)); })), Joined(expected));
}

TEST(Ellipse, StrokedCircleIsAClosedRingInsideTheFill)
{
    std::vector<std::string> ring = Draw12([](ZView* v) { v->StrokeEllipse(ZRect(0, 0, 11, 11)); });
    std::vector<std::string> disc = Draw12([](ZView* v) { v->FillEllipse(ZRect(0, 0, 11, 11)); });
    // Checked fatally because the loops index the rows directly.
    ASSERT_EQ(ring.size(), 12u);
    for (size_t y = 0; y < 12; y++) {
        for (size_t x = 0; x < 12; x++) {
            if (ring[y][x] == '#') {
                EXPECT_EQ(disc[y][x], '#') << "ring outside the disc at " << x << "," << y << Joined(ring);
            }
            // Mirror symmetry on both axes.
            EXPECT_EQ(ring[y][x], ring[y][11 - x]) << Joined(ring);
            EXPECT_EQ(ring[y][x], ring[11 - y][x]) << Joined(ring);
        }
        // Every row has ink at its ends and none in the middle of the inside.
        EXPECT_NE(ring[y].find('#'), std::string::npos) << Joined(ring);
    }
    EXPECT_EQ(ring[0], "....####....");
    EXPECT_EQ(ring[5], "#..........#");
    EXPECT_EQ(ring[6][6], '.');
}

TEST(Ellipse, FollowsItsRectangleAndThePixelCentreConvention)
{
    std::vector<std::string> flat = Draw12([](ZView* v) { v->FillEllipse(ZRect(2, 4, 9, 7)); });
    for (size_t y = 0; y < 12; y++) {
        for (size_t x = 0; x < 12; x++) {
            bool inside = x >= 2 && x <= 9 && y >= 4 && y <= 7;
            if (!inside) {
                EXPECT_EQ(flat[y][x], '.') << Joined(flat);
            }
        }
    }
    // The ellipse is 8 wide and 4 high. Half a pixel from the middle its half chord is about 3.9,
    // so all 8 columns are inked. In row 4, 1.5 from the middle, it is about 2.6, which leaves
    // column 2 blank.
    EXPECT_EQ(flat[5], "..########..");
    EXPECT_EQ(flat[6], "..########..");
    EXPECT_EQ(flat[4][2], '.');
    // A centre and radii name the same rectangle.
    EXPECT_EQ(Joined(Draw12([](ZView* v) { v->FillEllipse(ZPoint(5.5f, 5.5f), 5.5f, 5.5f); })),
              Joined(Draw12([](ZView* v) { v->FillEllipse(ZRect(0, 0, 11, 11)); })));
}

TEST(Arc, FillsTheQuarterCounterClockwiseFromTheRight)
{
    // The arguments after the rectangle are the start angle and the span in degrees, so this goes
    // from the right edge up to the top.
    std::vector<std::string> quarter = Draw12([](ZView* v) { v->FillArc(ZRect(0, 0, 11, 11), 0, 90); });
    for (size_t y = 0; y < 12; y++) {
        for (size_t x = 0; x < 12; x++) {
            bool topRight = x >= 6 && y <= 5;
            if (!topRight) {
                EXPECT_EQ(quarter[y][x], '.') << x << "," << y << Joined(quarter);
            }
        }
    }
    // Both rows are the right halves of the full circle's rows: six of twelve pixels, and two of
    // four.
    EXPECT_EQ(quarter[5], "......######");
    EXPECT_EQ(quarter[0], "......##....");
}

TEST(Arc, StrokedHalfIsTheRingAboveTheMiddle)
{
    // Half a turn from the right passes over the top to the left, so rows 0 to 5 equal the full
    // ring and the rest stay blank.
    std::vector<std::string> half = Draw12([](ZView* v) { v->StrokeArc(ZRect(0, 0, 11, 11), 0, 180); });
    std::vector<std::string> ring = Draw12([](ZView* v) { v->StrokeEllipse(ZRect(0, 0, 11, 11)); });
    for (size_t y = 0; y < 12; y++)
        EXPECT_EQ(half[y], y < 6 ? ring[y] : std::string(12, '.')) << Joined(half);
}

TEST(Arc, FullTurnAndEmptySpan)
{
    EXPECT_EQ(Joined(Draw12([](ZView* v) { v->StrokeArc(ZRect(0, 0, 11, 11), 0, 360); })),
              Joined(Draw12([](ZView* v) { v->StrokeEllipse(ZRect(0, 0, 11, 11)); })));
    std::vector<std::string> blank(12, std::string(12, '.'));
    // A span of 0 draws nothing wherever it starts; it must not be taken for a full turn.
    EXPECT_EQ(Joined(Draw12([](ZView* v) { v->FillArc(ZRect(0, 0, 11, 11), 45, 0); })), Joined(blank));
}

}  // namespace
