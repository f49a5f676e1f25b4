#include "layout/RuleGlyph.h"

#include <algorithm>

#include "html/HTMLTags.h"
#include "draw/DrawPort.h"
#include "layout/PageGlyph.h"

namespace {

// A rule of SIZE n is n + 1 pixels thick, drawn between two 6-pixel gaps.
constexpr float kGap = 6;
constexpr float kDefaultHeight = 14;
// The largest SIZE and pixel WIDTH taken: a page can ask for any number, and a rule
// billions of pixels across would cost its layout and drawing that much.
constexpr int32 kLargestSide = 32767;

}  // namespace

RuleGlyph::RuleGlyph(LayoutDocument* document) : CompositeGlyph(document), mHAlign(kValueCenter)
{
    SetBreakType(kBreakClearAll);
    mHeight = kDefaultHeight;
}

float RuleGlyph::GetMinUsedWidth(DrawPort*)
{
    return 8;
}

float RuleGlyph::GetMaxUsedWidth(DrawPort*)
{
    return mPercentWidth > 0 ? 0 : mPixelWidth;
}

void RuleGlyph::SetAttribute(int32 code, int32 value, bool relative)
{
    if (code == kAttrAlign) {
        if (value > 0)
            mHAlign = value;
    } else if (code == kAttrNoShade) {
        mNoShade = true;
    } else if (code == kAttrSize) {
        mHeight = float(std::min(value, kLargestSide)) + 2 * kGap + 1;
    } else if (code == kAttrWidth) {
        if (relative)
            mPercentWidth = int16(std::clamp(value, 0, 100));
        else
            mPixelWidth = float(std::clamp(value, 0, kLargestSide));
    }
}

void RuleGlyph::Layout(DrawPort*)
{
    Glyph* parent = GetParent();
    float line = parent && parent->IsPage() ? static_cast<PageGlyph*>(parent)->GetMarginWidth() : 0;
    if (mPercentWidth > 0)
        mWidth = line * mPercentWidth / 100;
    else if (mPixelWidth > 0 && mPixelWidth < line)
        mWidth = mPixelWidth;
    else
        mWidth = line;
}

void RuleGlyph::Draw(DrawPort* port)
{
    ZRect bounds;
    GetBounds(&bounds);
    bounds.top += kGap;
    bounds.bottom -= kGap;
    port->DrawRule(bounds, mNoShade ? RuleShading::Flat : RuleShading::Bevelled);
}
