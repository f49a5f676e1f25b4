// Frame rectangles: a frameset level's rectangle cut by pixel, percentage and '*' sizes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/FrameRects.h"
#include "document/FrameList.h"

namespace {

struct RectCase {
    const char* sizes;
    bool cols;
    ZRect rect;
    // The spans along the cut axis, first and last pixel of each frame.
    std::vector<std::pair<float, float>> spans;
};

std::string Describe(const RectCase& c)
{
    return std::string(c.cols ? "COLS=" : "ROWS=") + c.sizes;
}

}  // namespace

TEST(FrameRects, SizesCutTheRectangleEdgeToEdge)
{
    const RectCase cases[] = {
        // Relative frames share what the fixed ones leave; the last reaches the edge.
        {"100,*,*", true, ZRect(0, 0, 500, 300), {{0, 99}, {100, 299}, {300, 500}}},
        // A percentage is rounded up.
        {"50%,50%", true, ZRect(0, 0, 301, 300), {{0, 150}, {151, 301}}},
        // Too much asked for: each sized frame gives back its share of the excess.
        {"300,300", false, ZRect(0, 0, 500, 400), {{0, 199}, {200, 400}}},
        // Too little and nothing relative: each frame grows by its share of the rest.
        {"100,100", true, ZRect(0, 0, 500, 300), {{0, 249}, {250, 500}}},
        {"30%,*,100", false, ZRect(0, 0, 800, 600), {{0, 179}, {180, 499}, {500, 600}}},
        {"*,*", true, ZRect(0, 0, 301, 10), {{0, 150}, {151, 301}}},
        {"*", true, ZRect(0, 0, 640, 480), {{0, 640}}},
        // A nested level keeps its place inside its parent's item.
        {"25%,*", true, ZRect(100, 20, 500, 300), {{100, 199}, {200, 500}}},
        {"40,*", false, ZRect(100, 20, 500, 300), {{20, 59}, {60, 300}}},
        // Relative frames get nothing when the fixed ones take everything.
        {"400,300,*", true, ZRect(0, 0, 500, 300), {{0, 299}, {300, 499}, {500, 500}}},
        // One frame far too big: it stops at the edge and the others are left empty.
        {"1000,10,10", true, ZRect(0, 0, 400, 300), {{0, 400}, {401, 400}, {401, 400}}},
    };
    for (const RectCase& c : cases) {
        FrameList list("http://x/");
        list.AddSizes(c.sizes, c.cols);
        std::vector<ZRect> rects = FrameRects(&list, c.rect);
        ASSERT_EQ(rects.size(), c.spans.size()) << Describe(c);
        for (size_t i = 0; i < rects.size(); i++) {
            const ZRect& r = rects[i];
            float from = c.cols ? r.left : r.top;
            float to = c.cols ? r.right : r.bottom;
            EXPECT_EQ(from, c.spans[i].first) << Describe(c) << " frame " << i;
            EXPECT_EQ(to, c.spans[i].second) << Describe(c) << " frame " << i;
            // The other axis is the whole rectangle's.
            EXPECT_EQ(c.cols ? r.top : r.left, c.cols ? c.rect.top : c.rect.left) << Describe(c);
            EXPECT_EQ(c.cols ? r.bottom : r.right, c.cols ? c.rect.bottom : c.rect.right) << Describe(c);
        }
    }
}

TEST(FrameRects, AnEmptyOrMissingListHasNoRectangles)
{
    FrameList empty("http://x/");
    EXPECT_TRUE(FrameRects(&empty, ZRect(0, 0, 100, 100)).empty());
    EXPECT_TRUE(FrameRects(nullptr, ZRect(0, 0, 100, 100)).empty());
}
