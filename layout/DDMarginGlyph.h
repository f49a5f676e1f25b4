#pragma once
// The margin of a definition's description: it decides its break kind from what precedes it,
// so that a short term stays on the same line as its description.

#include "layout/MarginGlyph.h"

class DDMarginGlyph : public MarginGlyph {
public:
    using MarginGlyph::MarginGlyph;

    BreakType GetBreakType() override;
};
