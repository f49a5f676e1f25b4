/*
 * Checks a region, a set of whole pixels kept as a list of rectangles, against lists written by
 * hand, against the same set built another way, and against a pixel-by-pixel model. RegionOf
 * builds a region by including rectangles, RectsOf reads its list back, and Describe makes text of
 * it so that a mismatch shows both lists. Edges are inclusive: {0, 0, 9, 9} is ten by ten pixels.
 * The list has one canonical form, with bands from top to bottom, spans from left to right, and
 * touching neighbours merged where they line up, so equal sets must give equal lists.
 */
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "zel/interface/Region.h"

namespace {

// Keeps the region's own order, since the order is part of what the tests compare.
std::vector<ZRect> RectsOf(const ZRegion& region)
{
    std::vector<ZRect> rects;
    for (int32 i = 0; i < region.CountRects(); i++)
        rects.push_back(region.RectAt(i));
    return rects;
}

// The rectangles may overlap, touch or be invalid; Include sorts that out one at a time.
ZRegion RegionOf(const std::vector<ZRect>& rects)
{
    ZRegion region;
    for (const ZRect& rect : rects)
        region.Include(rect);
    return region;
}

// %g prints whole coordinates without decimals but keeps six significant digits, so larger values
// that differ further down would look alike. An empty list gets a word of its own to be visible in
// a failure.
std::string Describe(const std::vector<ZRect>& rects)
{
    std::string text;
    for (const ZRect& r : rects) {
        char buffer[80];
        snprintf(buffer, sizeof(buffer), "(%g,%g,%g,%g) ", r.left, r.top, r.right, r.bottom);
        text += buffer;
    }
    return text.empty() ? "(empty)" : text;
}

enum class Op { Include, Exclude, Intersect };

struct AlgebraCase {
    const char* name;
    std::vector<ZRect> start;
    Op op;
    std::vector<ZRect> operand;
    std::vector<ZRect> expected;
};

// Expected lists must be written in canonical order. In the first case rows 0 to 4 hold only the
// first square (0 to 9), rows 5 to 9 both (0 to 14), and rows 10 to 14 only the second (5 to 14).
// The hole splits rows 3 to 6 into columns 0 to 2 and 7 to 9, with whole bands above and below.
const AlgebraCase kAlgebraCases[] = {
    {"overlapping squares make three bands", {{0, 0, 9, 9}}, Op::Include, {{5, 5, 14, 14}},
     {{0, 0, 9, 4}, {0, 5, 14, 9}, {5, 10, 14, 14}}},
    {"side by side neighbours merge", {{0, 0, 4, 4}}, Op::Include, {{5, 0, 9, 4}}, {{0, 0, 9, 4}}},
    {"stacked neighbours with equal columns merge", {{0, 0, 9, 4}}, Op::Include, {{0, 5, 9, 9}}, {{0, 0, 9, 9}}},
    {"a gap of one column keeps two rectangles", {{0, 0, 4, 4}}, Op::Include, {{6, 0, 9, 4}},
     {{0, 0, 4, 4}, {6, 0, 9, 4}}},
    {"an inner rectangle changes nothing", {{0, 0, 9, 9}}, Op::Include, {{2, 2, 3, 3}}, {{0, 0, 9, 9}}},
    {"bands run top to bottom whatever the order", {{20, 20, 29, 29}}, Op::Include, {{0, 0, 9, 9}},
     {{0, 0, 9, 9}, {20, 20, 29, 29}}},
    {"including into nothing", {}, Op::Include, {{3, 4, 5, 6}}, {{3, 4, 5, 6}}},
    {"an invalid rectangle adds nothing", {{0, 0, 9, 9}}, Op::Include, {{5, 5, 4, 4}}, {{0, 0, 9, 9}}},
    {"a hole in the middle", {{0, 0, 9, 9}}, Op::Exclude, {{3, 3, 6, 6}},
     {{0, 0, 9, 2}, {0, 3, 2, 6}, {7, 3, 9, 6}, {0, 7, 9, 9}}},
    {"excluding a single pixel at a corner", {{0, 0, 9, 9}}, Op::Exclude, {{9, 9, 9, 9}},
     {{0, 0, 9, 8}, {0, 9, 8, 9}}},
    {"excluding everything", {{0, 0, 9, 9}}, Op::Exclude, {{-5, -5, 20, 20}}, {}},
    {"excluding far away", {{0, 0, 9, 9}}, Op::Exclude, {{50, 50, 60, 60}}, {{0, 0, 9, 9}}},
    {"excluding a middle column splits a band", {{0, 0, 9, 0}}, Op::Exclude, {{4, 0, 5, 0}},
     {{0, 0, 3, 0}, {6, 0, 9, 0}}},
    {"intersecting overlapping squares", {{0, 0, 9, 9}}, Op::Intersect, {{5, 5, 14, 14}}, {{5, 5, 9, 9}}},
    {"intersecting disjoint squares", {{0, 0, 9, 9}}, Op::Intersect, {{10, 0, 19, 9}}, {}},
    {"intersecting with an L shape", {{0, 0, 9, 9}}, Op::Intersect, {{5, 0, 14, 4}, {5, 5, 6, 14}},
     {{5, 0, 9, 4}, {5, 5, 6, 9}}},
    {"intersecting with nothing", {{0, 0, 9, 9}}, Op::Intersect, {}, {}},
};

// GoogleTest finds this function by its name and argument type, and shows the case's name instead
// of the bytes of the struct.
void PrintTo(const AlgebraCase& c, std::ostream* out)
{
    *out << c.name;
}

class RegionAlgebra : public testing::TestWithParam<AlgebraCase> {};

TEST_P(RegionAlgebra, GivesTheCanonicalRectangles)
{
    const AlgebraCase& c = GetParam();
    ZRegion region = RegionOf(c.start);
    ZRegion operand = RegionOf(c.operand);
    switch (c.op) {
    case Op::Include: region.Include(operand); break;
    case Op::Exclude: region.Exclude(operand); break;
    case Op::Intersect: region.IntersectWith(operand); break;
    }
    // Compares with the list as written, so a wrong split or order fails even when the pixels are
    // right. The next line checks equality with a region that was built by Include alone.
    EXPECT_EQ(Describe(RectsOf(region)), Describe(c.expected)) << c.name;
    EXPECT_EQ(region, RegionOf(c.expected)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RegionAlgebra, testing::ValuesIn(kAlgebraCases));

// Include and Exclude take a rectangle or a region, and both forms must agree. The second step
// starts from a region with a hole, so it isn't limited to a single rectangle.
TEST(Region, RectangleOperationsMatchRegionOperations)
{
    ZRegion byRect(ZRect(0, 0, 9, 9));
    ZRegion byRegion(ZRect(0, 0, 9, 9));
    byRect.Exclude(ZRect(2, 2, 4, 4));
    byRegion.Exclude(ZRegion(ZRect(2, 2, 4, 4)));
    EXPECT_EQ(byRect, byRegion);
    byRect.Include(ZRect(20, 0, 25, 3));
    byRegion.Include(ZRegion(ZRect(20, 0, 25, 3)));
    EXPECT_EQ(byRect, byRegion);
}

// Downward, each line goes in below all the others; upward, above them. Rows 0 to 11 and 12 to 23
// have equal columns and merge, as do 52 to 60 and 61 to 70. The narrower line at 24 stays apart,
// and so does the one at 40, after a gap of four rows.
TEST(Region, LinesAddedTopToBottomMatchAnyOtherOrder)
{
    const std::vector<ZRect> lines = {{0, 0, 99, 11},  {0, 12, 99, 23}, {0, 24, 40, 35},
                                      {0, 40, 99, 51}, {5, 52, 60, 60}, {5, 61, 60, 70}};
    ZRegion downward = RegionOf(lines);
    ZRegion upward = RegionOf(std::vector<ZRect>(lines.rbegin(), lines.rend()));
    EXPECT_EQ(Describe(RectsOf(downward)), Describe(RectsOf(upward)));
    EXPECT_EQ(Describe(RectsOf(downward)),
              Describe({{0, 0, 99, 23}, {0, 24, 40, 35}, {0, 40, 99, 51}, {5, 52, 60, 70}}));
}

// Edges are rounded down, not towards zero: 9.99 becomes 9, -0.5 becomes -1 and -1.5 becomes -2.
// Cutting off the fraction would give 0 and -1 for the negative ones.
TEST(Region, FractionalEdgesCoverThePixelsTheyLieIn)
{
    ZRegion region(ZRect(0.5f, 0.25f, 9.5f, 9.99f));
    EXPECT_EQ(Describe(RectsOf(region)), Describe({{0, 0, 9, 9}}));
    ZRegion negative(ZRect(-0.5f, -1.5f, -0.25f, 0));
    EXPECT_EQ(Describe(RectsOf(negative)), Describe({{-1, -2, -1, 0}}));
}

TEST(Region, BrokenRectanglesCoverNothing)
{
    const float nan = std::nanf("");
    // NaN on either side, a right edge left of the left one, and the default rectangle.
    for (ZRect rect : {ZRect(nan, 0, 9, 9), ZRect(0, 0, nan, 9), ZRect(10, 0, 9, 9), ZRect()}) {
        ZRegion region(rect);
        EXPECT_EQ(region.CountRects(), 0);
        // Starts from one valid rectangle, so a broken operand that removed anything would show in
        // the count.
        region.Set(ZRect(0, 0, 1, 1));
        region.Exclude(rect);
        EXPECT_EQ(region.CountRects(), 1);
    }
}

// 1e30 doesn't fit into 32 bits, and converting it unchecked would be undefined in C++. The limits
// must still leave room for 1 << 29 = 536870912 in both directions. Exclude must clamp the same
// way, or a rim would remain.
TEST(Region, HugeCoordinatesAreClampedNotWrapped)
{
    ZRegion region(ZRect(-1e30f, -1e30f, 1e30f, 1e30f));
    ASSERT_EQ(region.CountRects(), 1);
    EXPECT_TRUE(region.Contains(0, 0));
    EXPECT_TRUE(region.Contains(1 << 29, -(1 << 29)));
    EXPECT_LT(region.Frame().left, region.Frame().right);
    region.Exclude(ZRect(-1e30f, -1e30f, 1e30f, 1e30f));
    EXPECT_EQ(region.CountRects(), 0);
}

TEST(Region, ContainsAndIntersects)
{
    ZRegion region(ZRect(0, 0, 9, 9));
    region.Exclude(ZRect(3, 3, 6, 6));
    EXPECT_TRUE(region.Contains(ZPoint(0, 0)));
    // Points are rounded down to their pixel: 9.9 lies in the last one, 9, while -0.1 falls in
    // pixel -1, outside.
    EXPECT_TRUE(region.Contains(ZPoint(9.9f, 9.9f)));
    EXPECT_FALSE(region.Contains(ZPoint(10, 10)));
    EXPECT_FALSE(region.Contains(ZPoint(-0.1f, 0)));
    EXPECT_FALSE(region.Contains(ZPoint(4, 4)));
    EXPECT_FALSE(region.Contains(ZPoint(std::nanf(""), 1)));
    EXPECT_TRUE(region.Contains(2, 5));

    EXPECT_TRUE(region.Intersects(ZRect(9, 9, 20, 20)));
    EXPECT_FALSE(region.Intersects(ZRect(10, 0, 20, 20)));
    EXPECT_FALSE(region.Intersects(ZRect(4, 4, 5, 5)));  // inside the hole
    // Reaches row 7, the first one below the hole, so it meets the region although it starts
    // inside the hole.
    EXPECT_TRUE(region.Intersects(ZRect(4, 4, 6, 7)));
    EXPECT_FALSE(region.Intersects(ZRect(5, 5, 4, 4)));
}

TEST(Region, FrameAndRectAt)
{
    ZRegion region;
    EXPECT_FALSE(region.Frame().IsValid());
    region.Include(ZRect(5, 10, 6, 11));
    region.Include(ZRect(-3, 20, 0, 22));
    // The frame takes the extremes of both rectangles: left -3 and bottom 22 from the second, top
    // 10 and right 6 from the first.
    EXPECT_EQ(region.Frame(), ZRect(-3, 10, 6, 22));
    EXPECT_EQ(region.RectAt(0), ZRect(5, 10, 6, 11));
    // An index out of range on either side gives an invalid rectangle.
    EXPECT_FALSE(region.RectAt(-1).IsValid());
    EXPECT_FALSE(region.RectAt(2).IsValid());
    region.MakeEmpty();
    EXPECT_EQ(region.CountRects(), 0);
    EXPECT_FALSE(region.Frame().IsValid());
}

// The rectangles share rows 5 to 9, so the region holds split bands, and all of them have to move
// together to equal the one built in place.
TEST(Region, OffsetByMovesEveryRectangle)
{
    ZRegion region = RegionOf({{0, 0, 9, 9}, {20, 5, 25, 30}});
    region.OffsetBy(-7, 100);
    EXPECT_EQ(region, RegionOf({{-7, 100, 2, 109}, {13, 105, 18, 130}}));
}

// What moves past the limit is dropped and doesn't wrap round to the other side. The left edge 0 +
// INT32_MAX would still fit into an int32, yet nothing may remain, so the region's own limit lies
// lower.
TEST(Region, OffsetPastTheCoordinateLimitLeavesASoundRegion)
{
    ZRegion region = RegionOf({{0, 0, 9, 9}, {20, 0, 29, 9}});
    region.OffsetBy(INT32_MAX, 0);
    EXPECT_EQ(region.CountRects(), 0);

    ZRegion wide = RegionOf({{-10, 0, 9, 9}});
    wide.OffsetBy(0, INT32_MIN);
    EXPECT_EQ(wide.CountRects(), 0);
}

// Random rectangles in a small grid, checked pixel by pixel against plain sets, and the
// canonical form checked by building the same set in another order.
class RegionModel : public testing::Test {
protected:
    // Small enough that random rectangles often overlap, touch or share edges, and that testing
    // every pixel stays cheap.
    static constexpr int32 kSide = 24;

    std::vector<ZRect> RandomRects(int count)
    {
        std::vector<ZRect> rects;
        std::uniform_int_distribution<int> coordinate(0, kSide - 1);
        for (int i = 0; i < count; i++) {
            // Two draws for each axis, put in order below, so each rectangle is valid; equal draws
            // give one a single pixel wide or high.
            int x0 = coordinate(mRandom), x1 = coordinate(mRandom);
            int y0 = coordinate(mRandom), y1 = coordinate(mRandom);
            rects.emplace_back(float(std::min(x0, x1)), float(std::min(y0, y1)), float(std::max(x0, x1)),
                               float(std::max(y0, y1)));
        }
        return rects;
    }

    // The model to compare with: it asks the plain rectangles one by one and uses no region code.
    static bool InAny(const std::vector<ZRect>& rects, int x, int y)
    {
        for (const ZRect& r : rects) {
            if (r.Contains(ZPoint(float(x), float(y))))
                return true;
        }
        return false;
    }

    // Tests every pair in list order: no overlap, and either a lower top or the same top with a
    // free column between. Columns 0 to 4 and 5 to 9 in one band fail, as 4 + 1 < 5 is false: they
    // should have been merged. Stacked bands that should have merged aren't noticed here;
    // comparing lists built in different orders covers those.
    static void ExpectCanonical(const ZRegion& region)
    {
        for (int32 i = 0; i < region.CountRects(); i++) {
            ZRect a = region.RectAt(i);
            for (int32 j = i + 1; j < region.CountRects(); j++) {
                ZRect b = region.RectAt(j);
                EXPECT_FALSE(a.Intersects(b)) << Describe({a, b});
                EXPECT_TRUE(a.top < b.top || (a.top == b.top && a.right + 1 < b.left)) << Describe({a, b});
            }
        }
    }

    // The fixed seed repeats the same rectangles in each run, so a failing round can be found
    // again.
    std::mt19937 mRandom{20240611};
};

TEST_F(RegionModel, OperationsAgreeWithPixelSets)
{
    for (int round = 0; round < 60; round++) {
        // The counts run from 1 to 6 and from 1 to 4; a pair of counts returns after twelve
        // rounds, with new rectangles.
        std::vector<ZRect> a = RandomRects(1 + round % 6);
        std::vector<ZRect> b = RandomRects(1 + round % 4);
        // The operations change the region in place, so each gets its own copy of the first set.
        ZRegion united = RegionOf(a), cut = RegionOf(a), common = RegionOf(a);
        united.Include(RegionOf(b));
        cut.Exclude(RegionOf(b));
        common.IntersectWith(RegionOf(b));
        // Goes one pixel beyond the grid on each side, where no region may contain anything.
        for (int y = -1; y <= kSide; y++) {
            for (int x = -1; x <= kSide; x++) {
                bool inA = InAny(a, x, y), inB = InAny(b, x, y);
                ASSERT_EQ(united.Contains(x, y), inA || inB) << round << " " << x << "," << y;
                ASSERT_EQ(cut.Contains(x, y), inA && !inB) << round << " " << x << "," << y;
                ASSERT_EQ(common.Contains(x, y), inA && inB) << round << " " << x << "," << y;
            }
        }
        ExpectCanonical(united);
        ExpectCanonical(cut);
        ExpectCanonical(common);
    }
}

TEST_F(RegionModel, EqualSetsGiveEqualRectangleLists)
{
    for (int round = 0; round < 40; round++) {
        std::vector<ZRect> rects = RandomRects(8);
        ZRegion forward = RegionOf(rects);
        std::vector<ZRect> reversed(rects.rbegin(), rects.rend());
        EXPECT_EQ(Describe(RectsOf(forward)), Describe(RectsOf(RegionOf(reversed))));

        // Building the same set pixel by pixel ends in the same list as well.
        ZRegion pixels;
        // Hundreds of single pixels must grow together into the same few rectangles, which puts
        // the merging of spans and bands to its hardest use.
        for (int y = 0; y < kSide; y++) {
            for (int x = 0; x < kSide; x++) {
                if (forward.Contains(x, y))
                    pixels.Include(ZRect(float(x), float(y), float(x), float(y)));
            }
        }
        EXPECT_EQ(Describe(RectsOf(forward)), Describe(RectsOf(pixels)));
    }
}

}  // namespace
