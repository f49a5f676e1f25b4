#pragma once
// The two-pixel sunken frame drawn around a text field.

#include "zel/interface/Rect.h"

class ZView;

// Draws the frame just outside `rect` (the field's own rectangle) with solid lines: a dark
// inner ring and a lighter outer ring, shaded as if lit from the bottom right. Leaves the
// view's high colour black.
void TextBevel(ZView& view, ZRect rect);
