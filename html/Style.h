#pragma once
// The text style in force where a glyph was built: a plain record, copied by value, from
// which the drawing port chooses font, size, decoration and colour. All zero is the
// default style. Header only, so that glyphs and ports can hold styles without linking
// the document library.

#include <cstring>

#include "zel/support/SupportDefs.h"

struct Style {
    static constexpr int32 kFaceSize = 64;

    // The flags fill the first two bytes, from the low bit of the first: size in bits 0-3,
    // then 0x10 fixed, 0x20 bold, 0x40 italic, 0x80 underline; in the second byte 0x01
    // strike up to 0x80 colored.
    uint16 size : 4 = 0;  // HTML font size 1 to 7; 0 is the default, read as 3
    uint16 fixed : 1 = 0;
    uint16 bold : 1 = 0;
    uint16 italic : 1 = 0;
    uint16 underline : 1 = 0;
    uint16 strike : 1 = 0;  // no tag sets it and nothing draws it
    uint16 subscript : 1 = 0;
    uint16 superscript : 1 = 0;
    uint16 blink : 1 = 0;
    uint16 preformatted : 1 = 0;  // inside PRE, XMP, LISTING or plain text
    uint16 link : 1 = 0;          // drawn in the link colour
    uint16 visited : 1 = 0;       // drawn in the visited-link colour
    uint16 colored : 1 = 0;       // `color` is to be used
    uint32 color : 24 = 0;        // explicit text colour 0xRRGGBB
    // FONT FACE family, NUL-terminated; empty for the encoding's default face.
    char face[kFaceSize] = {};

    static constexpr int32 kDefaultSize = 3;

    constexpr int32 EffectiveSize() const { return size ? size : kDefaultSize; }

    // Copies at most kFaceSize - 1 bytes of name (null clears the face); the rest of the
    // array is zeroed so that equal faces are equal bytes.
    void SetFace(const char* name)
    {
        memset(face, 0, sizeof(face));
        if (name)
            strncpy(face, name, sizeof(face) - 1);
    }

    // What a tag's style adds to the current one: a size when it has one, and the font and
    // decoration bits it sets; it never clears a bit. Strike, link, visited, the colour and
    // the face are not taken over, so an explicit colour survives a heading inside it.
    void Merge(const Style& tagStyle)
    {
        if (tagStyle.size)
            size = tagStyle.size;
        fixed |= tagStyle.fixed;
        bold |= tagStyle.bold;
        italic |= tagStyle.italic;
        underline |= tagStyle.underline;
        subscript |= tagStyle.subscript;
        superscript |= tagStyle.superscript;
        blink |= tagStyle.blink;
        preformatted |= tagStyle.preformatted;
    }

    bool operator==(const Style& other) const
    {
        // The flags are the first two bytes (see above).
        return memcmp(this, &other, 2) == 0 && color == other.color &&
               strncmp(face, other.face, sizeof(face)) == 0;
    }
};

static_assert(sizeof(Style) == 72, "glyphs and ports rely on the record's size");

inline constexpr Style gDefaultStyle{};
