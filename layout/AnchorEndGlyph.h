#pragma once
// Where a link closes: once its line is finished, the page stops gathering glyphs for the
// link.

#include "layout/Glyph.h"

class AnchorEndGlyph : public Glyph {
public:
    AnchorEndGlyph() { SetHasBounds(); }

    void LayoutComplete(DrawPort* port) override;
    bool IsAnchorEnd() const override;
};
