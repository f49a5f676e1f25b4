/*
 * Clears the page's current anchor when its own layout completes, provided the parent is a page.
 */
#include "layout/AnchorEndGlyph.h"

#include "layout/CompositeGlyph.h"

void AnchorEndGlyph::LayoutComplete(DrawPort* port)
{
    Glyph::LayoutComplete(port);
    Glyph* parent = GetParent();
    if (parent && parent->IsPage())
        static_cast<CompositeGlyph*>(parent)->SetCurrentAnchor(nullptr);
}

bool AnchorEndGlyph::IsAnchorEnd() const
{
    return true;
}
