/*
 * Sets up the root view through which other views draw straight into a bitmap, and owns that view.
 */
#include "zel/interface/BitmapViewHost.h"

#include "zel/interface/Bitmap.h"
#include "zel/interface/View.h"

BitmapViewHost::BitmapViewHost(ZBitmap& bitmap) : mBitmap(bitmap)
{
    // The bitmap's coordinates: its views' frames are given in them.
    ZRect bounds = bitmap.Bounds();
    mTop = new ZView(bounds, "zel:top", Z_FOLLOW_ALL, 0);
    mTop->mIsTop = true;
    mTop->mHost = this;
    // The frame starts at zero and mOrigin carries the offset: bounds (10, 20, 109, 69) give frame
    // (0, 0, 99, 49) and origin (10, 20).
    mTop->mFrame = ZRect(0, 0, bounds.Width(), bounds.Height());
    mTop->mOrigin = bounds.LeftTop();
}

BitmapViewHost::~BitmapViewHost()
{
    delete mTop;
}

cairo_surface_t* BitmapViewHost::DrawingSurface() const
{
    return mBitmap.CairoSurface();
}
