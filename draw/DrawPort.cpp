/*
 * Supplies the shared part of a drawing port: page colours, font metrics, clip, and bevels
 * composed from the virtual pen and oval calls. The output primitives are empty here, so a port
 * overrides those it can draw, and the composed shapes then work through its versions. Colour
 * helpers end in the three-component SetColor, which a port must override for them to have an
 * effect.
 */
#include "draw/DrawPort.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int32 kWhite = 0xFFFFFF;
constexpr int16 kHighlight = 240;
constexpr int16 kShadow = 128;

}  // namespace

DrawPort::~DrawPort() = default;

void DrawPort::SetColors(int32 text, int32 background, int32 link, int32 visited, int32 active)
{
    mTextColor = text;
    mBackgroundColor = background;
    mLinkColor = link;
    mVisitedColor = visited;
    mActiveColor = active;
}

void DrawPort::DrawRule(const ZRect& rect, RuleShading shading)
{
    // The flat bar uses whatever colour is current, so the caller sets it first; the bevel picks
    // its own greys and leaves black behind.
    if (shading == RuleShading::Flat)
        PaintRect(rect);
    else
        DrawBevel(rect);
}

void DrawPort::BeginDrawing(const ZRect* clip)
{
    if (clip)
        mClip = *clip;
}

void DrawPort::EndDrawing() {}

void DrawPort::SetColor(int16, int16, int16) {}

void DrawPort::SetBackColor(int16, int16, int16) {}

int32 DrawPort::GetBackColor()
{
    // This reads the page colour from SetColors; the base SetBackColor does not change it.
    return mBackgroundColor;
}

float DrawPort::GetFontAscent()
{
    return mAscent;
}

float DrawPort::GetFontDescent()
{
    return mDescent;
}

float DrawPort::BlankLineHeight()
{
    return 14.0f;
}

void DrawPort::MoveTo(float, float) {}

void DrawPort::LineTo(float, float) {}

void DrawPort::PenSize(float, float) {}

void DrawPort::DrawPixels(Pixels*, const ZRect&, const ZRect&, PixelTransfer, DrawCompletion) {}

void DrawPort::InvertRgn(const ZRegion&) {}

void DrawPort::EraseRect(const ZRect&) {}

void DrawPort::FrameRect(const ZRect&) {}

void DrawPort::PaintRect(const ZRect&) {}

void DrawPort::InvertRect(const ZRect&) {}

void DrawPort::FrameOval(const ZRect&) {}

void DrawPort::SetTransparent() {}

int32 DrawPort::MapOrd(float value)
{
    if (std::isnan(value))
        return 0;
    // float(INT32_MAX) rounds up to 2147483648, so the test must include equality: casting that
    // value to int32 would be undefined.
    if (value >= float(INT32_MAX))
        return INT32_MAX;
    if (value <= float(INT32_MIN))
        return INT32_MIN;
    return int32(value);
}

void DrawPort::MapOrdRect(ZRect&) {}

void DrawPort::SetColor(int32 rgb)
{
    // Each component is masked to 0..255 after its shift: 0x52188C becomes 82, 24, 140.
    SetColor(int16((rgb >> 16) & 0xFF), int16((rgb >> 8) & 0xFF), int16(rgb & 0xFF));
}

void DrawPort::SetBackColor(int32 rgb)
{
    SetBackColor(int16((rgb >> 16) & 0xFF), int16((rgb >> 8) & 0xFF), int16(rgb & 0xFF));
}

void DrawPort::SetGray(int16 gray)
{
    SetColor(gray, gray, gray);
}

void DrawPort::SetBorderColor(bool active)
{
    SetColor(active ? mActiveColor : mLinkColor);
}

int16 DrawPort::DarkGray() const
{
    // On an exactly white page the greys are 176 and 232; on other backgrounds they are 128 and
    // 240, a stronger contrast.
    return mBackgroundColor == kWhite ? 176 : kShadow;
}

int16 DrawPort::LightGray() const
{
    return mBackgroundColor == kWhite ? 232 : kHighlight;
}

void DrawPort::BevelPath(const ZRect& rect, int16 first, int16 second)
{
    SetGray(first);
    // The right and bottom edges are exclusive, hence the -1. For (0, 0, 10, 10) the first grey
    // runs (0, 9), (0, 0), (9, 0), and the second runs (9, 0), (9, 9), (0, 9), so shared corners
    // are drawn last in the second.
    MoveTo(rect.left, rect.bottom - 1);
    LineTo(rect.left, rect.top);
    LineTo(rect.right - 1, rect.top);
    SetGray(second);
    MoveTo(rect.right - 1, rect.top);
    LineTo(rect.right - 1, rect.bottom - 1);
    LineTo(rect.left, rect.bottom - 1);
    SetGray(0);
}

void DrawPort::DrawBevel(const ZRect& rect)
{
    BevelPath(rect, DarkGray(), LightGray());
}

void DrawPort::DrawAntiBevel(const ZRect& rect)
{
    BevelPath(rect, LightGray(), DarkGray());
}

void DrawPort::DrawRoundBevel(const ZRect& rect)
{
    // The oval's box is one pixel larger each way. For (0, 0, 10, 10) the highlight lies in (-1,
    // -1, 10, 10) and the shadow in (0, 0, 11, 11); the shadow comes second so that it wins where
    // they overlap.
    ZRect grown(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    SetGray(kHighlight);
    FrameOval(grown.OffsetByCopy(-1, -1));
    SetGray(kShadow);
    FrameOval(grown);
    SetGray(0);
}

void DrawPort::DrawTriBevel(const ZRect& rect)
{
    auto triangle = [this](const ZRect& r) {
        MoveTo(r.left, r.top);
        LineTo(r.right, r.top);
        LineTo((r.left + r.right) / 2, r.bottom);
        // Returning to the start closes the outline, whose tip is at the middle of the bottom
        // edge.
        LineTo(r.left, r.top);
    };
    SetGray(kHighlight);
    triangle(rect.OffsetByCopy(-1, -1));
    SetGray(kShadow);
    triangle(rect);
    SetGray(0);
}
