/*
 * Turns a family name, style name, size and spacing mode into text measurements. SetFamilyAndStyle
 * asks FontLibrary for a face and keeps the bare pointer; the measuring methods then decode UTF-8
 * with Utf8Reader and scale the face's font-unit advances to the size. Without a face they answer
 * zero or an empty list. The system fonts are built through the private constructor, and the free
 * functions at the end read the library's family list.
 */
#include "zel/interface/Font.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "zel/interface/FontLibrary.h"
#include "zel/interface/Utf8Reader.h"

namespace {

// Copies at most `capacity - 1` bytes, backing off so no UTF-8 sequence is cut in half.
void CopyName(char* destination, int32 capacity, const char* name)
{
    size_t length = strnlen(name, size_t(capacity));
    // With a capacity of 64 and a two-byte character at bytes 62 and 63, the length starts at 63,
    // steps back to 62 because byte 63 is a continuation byte, and the whole character is dropped.
    if (length >= size_t(capacity)) {
        length = size_t(capacity - 1);
        while (length > 0 && (uint8(name[length]) & 0xc0) == 0x80)
            length--;
    }
    memcpy(destination, name, length);
    destination[length] = '\0';
}

}  // namespace

ZFont::ZFont()
{
    *this = zel_plain_font();
}

ZFont::ZFont(const char* family, const char* style, float size)
{
    SetSize(size);
    // Even without a face the names are recorded, so the font reports what was asked for while its
    // measurements stay zero.
    if (SetFamilyAndStyle(family, style) != Z_OK) {
        CopyName(mFamily, sizeof(mFamily), family);
        CopyName(mStyle, sizeof(mStyle), StyleNameOf(VariantOfStyle(style)));
    }
}

status_t ZFont::SetFamilyAndStyle(const char* family, const char* style)
{
    if (family == nullptr || family[0] == '\0')
        return Z_BAD_VALUE;
    FontVariant variant = VariantOfStyle(style);
    const FontFace* face = FontLibrary::Instance().Resolve(family, variant);
    if (face == nullptr)
        return Z_NO_INIT;
    // Written only once a face is found, so a failure leaves the font as it was. The style is
    // normalised: "bold oblique" is kept as "Bold Italic".
    CopyName(mFamily, sizeof(mFamily), family);
    CopyName(mStyle, sizeof(mStyle), StyleNameOf(variant));
    mFace = face;
    return Z_OK;
}

void ZFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
    if (family != nullptr)
        memcpy(*family, mFamily, sizeof(mFamily));
    if (style != nullptr)
        memcpy(*style, mStyle, sizeof(mStyle));
}

void ZFont::SetSize(float size)
{
    // fmax would turn a NaN into kMinSize, so NaN is refused first; -5 becomes 1 and infinity
    // becomes 10000.
    if (!std::isnan(size))
        mSize = std::fmin(std::fmax(size, kMinSize), kMaxSize);
}

void ZFont::SetSpacing(uint8 spacing)
{
    if (spacing <= Z_FIXED_SPACING)
        mSpacing = spacing;
}

void ZFont::GetHeight(font_height* height) const
{
    if (height == nullptr)
        return;
    if (mFace == nullptr) {
        *height = font_height{0, 0, 0};
        return;
    }
    float scale = Scale();
    // FontFace::Load keeps the line height at least ascender plus descender, so the gap is not
    // negative.
    int32 gap = mFace->LineHeight() - mFace->Ascender() - mFace->Descender();
    *height = font_height{mFace->Ascender() * scale, mFace->Descender() * scale, gap * scale};
}

float ZFont::StringWidth(const char* text) const
{
    return text == nullptr ? 0 : StringWidth(text, int32(strnlen(text, INT32_MAX)));
}

float ZFont::StringWidth(const char* text, int32 length) const
{
    if (mFace == nullptr || text == nullptr)
        return 0;
    Utf8Reader reader(text, length);
    char32_t character;
    if (mSpacing == Z_CHAR_SPACING || mSpacing == Z_STRING_SPACING) {
        // Summed in font units, so long strings do not gather rounding errors.
        int64 units = 0;
        while (reader.Next(character))
            units += mFace->Advance(character);
        return float(double(units) * mSize / mFace->UnitsPerEm());
    }
    // These modes round per character, so units cannot be summed first: two advances of 600 in a
    // 1000-unit face at size 12 give 7 + 7 = 14, not 14.4.
    float width = 0;
    while (reader.Next(character))
        width += PixelAdvance(character);
    return width;
}

std::vector<float> ZFont::GetEscapements(const char* text, int32 length) const
{
    std::vector<float> escapements;
    if (mFace == nullptr || text == nullptr)
        return escapements;
    Utf8Reader reader(text, length);
    char32_t character;
    while (reader.Next(character))
        escapements.push_back(PixelAdvance(character));
    return escapements;
}

cairo_font_face_t* ZFont::CairoFontFace() const
{
    return mFace != nullptr ? mFace->CairoFace() : nullptr;
}

bool ZFont::operator==(const ZFont& other) const
{
    // strcmp stops at the terminator, so bytes left over from a longer earlier name do not count.
    // Names that differ only in case compare unequal, even with the same face.
    return strcmp(mFamily, other.mFamily) == 0 && strcmp(mStyle, other.mStyle) == 0 && mSize == other.mSize &&
           mSpacing == other.mSpacing && mFace == other.mFace;
}

float ZFont::Scale() const
{
    return mSize / float(mFace->UnitsPerEm());
}

float ZFont::PixelAdvance(char32_t character) const
{
    switch (mSpacing) {
    case Z_BITMAP_SPACING: return std::round(mFace->Advance(character) * Scale());
    case Z_FIXED_SPACING: return std::round(mFace->Advance('0') * Scale());
    default: return mFace->Advance(character) * Scale();
    }
}

const ZFont& zel_plain_font()
{
    // Must use the private constructor: the default one copies this font and would re-enter its
    // initialisation.
    static const ZFont sFont("DejaVu Sans", "Regular", 12);
    return sFont;
}

const ZFont& zel_bold_font()
{
    static const ZFont sFont("DejaVu Sans", "Bold", 12);
    return sFont;
}

const ZFont& zel_fixed_font()
{
    static const ZFont sFont("DejaVu Sans Mono", "Regular", 12);
    return sFont;
}

int32 count_font_families()
{
    return int32(FontLibrary::Instance().Families().size());
}

status_t get_font_family(int32 index, font_family* name, uint32* flags)
{
    const std::vector<FontFamilyInfo>& families = FontLibrary::Instance().Families();
    if (index < 0 || size_t(index) >= families.size())
        return Z_BAD_INDEX;
    const FontFamilyInfo& family = families[size_t(index)];
    if (name != nullptr)
        CopyName(*name, sizeof(*name), family.name.c_str());
    if (flags != nullptr)
        *flags = family.fixed ? Z_IS_FIXED : 0;
    return Z_OK;
}

int32 count_font_styles(const char* family)
{
    const FontFamilyInfo* info = FontLibrary::Instance().FindFamily(family);
    return info != nullptr ? int32(info->styles.size()) : 0;
}

status_t get_font_style(const char* family, int32 index, font_style* name, uint32* flags)
{
    const FontFamilyInfo* info = FontLibrary::Instance().FindFamily(family);
    if (info == nullptr)
        return Z_NAME_NOT_FOUND;
    if (index < 0 || size_t(index) >= info->styles.size())
        return Z_BAD_INDEX;
    if (name != nullptr)
        CopyName(*name, sizeof(*name), info->styles[size_t(index)].c_str());
    // The flag belongs to the family, so each of its styles reports the same value.
    if (flags != nullptr)
        *flags = info->fixed ? Z_IS_FIXED : 0;
    return Z_OK;
}
