/*
 * Finds a glyph's anchor side by a cross cast; null gives null.
 */
#include "layout/PageAnchor.h"

#include "layout/Glyph.h"

PageAnchor* PageAnchor::Of(Glyph* glyph)
{
    return dynamic_cast<PageAnchor*>(glyph);
}
