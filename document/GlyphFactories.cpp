/*
 * Installs the functions through which document code creates link, link-end and image glyphs, so
 * that it can do so without naming the concrete classes.
 */
#include "document/GlyphFactories.h"

#include "document/Document.h"
#include "document/DocumentServices.h"
#include "layout/AnchorEndGlyph.h"
#include "layout/AnchorGlyph.h"
#include "layout/ImageGlyph.h"

void SetGlyphFactories(DocumentServices& services)
{
    services.newAnchor = [](Document* document) -> Glyph* { return new AnchorGlyph(document); };
    services.newAnchorEnd = [](Document*) -> Glyph* { return new AnchorEndGlyph; };
    // The plain bool is translated here into the cache flag ImageGlyph expects.
    services.newImage = [](ConnectionManager* manager, bool forceCache, ZMessenger* worker, Document* document) -> Glyph* {
        return new ImageGlyph(manager, forceCache ? ImageCacheFlag::Force : ImageCacheFlag::Normal, worker, document);
    };
}
