#pragma once
// What the document view's scrolling keys do to its scroll bars, apart from any window: the
// arrows move by a small step, Page Up/Down, Backspace and the space bar by a page, Home and
// End to either end. A key without the bar it needs is not a scrolling key.

#include "zel/interface/InterfaceDefs.h"
#include "zel/support/SupportDefs.h"

struct ScrollKeyMove {
    enum Kind { None, SmallStep, LargeStep, ToStart, ToEnd };
    Kind kind = None;
    orientation bar = Z_VERTICAL;
    int32 sign = 0;  // -1 up or left, +1 down or right

    // The bar's value after the move, within [min, max].
    float Apply(float value, float min, float max, float smallStep, float largeStep) const;
};

ScrollKeyMove ScrollKeyFor(uint8 key, bool hasHorizontal, bool hasVertical);
