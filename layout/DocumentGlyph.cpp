#include "layout/DocumentGlyph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "draw/DrawPort.h"
#include "layout/NestingGuard.h"
#include "layout/PageImage.h"
#include "draw/Pixels.h"
#include "layout/PortView.h"
#include "draw/UpdateRegion.h"

namespace {

// An emptied dirty rectangle: any rectangle added to it replaces it.
constexpr float kFarLow = -2147483648.0f;
constexpr float kFarHigh = 2147483648.0f;
// Pictures this wide or narrower are repeated across the tile.
constexpr int32 kRepeatLimit = 32;

// How often a side of the picture is repeated in the tile.
int32 Repeats(int32 side)
{
    return side <= kRepeatLimit ? DocumentGlyph::kMinimumTile / side : 1;
}

}  // namespace

DocumentGlyph::DocumentGlyph(LayoutDocument* document) : PageGlyph(document) {}

DocumentGlyph::~DocumentGlyph()
{
    ForgetTile();
}

bool DocumentGlyph::IsDocument() const
{
    return true;
}

bool DocumentGlyph::HasBGImage()
{
    return mBGImage != nullptr;
}

int32 DocumentGlyph::GetBGColor()
{
    return mBGColor;
}

void DocumentGlyph::MakeDirty(float left, float top, float right, float bottom)
{
    mDirty.Set(left, top, right, bottom);
}

void DocumentGlyph::SetClipRect(const ZRect& clip)
{
    mClip = clip;
    MakeDirty(kFarHigh, kFarHigh, kFarLow, kFarLow);
}

bool DocumentGlyph::GetDirty(ZRect* out) const
{
    *out = mDirty;
    return mDirty.right > mDirty.left;
}

void DocumentGlyph::Invalidate(const UpdateRegion& region)
{
    ZRect rect;
    region.GetRect(rect);
    Invalidate(rect);
}

void DocumentGlyph::Invalidate(const ZRect& rect)
{
    mDirty = mDirty | rect;
}

void DocumentGlyph::SetBGImage(PageImage* image)
{
    if (image != mBGImage)
        ForgetTile();
    mBGImage = image;
    MakeDirty(0, 0, kWholePage, kWholePage);
}

void DocumentGlyph::ResetLayout()
{
    ForgetDrawStart();
    ResetCursor();
    MakeDirty(0, 0, kWholePage, kWholePage);
    mPreviousBottom = 0;
    mPlacedAll = false;
    PageGlyph::ResetLayout();
}

void DocumentGlyph::Layout(DrawPort* port)
{
    if (mNeedsRelayout) {
        mNeedsRelayout = false;
        ResetLayout();
    }
    if (mPlacedAll)
        return;
    // A closed page whose children are all ready is placed whole by this pass; the page
    // would start over with the next one, so the passes stop here.
    bool placesAll = !IsOpen() && ReadyForLayout();
    ForgetDrawStart();
    port->BeginDrawing(nullptr);
    PageGlyph::Layout(port);
    port->EndDrawing();
    mPlacedAll = placesAll;
}

float DocumentGlyph::LayoutLineV(float top, float space, int16 align, Glyph* first, Glyph* last)
{
    float bottom = PageGlyph::LayoutLineV(top, space, align, first, last);
    mDirty.top = std::min(mDirty.top, std::max(top, mClip.top));
    mDirty.bottom = std::max(mDirty.bottom, std::min(std::max(bottom, mClip.top), mClip.bottom));
    for (Glyph* glyph = first; glyph; glyph = glyph->NextSibling()) {
        mDirty.left = std::min(mDirty.left, glyph->GetLeft());
        mDirty.right = std::max(mDirty.right, glyph->GetLeft() + glyph->GetWidth());
        if (glyph == last)
            break;
    }
    // The background of a gap above the line (a blank line) is repainted across the page.
    if (mPreviousBottom < top && mPreviousBottom < mDirty.top && mPreviousBottom < mClip.bottom) {
        mDirty.top = std::max(mPreviousBottom, mClip.top);
        mDirty.bottom = std::min(std::max(top, mDirty.bottom), mClip.bottom);
        mDirty.left = 0;
        mDirty.right = mWidth;
    }
    mPreviousBottom = bottom;
    return bottom;
}

void DocumentGlyph::Draw(DrawPort* port)
{
    PortView* view = PortView::Of(port);
    if (view && !view->LockWindow())
        return;
    port->BeginDrawing(&mClip);
    DrawBackground(port);
    DrawChildren(port);
    port->EndDrawing();
    if (view)
        view->UnlockWindow();
}

void DocumentGlyph::DeleteChild(Glyph* child)
{
    ForgetDrawStart();
    PageGlyph::DeleteChild(child);
}

namespace {

bool StartsLine(Glyph* glyph)
{
    Glyph::BreakType kind = glyph->GetBreakType();
    return kind >= Glyph::kBreakSoft && kind <= Glyph::kBreakBlock;
}

float RoundedBottom(Glyph* glyph)
{
    return std::round(glyph->GetTop() + glyph->GetHeight());
}

}  // namespace

// The children are drawn as a page draws them: every final child with a drawing, whose
// rounded top is not below the clip's bottom row and whose rounded bottom is not above its
// top row. Lines lie one below the other, and a glyph is never above the top of its line,
// so once a line starts below the bottom of a line that reaches past the clip, no later
// glyph can reach into it: drawing stops there, and a page is drawn band by band in time
// proportional to its size rather than to the number of bands times its size.
void DocumentGlyph::DrawChildren(DrawPort* port)
{
    NestingGuard guard;
    Glyph* last = LastLaidOut();
    if (guard.TooDeep() || !last)
        return;
    ZRect clip = port->GetClip();
    float clipTop = std::round(clip.top);
    float clipBottom = std::round(clip.bottom);
    float lineBottom = 0;
    for (Glyph* child = FirstToDraw(clipTop, &lineBottom); child; child = child->NextSibling()) {
        if (StartsLine(child) && lineBottom > clipBottom + 1)
            break;
        if (child->DoesDrawing() && std::round(child->GetTop()) <= clipBottom && RoundedBottom(child) >= clipTop)
            child->Draw(port);
        if (!child->Floating())
            lineBottom = std::max(lineBottom, child->GetTop() + child->GetHeight());
        if (child == last)
            break;
    }
}

// The first child that may reach into a clip whose top is clipTop, and the lowest bottom of
// the lines before it.
Glyph* DocumentGlyph::FirstToDraw(float clipTop, float* lineBottom)
{
    Glyph* last = LastLaidOut();
    if (!mDrawStart || clipTop < mDrawStartClip) {
        mDrawStart = GetChildren();
        mDrawStartBottom = 0;
    }
    mDrawStartClip = clipTop;
    while (mDrawStart && mDrawStart != last && RoundedBottom(mDrawStart) < clipTop) {
        if (!mDrawStart->Floating())
            mDrawStartBottom = std::max(mDrawStartBottom, mDrawStart->GetTop() + mDrawStart->GetHeight());
        mDrawStart = mDrawStart->NextSibling();
    }
    *lineBottom = mDrawStartBottom;
    return mDrawStart;
}

void DocumentGlyph::PaintBackColor(DrawPort* port, const ZRect& area)
{
    port->SetColor(port->GetBackColor());
    port->PaintRect(area);
}

void DocumentGlyph::DrawBackground(DrawPort* port)
{
    if (!mDrawBackground)
        return;
    ZRect area = mClip;
    PageImage* image = mBGImage;
    if (image && (image->IsDead() || image->IsTransparent()))
        PaintBackColor(port, area);
    bool opaque = image && !image->IsTransparent();
    if (!mTile) {
        Pixels* pixels = image && !image->IsDead() ? image->GetCompletePixels() : nullptr;
        if (!pixels) {
            if (port->IsOffscreen() || opaque)
                PaintBackColor(port, area);
            return;
        }
        PrepareTile(port, pixels);
    }
    // Without offscreen drawing the view's own bitmap shows an opaque picture.
    if (!port->IsOffscreen() && opaque)
        return;
    DrawTiles(port, area);
}

void DocumentGlyph::PrepareTile(DrawPort* port, Pixels* pixels)
{
    int32 width = pixels->GetWidth();
    int32 height = pixels->GetHeight();
    InflateBGImage(pixels, &width, &height, port);
    PortView* view = PortView::Of(port);
    if (!view)
        return;
    if (!port->IsOffscreen()) {
        if (!mBGImage->IsTransparent()) {
            view->SetViewBitmap(mTile);
            view->InvalidateView(nullptr);
            view->UpdateWindow();
        }
    } else if (LastLaidOut()) {
        view->InvalidateView(nullptr);
    }
}

void DocumentGlyph::DrawTiles(DrawPort* port, const ZRect& area)
{
    float width = float(mTileWidth);
    float height = float(mTileHeight);
    if (mTileWidth <= 0 || mTileHeight <= 0 || !mTile)
        return;
    PixelTransfer transfer =
        mBGImage && mBGImage->IsTransparent() ? PixelTransfer::Masked : PixelTransfer::Opaque;
    port->SetGray(0);
    for (float y = std::floor(area.top / height) * height; y < area.bottom; y += height) {
        for (float x = std::floor(area.left / width) * width; x < area.right; x += width) {
            ZRect destination = ZRect(x, y, x + width, y + height) & area;
            ZRect source = destination.OffsetByCopy(-x, -y);
            port->DrawPixels(mTile, source, destination, transfer, DrawCompletion::Asynchronous);
        }
    }
}

void DocumentGlyph::InflateBGImage(Pixels* pixels, int32* width, int32* height, DrawPort* port)
{
    if (mTile || !pixels || *width <= 0 || *height <= 0)
        return;
    mTile = pixels;
    mTileOwned = false;
    if (*width < kMinimumTile || *height < kMinimumTile) {
        int32 across = Repeats(*width);
        int32 down = Repeats(*height);
        PortView* view = PortView::Of(port);
        Pixels* tile = view ? view->NewPixels() : new Pixels;
        // The tile is filled from what the picture holds (a platform buffer's bitmap, not
        // the rows a decoder staged); a wrapped bitmap tells no depth and holds 32 bits.
        int16 depth = pixels->GetDepth() ? pixels->GetDepth() : 32;
        if (tile && tile->Create(*width * across, *height * down, depth)) {
            tile->SetColorTable(pixels->GetColorTable());
            tile->FillWithPattern(pixels, 0, 0);
            mTile = tile;
            mTileOwned = true;
            *width *= across;
            *height *= down;
        } else {
            delete tile;
        }
    }
    mTileWidth = *width;
    mTileHeight = *height;
}

void DocumentGlyph::ForgetTile()
{
    if (mTileOwned)
        delete mTile;
    mTile = nullptr;
    mTileOwned = false;
    mTileWidth = 0;
    mTileHeight = 0;
}
