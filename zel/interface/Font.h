#pragma once
// Fonts: a family and style name, a size in points (one point is one pixel on screen) and a
// spacing mode, measured with FreeType through the kit's own fontconfig configuration
// (resources/fonts/fonts.conf) over Debian's DejaVu faces.
//
// Any family name may be set: installed families (count_font_families) are used as they
// are, the faces that pages commonly name (Times, Arial, Courier, ...) map to the nearest
// DejaVu face, and anything else falls back to DejaVu Sans. Every installed family offers
// "Regular", "Bold", "Italic" and "Bold Italic"; italics that have no file of their own are
// drawn slanted.
//
// Widths come from the faces' advances without kerning. A ZFont is a small value: copying
// it is cheap, and measuring is safe from any thread.

#include <vector>

#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

typedef struct _cairo_font_face cairo_font_face_t;
class FontFace;

constexpr int32 Z_FONT_FAMILY_LENGTH = 63;
constexpr int32 Z_FONT_STYLE_LENGTH = 63;
typedef char font_family[Z_FONT_FAMILY_LENGTH + 1];
typedef char font_style[Z_FONT_STYLE_LENGTH + 1];

// Spacing modes: how character advances add up to a string's width.
enum : uint8 {
    Z_CHAR_SPACING = 0,    // each character's exact advance, fractions kept
    Z_STRING_SPACING = 1,  // the same here: the exact advances, for printing
    Z_BITMAP_SPACING = 2,  // each advance rounded to whole pixels, as text sits on screen
    Z_FIXED_SPACING = 3,   // every character as wide as the digit zero, rounded to pixels
};

// Flag of font families and styles: monospaced.
constexpr uint32 Z_IS_FIXED = 0x1;

struct font_height {
    float ascent;
    float descent;
    float leading;
};

class ZFont {
public:
    static constexpr float kMinSize = 1;
    static constexpr float kMaxSize = 10000;

    // A copy of the plain system font.
    ZFont();

    // Sets the family and style name (null or empty style: regular). Z_BAD_VALUE for a null
    // or empty family, Z_NO_INIT when no font files could be loaded; the font is then
    // unchanged. Names longer than 63 bytes are cut.
    status_t SetFamilyAndStyle(const char* family, const char* style);
    // The family as set and the style as the kit names it ("Regular", "Bold", ...).
    void GetFamilyAndStyle(font_family* family, font_style* style) const;

    // Clamped to kMinSize..kMaxSize; a size that is not a number is ignored.
    void SetSize(float size);
    float Size() const { return mSize; }
    // One of the spacing modes; other values are ignored. New fonts use bitmap spacing.
    void SetSpacing(uint8 spacing);
    uint8 Spacing() const { return mSpacing; }

    void GetHeight(font_height* height) const;
    // Width of UTF-8 text in pixels; each malformed byte counts as one replacement character.
    float StringWidth(const char* text) const;
    float StringWidth(const char* text, int32 length) const;
    // The advance of each character of the text in pixels, in the current spacing mode;
    // they add up to StringWidth (to float precision).
    std::vector<float> GetEscapements(const char* text, int32 length) const;

    // The face to draw with in Cairo (owned by the font kit, valid for the whole run; set
    // the size with cairo_set_font_size). Null when no font files could be loaded.
    cairo_font_face_t* CairoFontFace() const;

    bool operator==(const ZFont& other) const;
    bool operator!=(const ZFont& other) const { return !(*this == other); }

private:
    friend const ZFont& zel_plain_font();
    friend const ZFont& zel_bold_font();
    friend const ZFont& zel_fixed_font();
    ZFont(const char* family, const char* style, float size);

    float Scale() const;
    float PixelAdvance(char32_t character) const;

    font_family mFamily = {};
    font_style mStyle = {};
    float mSize = 12;
    uint8 mSpacing = Z_BITMAP_SPACING;
    const FontFace* mFace = nullptr;
};

// The system fonts, made on first use: plain text of controls and panels ("DejaVu Sans"
// Regular, 12 points), emphasised text ("DejaVu Sans" Bold, 12 points) and fixed-width text
// ("DejaVu Sans Mono" Regular, 12 points).
const ZFont& zel_plain_font();
const ZFont& zel_bold_font();
const ZFont& zel_fixed_font();

// Installed font families, sorted by name ignoring case, with their styles in the order
// "Regular", "Bold", "Italic", "Bold Italic". Family names compare ignoring case.
int32 count_font_families();
// Z_BAD_INDEX when the index is out of range. Flags: Z_IS_FIXED for a monospaced family.
status_t get_font_family(int32 index, font_family* name, uint32* flags = nullptr);
// 0 for a family that is not installed.
int32 count_font_styles(const char* family);
// Z_NAME_NOT_FOUND for a family that is not installed, Z_BAD_INDEX for a style index out of
// range.
status_t get_font_style(const char* family, int32 index, font_style* name, uint32* flags = nullptr);
