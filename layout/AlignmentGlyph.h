#pragma once
// Marks where the horizontal alignment of the following lines changes. Its page lays it out
// when it places it, so the new alignment governs the lines the page finishes from then on.

#include "layout/LineBreakGlyph.h"

class AlignmentGlyph : public LineBreakGlyph {
public:
    AlignmentGlyph();

    void SetAlign(int16 align) override;
    void Layout(DrawPort* port) override;

private:
    int16 mAlign;
};
