/*
 * Holds the drawing and font measurements the controls share, so that their frames and text line
 * up. The functions keep no state of their own, but they do change the view's high colour, so
 * callers set theirs again before drawing more.
 */
#include "zel/interface/ControlLook.h"

#include <cmath>

#include "zel/interface/View.h"

namespace ControlLook {

ZRect DrawFrame(ZView* view, ZRect frame, bool raised, const rgb_color* fill)
{
    view->SetHighColor(ui_color(Z_CONTROL_BORDER_COLOR));
    view->StrokeRect(frame);
    ZRect inner = frame.InsetByCopy(1, 1);
    rgb_color light = ui_color(Z_SHINE_COLOR);
    rgb_color dark = make_color(152, 152, 152);
    view->BeginLineArray(4);
    view->AddLine(inner.LeftBottom(), inner.LeftTop(), raised ? light : dark);
    view->AddLine(inner.LeftTop(), inner.RightTop(), raised ? light : dark);
    view->AddLine(inner.RightTop(), inner.RightBottom(), raised ? dark : light);
    view->AddLine(inner.RightBottom(), inner.LeftBottom(), raised ? dark : light);
    view->EndLineArray();
    // Past the border and the bevel, a frame (0, 0, 99, 19) leaves (2, 2, 97, 17). A frame of 3 by
    // 3 pixels leaves nothing valid, and the fill is skipped.
    inner.InsetBy(1, 1);
    if (fill != nullptr && inner.IsValid()) {
        view->SetHighColor(*fill);
        view->FillRect(inner);
    }
    return inner;
}

void DrawFocusMark(ZView* view, ZRect rect)
{
    view->SetHighColor(ui_color(Z_KEYBOARD_NAVIGATION_COLOR));
    view->StrokeRect(rect);
}

float CenteredBaseline(const ZView* view, ZRect rect)
{
    font_height height;
    view->GetFontHeight(&height);
    float textHeight = std::ceil(height.ascent + height.descent);
    // Leading is left out here, unlike in LineHeight. Ascent 10 and descent 3 in a rectangle from
    // 0 to 19 give 3.5 + 10, so the baseline is 13.
    return std::floor(rect.top + (rect.Height() + 1 - textHeight) / 2 + height.ascent);
}

float LineHeight(const ZView* view)
{
    font_height height;
    view->GetFontHeight(&height);
    return std::ceil(height.ascent + height.descent + height.leading);
}

void DrawLabel(ZView* view, const char* text, ZPoint where, bool enabled)
{
    view->SetHighColor(enabled ? ui_color(Z_PANEL_TEXT_COLOR) : make_color(144, 144, 144));
    view->SetDrawingMode(Z_OP_OVER);
    view->DrawString(text, where);
    // The mode goes back to copy, not to whatever the caller had set.
    view->SetDrawingMode(Z_OP_COPY);
}

}  // namespace ControlLook
