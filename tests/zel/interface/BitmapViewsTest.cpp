// Bitmaps that accept views: the views draw straight into the bitmap's pixels.

#include <gtest/gtest.h>

#include "tests/zel/interface/WindowTestSupport.h"

namespace {

TEST(BitmapViews, DrawIntoTheBitmapInItsCoordinates)
{
    // The flag has to be given when the bitmap is made; without it AddChild refuses views, as a
    // later test shows.
    ZBitmap bitmap(ZRect(0, 0, 7, 3), Z_RGB32, Z_BITMAP_ACCEPTS_VIEWS);
    ASSERT_EQ(bitmap.InitCheck(), Z_OK);
    auto* view = new ZView(bitmap.Bounds(), "off", Z_FOLLOW_ALL, Z_WILL_DRAW);
    // The bitmap is locked while its view is changed and drawn into, as a window would be.
    ASSERT_TRUE(bitmap.Lock());
    bitmap.AddChild(view);
    EXPECT_EQ(bitmap.CountChildren(), 1);
    EXPECT_EQ(bitmap.FindView("off"), view);
    // A view in a bitmap is attached without a window, so code run by such a view must cope with a
    // null Window().
    EXPECT_EQ(view->Window(), nullptr);
    view->SetHighColor(255, 255, 255);
    view->FillRect(view->Bounds());
    // Scrolled, document coordinates (100, 50) land on the bitmap's origin.
    view->ScrollTo(100, 50);
    // Less the scroll offset, columns 100 to 102 and rows 50 to 51 become 0 to 2 and 0 to 1: three
    // red pixels in two rows. The white fill made before scrolling stays around them.
    view->SetHighColor(255, 0, 0);
    view->FillRect(ZRect(100, 50, 102, 51));
    view->Invalidate();
    // What was drawn must still be there after Invalidate and Sync; the pixels are read only after
    // both.
    view->Sync();
    bitmap.Unlock();
    EXPECT_EQ(Joined(PixelRows(bitmap, 8, 4)), Joined({"rrr.....", "rrr.....", "........", "........"}));
}

TEST(BitmapViews, AreDrawnIntoWindowsLikeAnyBitmap)
{
    ZBitmap bitmap(ZRect(0, 0, 1, 1), Z_RGB32, Z_BITMAP_ACCEPTS_VIEWS);
    auto* view = new ZView(bitmap.Bounds(), "off", Z_FOLLOW_ALL, 0);
    bitmap.AddChild(view);
    view->SetHighColor(0, 0, 255);
    view->FillRect(view->Bounds());
    auto rows = Render(4, 2, [&](ZView* v) { v->DrawBitmap(&bitmap, ZPoint(1, 0)); });
    EXPECT_EQ(Joined(rows), Joined({".bb.", ".bb."}));
}

TEST(BitmapViews, RemovedViewsAreTheCallersAndOnly32BitsTakeViews)
{
    ZBitmap bitmap(ZRect(0, 0, 9, 9), Z_RGB32, Z_BITMAP_ACCEPTS_VIEWS);
    auto* view = new ZView(bitmap.Bounds(), "off", Z_FOLLOW_ALL, 0);
    bitmap.AddChild(view);
    // Removing a view hands it back to the caller, who deletes it below. A second removal finds no
    // such child and returns false.
    EXPECT_TRUE(bitmap.RemoveChild(view));
    EXPECT_FALSE(bitmap.RemoveChild(view));
    EXPECT_EQ(bitmap.CountChildren(), 0);
    delete view;

    ZBitmap plain(ZRect(0, 0, 9, 9), Z_RGB32);
    auto* refused = new ZView(plain.Bounds(), "refused", Z_FOLLOW_ALL, 0);
    // A refused view is not taken over, so the caller still has to delete it.
    plain.AddChild(refused);
    EXPECT_EQ(plain.CountChildren(), 0);
    delete refused;

    EXPECT_EQ(ZBitmap(ZRect(0, 0, 9, 9), Z_CMAP8, Z_BITMAP_ACCEPTS_VIEWS).InitCheck(), Z_BAD_VALUE);
}

}  // namespace

// The first fill happens in a 10 x 10 bitmap. Pixel (25, 25), checked at the end, lies outside
// that area, so it turns red only if the clipping worked out there is dropped when the view moves.
TEST(BitmapViews, AViewMovedToALargerBitmapDrawsAllOfIt)
{
    auto small = std::make_unique<ZBitmap>(ZRect(0, 0, 9, 9), Z_RGB32, Z_BITMAP_ACCEPTS_VIEWS);
    auto* view = new ZView(small->Bounds(), "moved", Z_FOLLOW_ALL, Z_WILL_DRAW);
    small->AddChild(view);
    small->Lock();
    view->FillRect(view->Bounds());  // works out its regions in the small bitmap
    small->RemoveChild(view);
    small->Unlock();

    ZBitmap large(ZRect(0, 0, 29, 29), Z_RGB32, Z_BITMAP_ACCEPTS_VIEWS);
    // The view belongs to no bitmap at this point, so its new size has to be taken into account
    // when it is added to the large one.
    view->ResizeTo(29, 29);
    large.AddChild(view);
    large.Lock();
    view->SetHighColor(255, 0, 0);
    view->FillRect(view->Bounds());
    large.Unlock();
    rgb_color color;
    // The assertion stops the test if the pixel can't be read, since color would then hold no
    // meaningful value.
    ASSERT_TRUE(DisplayTest::PixelAt(large, 25, 25, &color));
    EXPECT_EQ(color.red, 255);
    EXPECT_EQ(color.green, 0);
}
