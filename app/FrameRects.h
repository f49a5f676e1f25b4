#pragma once
// Where each frame of one frameset level goes: the level's rectangle cut into columns or
// rows by the items' sizes (pixels, percentages of the whole, '*' sharing what is left). The
// frames tile the rectangle edge to edge in whole pixels; the last one always reaches the
// rectangle's far edge and takes up what rounding left over.

#include <vector>

#include "zel/interface/Rect.h"

class FrameList;

// One rectangle per item of the list, in order; empty for a missing or empty list.
std::vector<ZRect> FrameRects(const FrameList* list, const ZRect& rect);
