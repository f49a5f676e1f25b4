/*
 * Shows a picture in the page: a handle loads it, its size comes from the attributes or the
 * handle, and it is drawn as the picture or as a labelled box. Load creates the handle, Idle
 * advances it, and Unload releases it before another load or at destruction. KnowSize links the
 * steps: layout, idling, updates and drawing call it, and it fills in missing sides once the
 * handle can tell them. If layout has stopped waiting by then, it asks the root for a new layout.
 */
#include "layout/ImageGlyph.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "draw/DrawPort.h"
#include "draw/Pixels.h"
#include "html/HTMLTags.h"
#include "images/Image.h"
#include "layout/CellGlyph.h"
#include "layout/DocumentGlyph.h"
#include "layout/LayoutDocument.h"
#include "zel/kernel/OS.h"

namespace {

constexpr const char* kBreakAfter = "@!)/-+:;=>?]}";
// A picture narrower than this (after the 4-pixel margin) shows its box without text.
constexpr float kLeastTextWidth = 32;
// The largest WIDTH and HEIGHT taken: a page can ask for any number, and a picture
// billions of pixels across would cost the page's layout and drawing that much.
constexpr int32 kLargestSide = 32767;

// The last candidate break whose text before it is narrower than `width`; candidates end at
// the first that is not.
int32 LastBreak(const char* text, int32 length, float width, DrawPort* port, bool (*candidate)(char))
{
    // An offset just past the candidate, so the blank or mark stays on the line; 0 means none
    // fits. With 10-pixel characters, "ab cd ef" and width 60, the blanks at 2 and 5 measure 20
    // and 50, so the result is 6; at width 50 it is 3.
    int32 best = 0;
    for (int32 i = 0; i < length; i++) {
        if (!candidate(text[i]))
            continue;
        if (port->TextWidth(text, i) >= width)
            break;
        best = i + 1;
    }
    return best;
}

bool IsBlank(char c)
{
    // The cast matters: isspace is undefined for a negative char.
    return isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsBreakMark(char c)
{
    // strchr also finds the terminating zero, so a zero character is ruled out first.
    return c && strchr(kBreakAfter, c) != nullptr;
}

}  // namespace

// Returns how many characters go on this line. Blanks are preferred to break marks; with noForce,
// 0 reports that neither gives a break.
int32 BreakText(const char* text, int32 length, float width, bool noForce, DrawPort* port)
{
    if (int32 at = LastBreak(text, length, width, port, IsBlank))
        return at;
    if (int32 at = LastBreak(text, length, width, port, IsBreakMark))
        return at;
    if (noForce)
        return 0;
    // Counting from 1 makes a forced break take at least one character of a nonempty text, so a
    // caller's loop moves on.
    for (int32 count = 1; count <= length; count++)
        if (port->TextWidth(text, count) >= width)
            return count;
    return length;
}

ImageGlyph::ImageGlyph(ConnectionManager* manager, ImageCacheFlag cacheFlag, const ZMessenger* worker,
    LayoutDocument* document)
    : SpatialGlyph(document), mAlign(int16(kValueBaseline)), mCacheFlag(cacheFlag), mManager(manager)
{
    SetHasBounds();
    SetDoesDrawing();
    if (worker) {
        mWorker = *worker;
        mHasWorker = true;
    }
    Reset();
    // Replaces the 1 that Reset leaves, so that a new glyph's first ReadyForLayout starts the
    // clock.
    mLayoutWaitStart = 0;
}

ImageGlyph::~ImageGlyph()
{
    Unload();
}

float ImageGlyph::Inset(int16 space) const
{
    // A negative space counts as 0 here.
    return float(GetBorder()) + float(std::max<int16>(space, 0));
}

void ImageGlyph::SetWidth(float width)
{
    SpatialGlyph::SetWidth(width);
    // Marks the side as fixed, so Reset keeps it when the picture is loaded again.
    mWidthGiven = true;
}

void ImageGlyph::SetHeightGiven(float height)
{
    mHeight = height;
    mHeightGiven = true;
}

float ImageGlyph::GetWidth() const
{
    // The stored width is the picture's alone; border and space are added on both sides. A width
    // of 100 with border 2 and space 3 gives 110.
    return mWidth + 2 * Inset(mHSpace);
}

float ImageGlyph::GetHeight() const
{
    return mHeight + 2 * Inset(mVSpace);
}

int32 ImageGlyph::GetBorder() const
{
    // A border of 0 or more was set explicitly and wins, so 0 removes the frame that an anchor
    // would otherwise bring.
    if (mBorder >= 0)
        return mBorder;
    return mAnchor ? 2 : 0;
}

bool ImageGlyph::Floating() const
{
    return mAlign == kValueLeft || mAlign == kValueRight;
}

void ImageGlyph::SetAttribute(int32 code, int32 value, bool relative)
{
    // The value -1 stands for a border of 1; others are clamped to what int16 can hold.
    if (code == kAttrBorder)
        mBorder = int16(value == -1 ? 1 : std::clamp(value, 0, 32767));
    else if (code == kAttrHSpace)
        mHSpace = int16(std::clamp(value, 0, 32767));
    else if (code == kAttrVSpace)
        mVSpace = int16(std::clamp(value, 0, 32767));
    else if (code == kAttrAlign)
        mAlign = int16(value);
    else if (code == kAttrHeight)
        SetHeightGiven(float(std::min(value, kLargestSide)));
    else if (code == kAttrWidth)
        SetWidth(float(std::min(value, kLargestSide)));
    else if (code == kAttrIsMap)
        mIsMap = true;
    else
        SpatialGlyph::SetAttribute(code, value, relative);
}

void ImageGlyph::SetAttributeStr(int32 code, const char* value)
{
    const char* text = value ? value : "";
    if (code == kAttrSrc)
        mSRC = text;
    else if (code == kAttrAlt)
        mALT = text;
    else if (code == kAttrUseMap)
        mUSEMAP = text;
    else if (code == kAttrName)
        mName = text;
    else
        SpatialGlyph::SetAttributeStr(code, value);
}

// Takes the insets off again: a glyph at left 10 with border 2 and space 3 has its picture at left
// 15.
void ImageGlyph::GetImageBounds(ZRect& rect)
{
    GetBounds(&rect);
    float dx = Inset(mHSpace);
    float dy = Inset(mVSpace);
    rect.Set(rect.left + dx, rect.top + dy, rect.right - dx, rect.bottom - dy);
}

void ImageGlyph::Layout(DrawPort*)
{
    // Done before the page reads the width, because GetWidth includes this space.
    if (Floating() && mHSpace < 0)
        mHSpace = 3;
    mLayoutComplete = false;
    mLeft = 0;
    mTop = 0;
    KnowSize();
}

void ImageGlyph::LayoutComplete(DrawPort*)
{
    mLayoutComplete = true;
}

// A given side is kept; the other comes from the picture, not scaled.
bool ImageGlyph::KnowSize()
{
    if (mAborted || (mWidth > 0 && mHeight > 0))
        return true;
    ZRect rect;
    if (!mHandle || !mHandle->GetRect(&rect) || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    if (mWidth <= 0)
        mWidth = rect.right - rect.left;
    if (mHeight <= 0)
        mHeight = rect.bottom - rect.top;
    // -1 means layout went ahead without the size, so what was placed is stale. This runs once per
    // load, since later calls return early with both sides known.
    if (mLayoutWaitStart == -1) {
        for (Glyph* glyph = GetParent(); glyph; glyph = glyph->GetParent()) {
            if (glyph->IsDocument()) {
                static_cast<DocumentGlyph*>(glyph)->SetNeedsRelayout();
                break;
            }
        }
        mLayoutComplete = false;
    }
    return true;
}

bool ImageGlyph::ReadyForLayout()
{
    // mLayoutWaitStart holds the state of the wait: 0 is not started, -1 is given up, and another
    // value is the time it began. Once given up, the glyph stays ready even with no size, so a
    // slow picture can't hold the page back.
    if (KnowSize())
        return true;
    bigtime_t now = system_time();
    if (mLayoutWaitStart == 0) {
        mLayoutWaitStart = now;
        return false;
    }
    if (mLayoutWaitStart == -1)
        return true;
    if (now - mLayoutWaitStart > kLayoutWait) {
        mLayoutWaitStart = -1;
        return true;
    }
    return false;
}

void ImageGlyph::Reset()
{
    mAborted = false;
    mWaiting = false;
    mLayoutComplete = false;
    if (!mHeightGiven)
        mHeight = 0;
    if (!mWidthGiven)
        mWidth = 0;
    // Read as a very early start time, so once the clock is past kLayoutWait the next
    // ReadyForLayout gives up at once instead of waiting afresh.
    mLayoutWaitStart = 1;
}

void ImageGlyph::Unload()
{
    Reset();
    if (mHandle) {
        // The link back to this glyph is cut while the reference is still held; after Dereference
        // the handle may be gone.
        mHandle->ForgetOwner();
        mHandle->Dereference();
        mHandle = nullptr;
    }
}

void ImageGlyph::Load()
{
    if (mSRC.IsEmpty())
        return;
    if (mHandle)
        Unload();
    mHandle = new ImageHandle(this, mSRC, mCacheFlag, mManager, mHasWorker ? &mWorker : nullptr,
        GetDocument() ? GetDocument()->PictureBudget() : nullptr);
    // SetParent may have found the colour before there was a handle to take it.
    if (mBackgroundColorKnown)
        mHandle->SetBackgroundColor(mBackgroundColor);
    mWaiting = !KnowSize();
}

// Works in two stages: a live handle is told to abort and the result is true; with no handle or a
// dead one, the glyph itself is marked aborted and the result is false.
bool ImageGlyph::Abort()
{
    if (mHandle && !mHandle->IsDead()) {
        mHandle->Abort();
        return true;
    }
    // Must come before mAborted is set, because KnowSize then answers true at once and missing
    // sides would stay 0.
    if (!KnowSize()) {
        mWidth = mWidth > 0 ? mWidth : kAbortedSize;
        mHeight = mHeight > 0 ? mHeight : kAbortedSize;
    }
    mAborted = true;
    return false;
}

bool ImageGlyph::IsDead()
{
    // While there is a handle its state decides, and mAborted counts only without one.
    return mHandle ? mHandle->IsDead() : mAborted;
}

bool ImageGlyph::Idle(DrawPort*)
{
    if (IsDead()) {
        // A width that was given or already learned is kept, and so is the height with it.
        if (mWidth == 0) {
            mWidth = kDeadWidth;
            mHeight = kDeadHeight;
        }
        return true;
    }
    if (!mHandle)
        return false;
    KnowSize();
    mHandle->Idle();
    // The handle finds out in its idle step that the image failed: the glyph takes its size
    // now, so that the layout waiting for it goes on in this pass, not one later.
    if (IsDead() && mWidth == 0) {
        mWidth = kDeadWidth;
        mHeight = kDeadHeight;
    }
    return true;
}

bool ImageGlyph::GetComplete()
{
    // Without a handle there is nothing to wait for, so the glyph counts as complete.
    return mAborted || !mHandle || mHandle->Complete();
}

bool ImageGlyph::GetResourceComplete()
{
    return mAborted || !mHandle || mHandle->ResourceComplete();
}

bool ImageGlyph::IsTransparent()
{
    return mHandle && mHandle->IsTransparent();
}

Pixels* ImageGlyph::GetCompletePixels()
{
    // Null until the whole picture is there; DocumentGlyph then makes no tile and tries again at
    // its next background drawing.
    if (!mHandle || !mHandle->Complete())
        return nullptr;
    Image* image = mHandle->GetImage();
    return image ? image->GetPixels() : nullptr;
}

void ImageGlyph::Invalidate(UpdateRegion& region)
{
    std::lock_guard<std::mutex> lock(mUpdateLock);
    mUpdate.Invalidate(region);
}

bool ImageGlyph::GetUpdate(UpdateRegion& out)
{
    if (!mPositionFinal) {
        // Without a size the update can't be placed on the page, so it stays pending for a later
        // call.
        if (!KnowSize())
            return false;
        mPositionFinal = true;
    }
    {
        std::lock_guard<std::mutex> lock(mUpdateLock);
        // Copy and reset share one lock, so a region that Invalidate adds meanwhile is not lost.
        out = mUpdate;
        mUpdate.Reset();
    }
    ZRect picture;
    GetImageBounds(picture);
    // Updates are kept relative to the picture and are moved to page coordinates here, with
    // fractions dropped.
    out.OffsetBy(int32(picture.left), int32(picture.top));
    return out.NonZero();
}

// The page behind a transparent picture: the document's background (its colour and image)
// or the colour of the table cell it stands in.
void ImageGlyph::FindBackground()
{
    mBackgroundImageSet = false;
    mBackgroundColorKnown = false;
    mBackgroundImage = nullptr;
    // The nearest ancestor that knows its background wins; a cell with colour -1 passes the
    // question further up.
    for (Glyph* glyph = this; glyph && !mBackgroundImageSet && !mBackgroundColorKnown; glyph = glyph->GetParent()) {
        if (glyph->IsDocument()) {
            auto* root = static_cast<DocumentGlyph*>(glyph);
            mBackgroundColor = root->GetBGColor();
            mBackgroundColorKnown = true;
            // Null when the document has no image or it isn't an ImageGlyph. An image still
            // loading is remembered here although mBackgroundImageSet stays false, which makes
            // Draw look again.
            mBackgroundImage = dynamic_cast<ImageGlyph*>(root->GetBGImage());
            ImageHandle* background = mBackgroundImage ? mBackgroundImage->GetImageHandle() : nullptr;
            mBackgroundImageSet = mHandle && background && background->Complete() && !background->IsDead();
        } else if (glyph->IsCell() && glyph != this) {
            int32 color = static_cast<CellGlyph*>(glyph)->GetBGColor();
            if (color != -1) {
                mBackgroundColor = color;
                mBackgroundColorKnown = true;
            }
        }
    }
    if (!mBackgroundColorKnown)
        mBackgroundColor = kNoBackground;
}

void ImageGlyph::GiveBackgroundToHandle()
{
    if (!mHandle)
        return;
    // The glyph's position goes along with the image, so this is repeated in Draw once the
    // position is final.
    if (mBackgroundImageSet)
        mHandle->SetBackgroundImage(mBackgroundImage->GetImageHandle(), mLeft, mTop);
    else
        mHandle->SetBackgroundColor(mBackgroundColor);
}

void ImageGlyph::SetParent(Glyph* parent)
{
    // Comes first, because FindBackground climbs through the parent.
    SpatialGlyph::SetParent(parent);
    FindBackground();
    GiveBackgroundToHandle();
}

void ImageGlyph::Draw(DrawPort* port)
{
    if (!KnowSize())
        return;
    mPositionFinal = true;
    // The background behind the glyph, now that its position is final.
    if (mBackgroundImage) {
        FindBackground();
        GiveBackgroundToHandle();
    }
    DrawBorder(false, port);
    // Tested before the handle, since a dead picture can still have one.
    if (IsDead()) {
        DrawAsBox(port, 0x000000, kDeadFill);
    } else if (mHandle) {
        ZRect picture;
        GetImageBounds(picture);
        mHandle->Draw(port, &picture);
    } else {
        DrawAsBox(port, port->GetTextColor(), port->GetBGColor());
    }
}

void ImageGlyph::DrawBorder(bool active, DrawPort* port)
{
    int32 border = GetBorder();
    if (border == 0 || mWidth <= 0 || mHeight <= 0)
        return;
    ZRect rect;
    GetImageBounds(rect);
    // The frame lies around the picture, not over it: with border 2, a picture from 10 to 50 is
    // framed from 8 to 52.
    rect.Set(rect.left - float(border), rect.top - float(border), rect.right + float(border), rect.bottom + float(border));
    if (mAnchor)
        port->SetBorderColor(active);
    else
        port->SetColor(0x000000);
    port->PenSize(float(border), float(border));
    port->FrameRect(rect);
    // The pen belongs to the port and would otherwise stay thick for whatever is drawn next.
    port->PenSize(1, 1);
    if (mAnchor)
        port->SetColor(0x000000);
}

void ImageGlyph::Hilite(int32 state, DrawPort* port)
{
    // Redraws just the border in its active or normal state, in place of the base class's
    // inversion.
    if (mWidth > 0 && mHeight > 0)
        DrawBorder(state != 0, port);
}

void ImageGlyph::GetName(ZString& name) const
{
    if (!mALT.IsEmpty()) {
        name = mALT;
        return;
    }
    // Without ALT text the last part of the source is used: "a/b.gif" gives "b.gif". A source
    // ending in a slash gives an empty name, and the box then stays unfilled.
    const char* slash = strrchr(mSRC.String(), '/');
    name = slash ? slash + 1 : mSRC.String();
}

// The box of a picture not (yet) shown, with its name wrapped inside.
void ImageGlyph::DrawAsBox(DrawPort* port, int32 textColor, int32 fillColor)
{
    ZRect rect;
    GetImageBounds(rect);
    port->DrawBevel(rect);
    Style style;
    style.size = 2;
    style.visited = 1;
    // Set before any text is measured, because the widths and line height below depend on the
    // font.
    port->SetStyle(style);
    ZString name;
    GetName(name);
    if (name.IsEmpty())
        return;
    ZRect inner(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
    port->SetColor(fillColor);
    port->PaintRect(inner);
    // The name is wrapped inside the painted rectangle, not the frame around it.
    float width = inner.right - inner.left - 4;
    // A picture 38 wide leaves 38 - 2 - 4 = 32 and gets text; one 37 wide leaves 31 and stays
    // blank.
    if (width < kLeastTextWidth)
        return;
    port->SetColor(textColor);
    float lineHeight = port->GetFontAscent() + port->GetFontDescent();
    float y = inner.top + 2;
    const char* text = name.String();
    int32 length = name.Length();
    for (int32 line = 0; length > 0; line++) {
        while (length > 0 && IsBlank(*text))
            text++, length--;
        // The first line is drawn even in a box too low for it; later ones must end above the
        // inner bottom.
        if (length == 0 || (line > 0 && y + lineHeight >= inner.bottom))
            break;
        // Takes the whole rest if it fits, else a natural break; the forced break below is used
        // only when there is none, so count is never 0 and the loop ends.
        int32 count = port->TextWidth(text, length) <= width ? length : BreakText(text, length, width, true, port);
        if (count == 0)
            count = BreakText(text, length, width, false, port);
        port->DrawText(inner.left + 4, y, text, count, port->TextWidth(text, count), TextBackground::Transparent);
        text += count;
        length -= count;
        y += lineHeight;
    }
}

bool ImageGlyph::Clicked(float x, float y)
{
    // Kept even for a miss, as GetClickCoord works from the last point tested. Border and space
    // don't count as a hit.
    mClickX = x;
    mClickY = y;
    ZRect picture;
    GetImageBounds(picture);
    return picture.left <= x && x < picture.right && picture.top <= y && y < picture.bottom;
}

bool ImageGlyph::GetClickCoord(float* x, float* y)
{
    // Call after Clicked; the result is relative to the picture's top left corner, inside border
    // and space.
    if (!IsMap())
        return false;
    ZRect picture;
    GetImageBounds(picture);
    *x = mClickX - picture.left;
    *y = mClickY - picture.top;
    return true;
}
