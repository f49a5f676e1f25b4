/*
 * A run-time cross-cast finds the image interface; a null glyph gives null.
 */
#include "layout/PageImage.h"

#include "layout/Glyph.h"

PageImage* PageImage::Of(Glyph* glyph)
{
    return dynamic_cast<PageImage*>(glyph);
}
