// The sunken frame around a text field: two rings just outside the field, dark at the top
// and left, light at the bottom and right, the field itself untouched.

#include <gtest/gtest.h>

#include "platform/TextBevel.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/View.h"

namespace {

struct BevelPixel {
    int32 x, y;
    uint8 grey;  // 0: the background, untouched
};

TEST(TextBevel, DrawsTwoShadedRingsAroundTheField)
{
    ZBitmap bitmap(ZRect(0, 0, 9, 7), Z_RGB32, Z_BITMAP_ACCEPTS_VIEWS);
    ASSERT_EQ(bitmap.InitCheck(), Z_OK);
    auto* view = new ZView(bitmap.Bounds(), "field", Z_FOLLOW_ALL, 0);
    bitmap.AddChild(view);
    const rgb_color background = make_color(10, 20, 30);
    view->SetHighColor(background);
    view->FillRect(view->Bounds());
    view->SetHighColor(255, 0, 0);

    TextBevel(*view, ZRect(3, 3, 6, 4));

    const BevelPixel kPixels[] = {
        {2, 2, 96},  {2, 4, 96},  {5, 2, 96},  {7, 2, 216}, {7, 4, 216}, {2, 5, 216}, {5, 5, 216},
        {1, 1, 192}, {1, 4, 192}, {6, 1, 192}, {8, 1, 255}, {8, 5, 255}, {1, 6, 255}, {6, 6, 255},
        {3, 3, 0},   {6, 4, 0},   {0, 0, 0},   {9, 7, 0},
    };
    for (const BevelPixel& p : kPixels) {
        rgb_color color;
        ASSERT_TRUE(DisplayTest::PixelAt(bitmap, p.x, p.y, &color));
        rgb_color expected = p.grey == 0 ? background : make_color(p.grey, p.grey, p.grey);
        EXPECT_EQ(color, expected) << "pixel " << p.x << "," << p.y;
    }
    EXPECT_EQ(view->HighColor(), make_color(0, 0, 0));
}

}  // namespace
