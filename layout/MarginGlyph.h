#pragma once
// Changes its page's left and right indents in steps of 40 pixels (lists, BLOCKQUOTE and the
// like). It carries a block break, so it starts a new line; it neither moves with its
// container nor draws.

#include "layout/SpatialGlyph.h"

class MarginGlyph : public SpatialGlyph {
public:
    static constexpr float kStep = 40;

    explicit MarginGlyph(LayoutDocument* document);

    void Draw(DrawPort* port) override;
    void Layout(DrawPort* port) override;
    bool IsMargin() const override;

    // Levels are in steps; a level of 0 removes that indent.
    void SetLeftMargin(float level) { mLeftLevel = level; }
    void SetRightMargin(float level) { mRightLevel = level; }
    // The indents in pixels.
    float GetLeftMargin() const { return kStep * mLeftLevel; }
    float GetRightMargin() const { return kStep * mRightLevel; }

protected:
    // Whether the break kind has been decided for this layout pass (see DDMarginGlyph).
    bool mDecided = false;

private:
    float mLeftLevel = 0;
    float mRightLevel = 0;
};
