/*
 * Turns a text style and an encoding group into a platform font with measured metrics. The
 * constructor takes face, size and shift from GetFontNameAndStyle, loads them into the font base
 * and measures the heights once for later use. Set and TextWidth both change the spacing mode of
 * this same object, so each leaves its mode behind for the next user.
 */
#include "platform/CachedFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "zel/interface/View.h"

namespace {

const char* StyleName(const FontSettingStyles& styles, bool bold, bool italic)
{
    if (bold && italic)
        return styles.boldItalic;
    if (bold)
        return styles.bold;
    return italic ? styles.italic : styles.regular;
}

}  // namespace

CachedFont::CachedFont(const Style& style, uint32 group)
{
    FontChoice choice = GetFontNameAndStyle(style, group);
    mPointSize = choice.size;
    mShift = choice.shift;
    SetSize(float(choice.size));
    SetFamilyAndStyle(choice.family, choice.styleName);
    font_height height;
    // Measured only after size and face are set, since the heights depend on both.
    GetHeight(&height);
    mAscent = std::ceil(height.ascent);
    mDescent = std::ceil(height.descent);
}

void CachedFont::GetInfo(float* ascent, float* descent, int32* shift) const
{
    *ascent = mAscent + 0.5f;
    *descent = mDescent + 0.5f;
    *shift = mShift;
}

void CachedFont::Set(ZView* view, uint8 spacing)
{
    SetSpacing(spacing);
    view->SetFont(this, Z_FONT_ALL);
}

uint8 CachedFont::SpacingFor(float size, bool printing)
{
    if (printing)
        return Z_STRING_SPACING;
    return size < kBitmapSpacingBelow ? Z_BITMAP_SPACING : Z_STRING_SPACING;
}

int32 CachedFont::TextWidth(const char* text, int32 length, bool printing)
{
    SetSpacing(SpacingFor(Size(), printing));
    return int32(std::ceil(StringWidth(text, length)));
}

// Sizes are worked out wide and held within int32, so a stored size near the limit stays
// the largest (or smallest) size rather than wrapping round.
FontChoice CachedFont::GetFontNameAndStyle(const Style& style, uint32 group)
{
    bool fixed = style.fixed;
    FontSetting setting;
    FontSettingStyles styles;
    FontSettings::GetWithStyles(
        group, fixed ? FontSettings::FaceKind::Fixed : FontSettings::FaceKind::Proportional, &setting, &styles);
    FontChoice choice;
    int64 size = fixed ? setting.fixedSize : setting.proportionalSize;
    // From a base of 12, size 7 gives 12 + 24 = 36 and size 1 gives 12 - 2 = 10; sizes above 7
    // count as 7.
    size += kSizeDelta[std::min<int32>(style.size, 7)];
    int32 minimum = fixed ? setting.fixedMinSize : setting.proportionalMinSize;
    if (size <= minimum)
        size = minimum;
    size = std::clamp<int64>(size, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max());
    int32 third = int32(size / 3);
    // At 36 a third is 12, so superscript shifts by -12 and shrinks by int(12 / 1.8) = 6, to 30.
    // This follows the minimum, so text held at 9 ends at 8. With both bits set, superscript
    // decides the shift.
    if (style.superscript || style.subscript) {
        choice.shift = style.superscript ? -third : third;
        size -= int32(float(third) / 1.8f);
    }
    choice.size = int32(size);
    // Both sides have the same array type, so a terminated name fits.
    strcpy(choice.family, fixed ? setting.fixedFace : setting.proportionalFace);
    strcpy(choice.styleName, StyleName(styles, style.bold, style.italic));
    return choice;
}
