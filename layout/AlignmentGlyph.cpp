/*
 * Hands its stored alignment to its parent glyph when laid out; its break type is block.
 */
#include "layout/AlignmentGlyph.h"

#include "html/HTMLTags.h"

AlignmentGlyph::AlignmentGlyph() : mAlign(kValueBaseline)
{
    SetBreakType(kBreakBlock);
}

void AlignmentGlyph::SetAlign(int16 align)
{
    mAlign = align;
}

void AlignmentGlyph::Layout(DrawPort*)
{
    if (Glyph* parent = GetParent())
        parent->SetAlign(mAlign);
}
