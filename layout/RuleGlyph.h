#pragma once
// A horizontal rule (HR) across the current line. It clears all floats before it; the
// builder realises its alignment with alignment glyphs around it.

#include "layout/CompositeGlyph.h"

class RuleGlyph : public CompositeGlyph {
public:
    explicit RuleGlyph(LayoutDocument* document);

    float GetMinUsedWidth(DrawPort* port) override;
    // What it asks of its line when nothing wraps: a rule of WIDTH in pixels asks that width;
    // any other takes the line it is given and asks nothing, whatever it was given last time.
    float GetMaxUsedWidth(DrawPort* port) override;
    void Draw(DrawPort* port) override;
    // Takes the width of its page's current line, or the part of it that WIDTH asks for.
    void Layout(DrawPort* port) override;
    // ALIGN, NOSHADE, SIZE and WIDTH (in pixels, or relative for a percentage).
    void SetAttribute(int32 code, int32 value, bool relative) override;

    int32 GetHAlign() const { return mHAlign; }

private:
    int16 mPercentWidth = 0;
    float mPixelWidth = 0;
    bool mNoShade = false;
    int32 mHAlign;
};
