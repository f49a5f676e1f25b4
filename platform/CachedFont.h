#pragma once
// The platform font made for one text style in one encoding group, with the metrics the
// drawing port needs: ascent and descent rounded up to whole pixels and the baseline shift
// of superscript (up, negative) and subscript (down, positive) text.

#include "html/Style.h"
#include "platform/FontSettings.h"
#include "zel/interface/Font.h"

class ZView;

// Family, style name, size and baseline shift of a style in a group.
struct FontChoice {
    int32 size = 0;
    int32 shift = 0;
    font_family family = {};
    font_style styleName = {};
};

class CachedFont : public ZFont {
public:
    // Size changes of HTML sizes 0 (read as 3) to 7, the same for both kinds of face.
    static constexpr int32 kSizeDelta[8] = {0, -2, -1, 0, 2, 6, 12, 24};
    // Below this size text is measured in whole-pixel advances, as the screen draws it.
    static constexpr int32 kBitmapSpacingBelow = 18;

    CachedFont(const Style& style, uint32 group);

    // Ascent + 0.5, descent + 0.5 and the shift.
    void GetInfo(float* ascent, float* descent, int32* shift) const;
    float Ascent() const { return mAscent; }
    float Descent() const { return mDescent; }
    int32 Shift() const { return mShift; }
    int32 PointSize() const { return mPointSize; }
    // Sets the spacing mode and the font, with all its properties, on the view.
    void Set(ZView* view, uint8 spacing);
    // Width rounded up to a whole pixel, in the spacing the font draws with.
    int32 TextWidth(const char* text, int32 length, bool printing);
    // String spacing when printing, else bitmap spacing below 18 points.
    static uint8 SpacingFor(float size, bool printing);

    // The size rules: the group's size of the face's kind plus the delta of the HTML size,
    // raised to the minimum, then reduced by a third of it over 1.8 for superscript or
    // subscript, which shift by that third; the face and the style name by the bold and
    // italic bits.
    static FontChoice GetFontNameAndStyle(const Style& style, uint32 group);

private:
    int32 mPointSize = 0;
    float mAscent = 0;
    float mDescent = 0;
    int32 mShift = 0;
};
