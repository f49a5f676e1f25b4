// Client-side image maps: which area a point falls in, for each shape, as tables of hits.

#include <gtest/gtest.h>

#include <string>

#include "html/HTMLTags.h"
#include "layout/ImageMap.h"

namespace {

// A point to ask about and the answer expected for it.
struct Hit {
    float x, y;
    const char* href;  // null: no area answers
};

// One area, given by its shape and coordinate text, with the points to try against it.
struct MapCase {
    const char* name;
    int32 shape;
    const char* coords;
    std::vector<Hit> hits;
};

// Each case gets a map of its own with a single area. Rectangles leave out their right and bottom
// edges, so (9.5, 9.5) hits and (10, 5) does not. A circle leaves out its rim: (60, 50) lies
// exactly 10 from the centre and misses, while (55, 55) is about 7.1 away and hits. In the
// triangle, (5.5, 5) is just past the slanted side x + y = 10.
TEST(ImageMapTest, AreasAnswerForThePointsInsideThem)
{
    const MapCase cases[] = {
        {"rect", kValueRect, "0,0,10,10", {{0, 0, "a"}, {9.5f, 9.5f, "a"}, {10, 5, nullptr}, {5, 10, nullptr}, {-0.1f, 5, nullptr}}},
        {"rect with blanks", kValueRect, " 2 , 2,4 ,4 ", {{2, 2, "a"}, {3.9f, 3.9f, "a"}, {4, 4, nullptr}}},
        {"rect with too few numbers", kValueRect, "0,0", {{0, 0, nullptr}}},
        {"circle", kValueCircle, "50,50,10", {{55, 55, "a"}, {50, 50, "a"}, {60, 50, nullptr}, {58, 58, nullptr}}},
        {"poly", kValuePoly, "0,0,10,0,0,10", {{2, 2, "a"}, {0.5f, 9, "a"}, {8, 8, nullptr}, {5.5f, 5, nullptr}}},
        {"polygon", kValuePolygon, "0,0, 10,0, 10,10, 0,10", {{5, 5, "a"}, {10, 5, nullptr}}},
        // Reading stops at the first decimal: only (0, 0) and (10, 0) are read.
        {"poly with a decimal", kValuePoly, "0,0,10,0,0.5,10", {{2, 2, nullptr}}},
        {"poly with an odd count", kValuePoly, "0,0,10,0,0,10,5", {{2, 2, "a"}}},
        {"poly without points", kValuePoly, "", {{0, 0, nullptr}}},
        {"unknown shape", kValueLeft, "0,0,10,10", {{5, 5, nullptr}}},
    };
    for (const MapCase& c : cases) {
        ImageMap map("m");
        map.AddArea(c.shape, c.coords, "a", "t");
        for (const Hit& hit : c.hits) {
            const char* href = map.GetHREF(hit.x, hit.y);
            // A missing answer is compared as "(none)", which gives a readable failure message.
            if (hit.href)
                EXPECT_STREQ(hit.href, href ? href : "(none)") << c.name << " at " << hit.x << "," << hit.y;
            else
                EXPECT_EQ(nullptr, href) << c.name << " at " << hit.x << "," << hit.y;
        }
    }
}

// The first area in document order answers, even one without HREF, which hides the rest.
TEST(ImageMapTest, TheFirstAreaThatContainsThePointAnswers)
{
    // The point (5, 5) lies in the first two areas and (15, 15) only in the second. At (25, 25)
    // the third area answers with an empty string, which differs from the null returned when no
    // area contains the point.
    ImageMap map("m");
    map.AddArea(kValueRect, "0,0,10,10", "first", "");
    map.AddArea(kValueRect, "0,0,20,20", "second", "frame");
    map.AddArea(kValueRect, "20,20,30,30", "", "");
    map.AddArea(kValueRect, "20,20,40,40", "hidden", "");
    EXPECT_STREQ("first", map.GetHREF(5, 5));
    EXPECT_STREQ("", map.GetTarget(5, 5));
    EXPECT_STREQ("second", map.GetHREF(15, 15));
    EXPECT_STREQ("frame", map.GetTarget(15, 15));
    EXPECT_STREQ("", map.GetHREF(25, 25));
    EXPECT_STREQ("hidden", map.GetHREF(35, 35));
}

// Long and unterminated-looking coordinate texts are read within the string.
TEST(ImageMapTest, PolygonCoordinatesAreReadWithinTheString)
{
    std::string coords;
    for (int i = 0; i < 1000; i++)
        coords += std::to_string(i % 2 ? i : 1000 - i) + ",";
    // The 1000 numbers make 500 points, and the comma at the very end adds none.
    AreaPoly longPoly(coords.c_str(), "a", "");
    EXPECT_EQ(500, longPoly.CountPoints());
    AreaPoly trailing("1,2,3,", "a", "");
    // Points need whole pairs, so the 3 without a partner is dropped.
    EXPECT_EQ(1, trailing.CountPoints());
    AreaPoly huge("99999999999999999999,1,2,3", "a", "");
    // A number too large to represent ends the reading, so the values after it do not form points
    // either.
    EXPECT_EQ(0, huge.CountPoints());
}

}  // namespace
