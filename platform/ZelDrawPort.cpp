/*
 * Draws a document's text, lines, rectangles and images into a platform view. SetView chooses the
 * target; the first view given is kept apart in mFirstView and serves window locking, invalidation
 * and the background tile, whatever mView is switched to later. SetStyle selects either a cached
 * font or a named face and stores its ascent, descent and shift, which DrawText uses, so a style
 * must be set before text is drawn or measured. Port rectangles exclude their right and bottom
 * edges and are converted before they reach the view.
 */
#include "platform/ZelDrawPort.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentServices.h"
#include "html/DocumentEncoding.h"
#include "platform/FaceFontList.h"
#include "platform/OffscreenBitmaps.h"
#include "platform/ZelPixels.h"
#include "zel/interface/Screen.h"
#include "zel/interface/View.h"
#include "zel/interface/Window.h"

namespace {

constexpr int32 kBlinkBlue = 0x0000FF;
constexpr int32 kBlinkRed = 0xFF0000;
constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr rgb_color kBlack = {0, 0, 0, 255};

// Unpacks red from the high byte down: 0xFF0000 gives 255, 0, 0.
rgb_color Opaque(int32 rgb)
{
    return make_color(uint8((rgb >> 16) & 0xFF), uint8((rgb >> 8) & 0xFF), uint8(rgb & 0xFF), 255);
}

// A platform rectangle (inclusive edges) of a port rectangle (exclusive edges).
ZRect Inclusive(const ZRect& rect)
{
    return ZRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
}

}  // namespace

ZelDrawPort::ZelDrawPort()
{
    mStyle = gDefaultStyle;
}

ZelDrawPort::~ZelDrawPort() = default;

void ZelDrawPort::SetView(ZView* view)
{
    mView = view;
    // Set once, so switching to another view, or to null, leaves it alone.
    if (!mFirstView)
        mFirstView = view;
    // The document and its root glyph read the flag as "offscreen drawing is on", in every
    // pass, also one too small for a bitmap.
    SetOffscreen(OffscreenBitmaps::Enabled());
    if (mView)
        mView->SetDrawingMode(Z_OP_OVER);
}

void ZelDrawPort::SetEncoding(uint32 encoding)
{
    uint32 group = EncodingToEncodingIndex(encoding);
    if (group == mGroup)
        return;
    // A slot number does not include the encoding group, so fonts of the old group would be found
    // under the same numbers. The cache is emptied first, then the current style is selected again
    // to make its font for the new group.
    DropFonts();
    mGroup = group;
    mFontIndex = kNoFontIndex;
    Style current = mStyle;
    SetStyle(current);
}

// mFontIndex may still name a slot emptied here, so a style has to be set again before text is
// measured or drawn, as SetEncoding does.
void ZelDrawPort::DropFonts()
{
    for (auto& font : mFonts)
        font.reset();
}

// Several encodings share a group: going from 16 to 17 stays in the Cyrillic group, and
// SetEncoding keeps its fonts. Encodings not listed fall into the Western group.
uint32 ZelDrawPort::EncodingToEncodingIndex(uint32 encoding)
{
    switch (encoding) {
    case 1:
        return kCentralEuropeanGroup;
    case 4:
    case 16:
    case 17:
    case 18:
        return kCyrillicGroup;
    case 6:
        return kGreekGroup;
    case 11:
    case 12:
    case 13:
    case kEncodingJapaneseDetect:
        return kJapaneseGroup;
    case 15:
    case kEncodingUTF8:
        return kUnicodeGroup;
    default:
        return kWesternGroup;
    }
}

int32 ZelDrawPort::FontCacheIndex(const Style& style)
{
    // Each flag takes one bit and the size the bits above them, so each combination has its own
    // slot. Bold at size 3 gives 2 + 32 * 2 = 66; all flags at size 7 give 223. Sizes above 7
    // share the slots of 7, and the size must be at least 1.
    int32 size = std::min<int32>(style.EffectiveSize(), 7);
    return style.fixed + 2 * style.bold + 4 * style.italic + 8 * style.superscript + 16 * style.subscript +
           32 * (size - 1);
}

const CachedFont* ZelDrawPort::CachedFontAt(int32 slot) const
{
    return slot >= 0 && slot < kFontSlots ? mFonts[slot].get() : nullptr;
}

void ZelDrawPort::SetStyle(const Style& style)
{
    if (style.face[0])
        SelectFaceFont(style);
    else
        SelectCachedFont(style);
    mStyle = style;
}

void ZelDrawPort::SelectCachedFont(const Style& style)
{
    mFontIndex = FontCacheIndex(style);
    std::unique_ptr<CachedFont>& font = mFonts[mFontIndex];
    // Fonts are made on first use, so a page pays only for the styles it shows.
    if (!font)
        font = std::make_unique<CachedFont>(style, mGroup);
    font->GetInfo(&mAscent, &mDescent, &mShift);
}

void ZelDrawPort::SelectFaceFont(const Style& style)
{
    mFontIndex = kFaceFontIndex;
    FontSetting setting = FontSettings::Get(mGroup);
    int32 size = setting.proportionalSize + CachedFont::kSizeDelta[std::min<int32>(style.size, 7)];
    // The minimum is applied after the step for the style's size, so small text cannot fall below
    // the user's setting.
    size = std::max(size, setting.proportionalMinSize);
    const char* styleName = "";
    if (style.bold && style.italic)
        styleName = "Bold Italic";
    else if (style.bold)
        styleName = "Bold";
    else if (style.italic)
        styleName = "Italic";
    font_height height;
    FaceFontList::Find(style.face, styleName, size, &mFaceFont, &height);
    // Rounded up to whole pixels, so 11.3 becomes 12 and the line has room for the glyphs.
    mAscent = std::ceil(height.ascent);
    mDescent = std::ceil(height.descent);
    mShift = 0;
}

float ZelDrawPort::TextWidth(const char* text, int32 bytes)
{
    // An index of zero or more is a slot that SelectCachedFont has filled. A named face is
    // measured by the view itself, so its font must be set there first, and without a view the
    // width is 0.
    if (mFontIndex >= 0)
        return float(mFonts[mFontIndex]->TextWidth(text, bytes, IsPrinting()));
    if (mFontIndex != kFaceFontIndex || !mView)
        return 0;
    mFaceFont.SetSpacing(SpacingFor(mFaceFont.Size()));
    mView->SetFont(&mFaceFont, Z_FONT_ALL);
    return mView->StringWidth(text, bytes);
}

bool ZelDrawPort::TextColor(const Style& style, int32* color) const
{
    // The style's own colour wins over the link colours, and those over the text colour.
    if (style.colored)
        *color = int32(style.color);
    else if (style.link)
        *color = style.visited ? GetVisitedLinkColor() : GetLinkColor();
    else
        *color = GetTextColor();
    if (!style.blink)
        return true;
    // In phases 1 and 3 blinking text is hidden: false makes DrawText skip the text and its
    // underline. Phase 0 is blue and the remaining phase red, in place of the colour chosen above.
    if (mBlinkPhase == 1 || mBlinkPhase == 3)
        return false;
    *color = mBlinkPhase == 0 ? kBlinkBlue : kBlinkRed;
    return true;
}

bool ZelDrawPort::Underlined(const Style& style) const
{
    return style.underline || (style.link && GetBoolPreference("UnderlineLinks", false));
}

void ZelDrawPort::DrawText(float x, float y, const char* text, int32 bytes, float width, TextBackground background)
{
    if (!mView || mFontIndex == kNoFontIndex)
        return;
    if (mFontIndex == kFaceFontIndex) {
        mFaceFont.SetSpacing(SpacingFor(mFaceFont.Size()));
        mView->SetFont(&mFaceFont, Z_FONT_ALL);
    } else {
        CachedFont* font = mFonts[mFontIndex].get();
        font->Set(mView, SpacingFor(font->Size()));
    }
    int32 color = 0;
    if (!TextColor(mStyle, &color))
        return;
    drawing_mode saved = mView->DrawingMode();
    mView->SetDrawingMode(background == TextBackground::Transparent ? Z_OP_OVER : Z_OP_COPY);
    DrawPort::SetColor(color);
    // y is the top of the text, while the view draws from the baseline. With y 100, ascent 12 and
    // shift 0 the baseline is 112 and an underline lies at 113.
    mView->DrawString(text, bytes, ZPoint(x, y + mAscent + float(mShift)));
    mView->SetDrawingMode(saved);
    if (Underlined(mStyle)) {
        MoveTo(x, y + mAscent + 1);
        LineTo(x + width, y + mAscent + 1);
    }
    SetGray(0);
}

void ZelDrawPort::SetColors(int32 text, int32 background, int32 link, int32 visited, int32 active)
{
    DrawPort::SetColors(text, background, link, visited, active);
    if (!mView)
        return;
    if (mTransparent) {
        mView->SetViewColor(Z_TRANSPARENT_32_BIT);
    } else {
        rgb_color wanted = Opaque(background);
        rgb_color current = mView->ViewColor();
        // Alpha is levelled so that only a real change of colour causes a repaint.
        current.alpha = 255;
        if (current != wanted) {
            // With offscreen drawing on, the view's own colour is left as it is and the change
            // shows through the repaint alone.
            if (!OffscreenBitmaps::Enabled())
                mView->SetViewColor(wanted);
            if (mFirstView)
                mFirstView->Invalidate();
        }
    }
    mView->SetLowColor(Opaque(background));
}

void ZelDrawPort::BeginDrawing(const ZRect* clip)
{
    DrawPort::BeginDrawing(clip);
    // Each pass starts from the default style, so a font is selected and nothing carries over from
    // the pass before.
    SetStyle(gDefaultStyle);
}

void ZelDrawPort::EndDrawing() {}

void ZelDrawPort::SetColor(int16 red, int16 green, int16 blue)
{
    // The casts keep only the low eight bits: 255 stays 255, but 256 would become 0.
    if (mView)
        mView->SetHighColor(uint8(red), uint8(green), uint8(blue), 255);
}

void ZelDrawPort::SetBackColor(int16 red, int16 green, int16 blue)
{
    if (mView)
        mView->SetLowColor(uint8(red), uint8(green), uint8(blue), 255);
}

void ZelDrawPort::MoveTo(float x, float y)
{
    if (mView)
        mView->MovePenTo(x, y);
}

void ZelDrawPort::LineTo(float x, float y)
{
    if (mView)
        mView->StrokeLine(ZPoint(x, y), Z_SOLID_HIGH);
}

void ZelDrawPort::PenSize(float width, float)
{
    // Kept here as well because FrameRect needs it to place its outline.
    mPenSize = width;
    if (mView)
        mView->SetPenSize(width);
}

void ZelDrawPort::DrawPixels(Pixels* pixels, const ZRect& source, const ZRect& destination, PixelTransfer transfer,
    DrawCompletion completion)
{
    auto* platform = dynamic_cast<ZelPixels*>(pixels);
    ZBitmap* bitmap = platform ? platform->GetZBitmap() : nullptr;
    if (!mView || !bitmap)
        return;
    // The bitmap is drawn with black as high and white as low colour. The low colour and drawing
    // mode are put back afterwards; the high colour stays black, so callers set their own before
    // drawing again.
    mView->SetHighColor(kBlack);
    rgb_color low = mView->LowColor();
    mView->SetLowColor(kWhite);
    drawing_mode mode = mView->DrawingMode();
    if (transfer == PixelTransfer::Opaque)
        mView->SetDrawingMode(Z_OP_COPY);
    if (completion == DrawCompletion::Synchronous)
        mView->DrawBitmap(bitmap, Inclusive(source), Inclusive(destination));
    else
        mView->DrawBitmapAsync(bitmap, Inclusive(source), Inclusive(destination));
    mView->SetDrawingMode(mode);
    mView->SetLowColor(low);
}

void ZelDrawPort::InvertRgn(const ZRegion& region)
{
    if (!mView)
        return;
    // The region's frame can cover more than the region, so the clip limits the inversion to the
    // region itself. Passing null lifts the clip.
    mView->ConstrainClippingRegion(&region);
    mView->InvertRect(region.Frame());
    mView->ConstrainClippingRegion(nullptr);
}

void ZelDrawPort::MapOrdRect(ZRect& rect)
{
    // Edges 0 to 10 become 0 to 9, which is ten pixels. An empty rectangle comes out with its
    // right edge one less than its left.
    rect = Inclusive(rect);
    mMapped = rect;
}

void ZelDrawPort::EraseRect(const ZRect& rect)
{
    ZRect mapped = rect;
    MapOrdRect(mapped);
    if (!mView)
        return;
    mView->SetHighColor(kWhite);
    mView->FillRect(mapped);
}

void ZelDrawPort::FrameRect(const ZRect& rect)
{
    ZRect mapped = rect;
    MapOrdRect(mapped);
    float pen = mPenSize;
    // Keeps a thick outline inside the rectangle. For edges 0 to 10 and a pen of 3, the mapped 0
    // to 9 shrinks to 0 to 7 and moves to 1.5 to 8.5, so a stroke centred on it covers 0 to 10.
    mapped.right += 1 - pen;
    mapped.bottom += 1 - pen;
    mapped.OffsetBy(pen / 2, pen / 2);
    mMapped = mapped;
    if (mView)
        mView->StrokeRect(mapped, Z_SOLID_HIGH);
}

void ZelDrawPort::PaintRect(const ZRect& rect)
{
    ZRect mapped = rect;
    MapOrdRect(mapped);
    if (mView)
        mView->FillRect(mapped, Z_SOLID_HIGH);
}

void ZelDrawPort::InvertRect(const ZRect& rect)
{
    ZRect mapped = rect;
    MapOrdRect(mapped);
    if (mView)
        mView->InvertRect(mapped);
}

void ZelDrawPort::FrameOval(const ZRect& rect)
{
    ZRect mapped = rect;
    MapOrdRect(mapped);
    if (mView)
        mView->StrokeArc(mapped, 0, 360, Z_SOLID_HIGH);
}

void ZelDrawPort::SetTransparent()
{
    // Remembered so that a later SetColors keeps the view transparent instead of giving it the
    // page's background.
    mTransparent = true;
    if (mView)
        mView->SetViewColor(Z_TRANSPARENT_32_BIT);
}

// False means that no lock was taken, either for want of a window or because locking failed;
// UnlockWindow belongs only after true.
bool ZelDrawPort::LockWindow()
{
    ZWindow* window = mFirstView ? mFirstView->Window() : nullptr;
    return window && window->Lock();
}

void ZelDrawPort::UnlockWindow()
{
    if (ZWindow* window = mFirstView ? mFirstView->Window() : nullptr)
        window->Unlock();
}

void ZelDrawPort::InvalidateView(const ZRect* rect)
{
    if (!mFirstView)
        return;
    if (rect)
        mFirstView->Invalidate(*rect);
    else
        mFirstView->Invalidate();
}

void ZelDrawPort::UpdateWindow()
{
    if (ZWindow* window = mFirstView ? mFirstView->Window() : nullptr)
        window->UpdateIfNeeded();
}

void ZelDrawPort::SetViewBitmap(Pixels* tile)
{
    auto* platform = dynamic_cast<ZelPixels*>(tile);
    // A null tile, or pixels of another kind, passes null on as the view's bitmap.
    if (mFirstView)
        mFirstView->SetViewBitmap(platform ? platform->GetZBitmap() : nullptr);
}

Pixels* ZelDrawPort::NewPixels()
{
    // Dithering is chosen from the screen's colour space at the time of the call, and only for an
    // 8-bit palette. The port keeps no pointer to the new object.
    return new ZelPixels(ZScreen().ColorSpace() == Z_CMAP8 ? Dither::Yes : Dither::No);
}
