/*
 * Draws the top and left edge lines itself and leaves the handle to ZDragger, but only while
 * mHidden is not above 0.
 */
#include "app/TDragger.h"

TDragger::TDragger(ZRect frame, ZView* target, uint32 resizingMode)
    : ZDragger(frame, target, resizingMode, Z_WILL_DRAW)
{
}

void TDragger::AttachedToWindow()
{
    ZDragger::AttachedToWindow();
    SetViewColor(216, 216, 216);
    SetLowColor(216, 216, 216);
}

// The base class is not called, so the view stays and keeps its edge lines; after two Hide calls
// the handle needs two Show calls.
void TDragger::Show()
{
    mHidden--;
    Invalidate();
}

void TDragger::Hide()
{
    mHidden++;
    Invalidate();
}

void TDragger::Draw(ZRect updateRect)
{
    ZRect b = Bounds();
    SetHighColor(152, 152, 152);
    StrokeLine(b.LeftTop(), b.RightTop());
    SetHighColor(255, 255, 255);
    StrokeLine(ZPoint(b.left, b.bottom - 1), ZPoint(b.left, b.top + 1));
    StrokeLine(ZPoint(b.left, b.top + 1), ZPoint(b.right, b.top + 1));
    if (mHidden <= 0)
        ZDragger::Draw(updateRect);
}
