#pragma once
// What shows behind the glyphs inside a container. A table cell answers its background
// colour (-1 when it gives none) and no image; the document's root glyph answers the page
// colour and whether a background image is shown. Text and images ask the nearest such
// ancestor when they are attached to the tree, so that they draw without painting over it.
// Containers that have a backdrop derive from this besides their glyph class, and still
// answer IsCell or IsDocument, by which glyphs tell them apart.

#include "zel/support/SupportDefs.h"

class Backdrop {
public:
    virtual int32 GetBGColor() = 0;
    virtual bool HasBGImage() = 0;

protected:
    ~Backdrop() = default;
};
