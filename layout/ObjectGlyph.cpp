/*
 * Makes no object glyph: each call returns null, whatever the attributes.
 */
#include "layout/ObjectGlyph.h"

ObjectGlyph* ObjectGlyph::CreateObjectGlyph(Tag*, LayoutDocument*)
{
    return nullptr;
}
