#pragma once
// The kit's plain look, shared by its controls: raised and sunken frames, the focus mark and
// text placed on a baseline.

#include "zel/interface/GraphicsDefs.h"
#include "zel/interface/Rect.h"

class ZView;

namespace ControlLook {

// A one-pixel border in the control border colour with a one-pixel bevel inside it (light
// at the left and top when raised, at the right and bottom when sunken); fills the inside
// with `fill` unless it is null. Answers the rectangle inside the bevel.
ZRect DrawFrame(ZView* view, ZRect frame, bool raised, const rgb_color* fill);
// The keyboard-navigation mark: a rectangle in the navigation colour.
void DrawFocusMark(ZView* view, ZRect rect);
// The baseline on which one line of the view's font sits centred in `rect`.
float CenteredBaseline(const ZView* view, ZRect rect);
// The height of one line of the view's font, rounded up.
float LineHeight(const ZView* view);
// Draws the text in the panel text colour, or greyed when disabled.
void DrawLabel(ZView* view, const char* text, ZPoint where, bool enabled);

}  // namespace ControlLook
