/*
 * Hands its indents to the page that contains it when the page's flow reaches it, and draws
 * nothing; a parent that is no page is left alone.
 */
#include "layout/MarginGlyph.h"

#include "layout/PageGlyph.h"

MarginGlyph::MarginGlyph(LayoutDocument* document) : SpatialGlyph(document)
{
    SetBreakType(kBreakBlock);
}

void MarginGlyph::Draw(DrawPort*) {}

void MarginGlyph::Layout(DrawPort*)
{
    Glyph* parent = GetParent();
    if (parent && parent->IsPage()) {
        auto* page = static_cast<PageGlyph*>(parent);
        page->SetLeftMarginDefault(GetLeftMargin());
        page->SetRightMarginDefault(GetRightMargin());
    }
    // Cleared so that the next pass decides again.
    mDecided = false;
}

bool MarginGlyph::IsMargin() const
{
    return true;
}
