/*
 * Strokes two one-pixel rings around a rectangle, each a single clockwise pen path from the bottom
 * left corner that changes colour at the top right.
 */
#include "platform/TextBevel.h"

#include "zel/interface/View.h"

void TextBevel(ZView& view, ZRect rect)
{
    // A negative inset grows the rectangle: a left edge of 10 becomes 9.
    rect.InsetBy(-1, -1);
    view.SetHighColor(96, 96, 96);
    view.MovePenTo(rect.LeftBottom());
    view.StrokeLine(rect.LeftTop());
    view.StrokeLine(rect.RightTop());
    view.SetHighColor(216, 216, 216);
    view.StrokeLine(rect.RightBottom());
    view.StrokeLine(rect.LeftBottom());

    rect.InsetBy(-1, -1);
    view.SetHighColor(192, 192, 192);
    view.MovePenTo(rect.LeftBottom());
    view.StrokeLine(rect.LeftTop());
    view.StrokeLine(rect.RightTop());
    view.SetHighColor(255, 255, 255);
    view.StrokeLine(rect.RightBottom());
    view.StrokeLine(rect.LeftBottom());

    view.SetHighColor(0, 0, 0);
}
