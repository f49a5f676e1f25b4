#pragma once
// The glyph an OBJECT or EMBED element would show itself in. The factory makes none, so such
// elements add nothing of their own and their content is built as ordinary markup; a kind of
// object that can be shown joins here.

#include "layout/SpatialGlyph.h"
#include "zel/support/ZString.h"

class Tag;

class ObjectGlyph : public SpatialGlyph {
public:
    using SpatialGlyph::SpatialGlyph;

    // The name under which the object is shown.
    virtual void GetName(ZString& name) = 0;

    // A glyph for the element's attributes, owned by the caller; null when there is none.
    static ObjectGlyph* CreateObjectGlyph(Tag* attributes, LayoutDocument* document);
};
