#pragma once
// A forced line break that must be a glyph of its own: the builder adds one when a new break
// is asked for while another is still pending, so that the pending one is not lost.

#include "layout/Glyph.h"

class LineBreakGlyph : public Glyph {
public:
    LineBreakGlyph() { SetBreakType(kBreakLine); }
};
