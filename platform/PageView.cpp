/*
 * Shows a document in a scrolling view: it draws the page, lays it out and makes or removes the
 * scroll bars. A change of frame goes through RelayoutView, which reparses, lays out at once or
 * posts a relayout; RealRelayoutView then does the layout, DoWork lets the document go on with its
 * work, and UpdateScrollBars fits the bars to the new size. Draw goes through a pooled bitmap when
 * it can and straight to the view otherwise. Window and document are locked around this work, and
 * a saved scroll position waits in mRestoreX and mRestoreY until the page is large enough.
 */
#include "platform/PageView.h"

#include <algorithm>
#include <cstdio>

#include "document/Document.h"
#include "platform/CachedFont.h"
#include "platform/FormControlView.h"
#include "platform/OffscreenBitmaps.h"
#include "platform/ZelDrawPort.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/ScrollBar.h"
#include "zel/interface/Window.h"

namespace {

constexpr float kWholePage = 1 << 24;

// Holds the view's window locked for a scope (nested locks are fine).
class WindowHold {
public:
    // A view in no window, or a window that cannot be locked, leaves the hold false and nothing to
    // unlock.
    explicit WindowHold(ZView* view) : mWindow(view->Window()), mHeld(mWindow && mWindow->Lock()) {}
    ~WindowHold()
    {
        if (mHeld)
            mWindow->Unlock();
    }
    explicit operator bool() const { return mHeld; }

private:
    ZWindow* mWindow;
    bool mHeld;
};

}  // namespace

PageView::PageView(ZRect frame, const char* name, PageScrolling scrolling, uint32 resizingMode)
    : ZView(frame, name, resizingMode, Z_WILL_DRAW | Z_FRAME_EVENTS | Z_NAVIGABLE),
      mScrolling(scrolling),
      mScrollMode(scrolling == PageScrolling::Never ? kScrollModeNever : kScrollModeAsNeeded)
{
}

PageView::~PageView()
{
    // Setting no document removes the controls, takes the view from the port and drops the
    // reference.
    SetDocument(nullptr);
}

void PageView::SetDocument(Document* document)
{
    // The new document is referenced before the old one is let go, so setting the same document
    // again cannot drop its last reference in between.
    if (document)
        document->Reference();
    // The old page's background tile goes with the page.
    SetViewBitmap(nullptr);
    if (mDocument) {
        // The old page's form controls go with it, though scripts may keep its document.
        if (mDocument != document)
            FormControlView::RemoveControls(this, mDocument);
        // Port() still reaches the old document here. Its port must lose the view before
        // Dereference, after which the document may be gone.
        if (ZelDrawPort* port = Port())
            port->SetView(nullptr);
        mDocument->Dereference();
    }
    mDocument = document;
    // Drawing offscreen, the document paints all of its background itself.
    if (OffscreenBitmaps::Enabled())
        SetViewColor(Z_TRANSPARENT_32_BIT);
    SetLowColor(255, 255, 255);
    if (ZelDrawPort* port = Port()) {
        port->SetView(this);
        port->SetEncoding(mEncoding);
    }
    // The first UpdateDocRect after this redraws the whole view, clearing away what the old page
    // left outside the reported rectangle.
    mFreshDocument = true;
}

ZelDrawPort* PageView::Port() const
{
    // Null without a document, and also when the document draws through another kind of port.
    return mDocument ? dynamic_cast<ZelDrawPort*>(mDocument->GetDrawPort()) : nullptr;
}

void PageView::SetRestorePosition(float x, float y)
{
    // A value of -1 means that no position is waiting in that direction.
    mRestoreX = x;
    mRestoreY = y;
}

void PageView::AttachedToWindow()
{
    // The bar becomes a sibling of this view, so it can be made only once there is a parent or a
    // window to hold it.
    if (mScrolling == PageScrolling::VerticalAlways)
        CreateScrollBar(Z_VERTICAL);
}

void PageView::MessageReceived(ZMessage* message)
{
    if (message->what != kRelayoutView) {
        ZView::MessageReceived(message);
        return;
    }
    // RelayoutView(false) returns early while the frame equals mLastLayout, so the remembered
    // layout is forgotten first.
    ForgetLayout();
    RelayoutView(false);
}

void PageView::Draw(ZRect update)
{
    if (!mDocument) {
        FillRect(update, Z_SOLID_LOW);
        return;
    }
    // The update rectangle names its last pixel, while the document is given the edge past it: 0
    // to 99 becomes 0 to 100.
    ZRect rect(update.left, update.top, update.right + 1, update.bottom + 1);
    WindowHold window(this);
    // While a jump to a fragment is pending, nothing is drawn at a position other than the
    // recorded one.
    if (mFragmentPending && mScrollRecord && *mScrollRecord != Bounds().LeftTop())
        return;
    bool offscreen = OffscreenBitmaps::Enabled() && !mPrinting && !ShowsFrameset();
    if (!mDocument->Lock()) {
        // The fill needs a solid colour, so white is set for it and the transparent low colour put
        // back afterwards.
        if (offscreen)
            SetLowColor(255, 255, 255);
        FillRect(update, Z_SOLID_LOW);
        if (offscreen)
            SetLowColor(Z_TRANSPARENT_32_BIT);
        return;
    }
    SyncOffscreenFlag();
    // The document locked above is unlocked by whichever of the two functions draws it.
    if (!offscreen || !DrawOffscreen(update, rect))
        DrawDirect(rect);
}

// The port's offscreen flag says whether offscreen drawing is on, for the document's layout
// and drawing alike.
void PageView::SyncOffscreenFlag()
{
    if (ZelDrawPort* port = Port())
        port->SetOffscreen(OffscreenBitmaps::Enabled());
}

void PageView::DrawDirect(const ZRect& rect)
{
    mDocument->Draw(rect, !mPrinting);
    mDocument->Unlock();
}

// Draws the document into a pooled bitmap and copies it to the update rectangle; false when
// no bitmap is to be had, with the document still locked.
bool PageView::DrawOffscreen(const ZRect& update, const ZRect& rect)
{
    ZelDrawPort* port = Port();
    ZBitmap* bitmap = port ? OffscreenBitmaps::Request(update.Width(), update.Height()) : nullptr;
    if (!bitmap)
        return false;
    bitmap->Lock();
    ZView* child = bitmap->CountChildren() > 0 ? bitmap->ChildAt(0) : nullptr;
    // Without a child view there is nothing to draw into. The bitmap must go back to the pool, or
    // it would count as lent from then on.
    if (!child) {
        bitmap->Unlock();
        OffscreenBitmaps::Finished(bitmap);
        return false;
    }
    child->SetLowColor(LowColor());
    child->SetHighColor(HighColor());
    // The port draws into the child, scrolled so that the update's corner falls on the bitmap's
    // origin: for an update at (100, 500), that point of the page lands at (0, 0).
    port->SetView(child);
    child->ScrollTo(update.LeftTop());
    mDocument->Draw(rect, true);
    mDocument->Unlock();
    // Sync waits until the drawing has reached the bitmap; copying earlier could show an
    // unfinished page.
    child->Sync();
    // A pooled bitmap may be larger than asked for, so just the part of the update's size is
    // copied.
    DrawBitmap(bitmap, ZRect(0, 0, update.Width(), update.Height()), update);
    port->SetView(this);
    bitmap->Unlock();
    OffscreenBitmaps::Finished(bitmap);
    return true;
}

void PageView::UpdateDocRect(const ZRect& rect)
{
    if (rect.left < 0 || rect.top < 0)
        return;
    WindowHold window(this);
    if (!window)
        return;
    if (mFreshDocument) {
        Invalidate();
        mFreshDocument = false;
    } else {
        Invalidate(rect);
    }
}

ZScrollBar* PageView::Bar(orientation direction) const
{
    return direction == Z_VERTICAL ? mVertical : mHorizontal;
}

void PageView::SetScrolling(int32 mode)
{
    mScrollMode = mode;
    UpdateScrollBars();
}

void PageView::UpdateScrollBars()
{
    // A frameset has no bars of its own.
    if (ShowsFrameset()) {
        DestroyScrollBar(Z_VERTICAL);
        DestroyScrollBar(Z_HORIZONTAL);
    }
    if (!mDocument || !mDocument->LockDocAndWindow())
        return;
    float height = mDocument->GetHeight();
    float used = mDocument->GetUsedWidth();
    UpdateVerticalBar(height, Frame());
    // The frame is read again because the vertical bar may just have come or gone and changed the
    // view's width.
    UpdateHorizontalBar(used, Frame());
    ScrollWithin();
    mDocument->UnlockDocAndWindow();
}

void PageView::UpdateVerticalBar(float docHeight, ZRect frame)
{
    // A page 1200 high in a view 400 high has a range of 800 and a proportion of a third. An empty
    // page takes the proportion 1, which avoids dividing by zero.
    float range = std::max(0.0f, docHeight - frame.Height());
    if (mVertical) {
        bool keep = (range >= 1 && mScrollMode != kScrollModeNever) || mScrollMode == kScrollModeAlways ||
                    (mScrolling == PageScrolling::VerticalAlways && !ShowsFrameset());
        if (keep)
            SetBar(mVertical, range, docHeight > 0 ? frame.Height() / docHeight : 1, frame.Height(), &mRestoreY);
        else
            DestroyScrollBar(Z_VERTICAL);
    } else if ((range > 0 || mScrollMode == kScrollModeAlways) && mScrollMode != kScrollModeNever) {
        CreateScrollBar(Z_VERTICAL);
    } else if (Bounds().top > 0) {
        // With no bar left to scroll back with, the view returns to the top. The base call leaves
        // mScrollRecord as it was.
        ZView::ScrollTo(ZPoint(Bounds().left, 0));
    }
}

// The content is the used width plus a little room past the right edge, but that room alone
// never makes a page overflow: a page exactly as wide as the view (a rule, a table of full
// width) needs no horizontal bar.
float PageView::HorizontalRange(float usedWidth, float frameWidth)
{
    // A width of 600 in a view of 600 gives 0; a width of 610 gives 10 plus kExtraWidth.
    if (usedWidth <= frameWidth)
        return 0;
    return usedWidth + kExtraWidth - frameWidth;
}

void PageView::UpdateHorizontalBar(float usedWidth, ZRect frame)
{
    // The proportion is measured against the content with its extra room, the same width the range
    // is based on.
    float content = usedWidth + kExtraWidth;
    float range = HorizontalRange(usedWidth, frame.Width());
    if (mHorizontal) {
        if ((range >= 1 && mScrollMode != kScrollModeNever) || mScrollMode == kScrollModeAlways)
            SetBar(mHorizontal, range, frame.Width() / content, frame.Width(), &mRestoreX);
        else
            DestroyScrollBar(Z_HORIZONTAL);
    } else if ((range > 0 || mScrollMode == kScrollModeAlways) && mScrollMode != kScrollModeNever) {
        CreateScrollBar(Z_HORIZONTAL);
    } else if (Bounds().left > 0) {
        ZView::ScrollTo(ZPoint(0, Bounds().top));
    }
}

// A saved position is applied once, as soon as the range reaches it.
void PageView::SetBar(ZScrollBar* bar, float range, float proportion, float page, float* restore)
{
    float min = 0;
    float max = 0;
    bar->GetRange(&min, &max);
    if (max != range) {
        bar->SetRange(0, range);
        bar->SetProportion(std::min(1.0f, proportion));
        bar->SetSteps(kSmallStep, page);
    }
    // A saved 900 waits while the range is 500 and is applied when it reaches 1200. Setting it to
    // -1 then keeps later updates from moving the user back.
    if (*restore != -1 && *restore <= range) {
        bar->SetValue(*restore);
        *restore = -1;
    }
}

void PageView::CreateScrollBar(orientation direction)
{
    // A bar that exists is not made twice, and a view that never scrolls gets none even when the
    // scroll mode asks for it.
    if (Bar(direction) || mScrolling == PageScrolling::Never)
        return;
    WindowHold window(this);
    ZRect frame = Frame();
    bool vertical = direction == Z_VERTICAL;
    // The place is taken from the frame before the view shrinks, so the bar covers the strip that
    // the view gives up below.
    ZRect place = vertical ? ZRect(frame.right - 13, frame.top - 1, frame.right + 1, frame.bottom + 1)
                           : ZRect(frame.left - 1, frame.bottom - 13, frame.right + 1, frame.bottom + 1);
    auto* bar = new ZScrollBar(place, "", this, 0, 0, direction);
    if (ZView* parent = Parent())
        parent->AddChild(bar);
    else if (ZWindow* owner = Window())
        owner->AddChild(bar);
    if (vertical) {
        // The pointer is set before UpdateScrollBars runs, which would otherwise find no bar and
        // make another.
        mVertical = bar;
        ResizeBy(-kBarThickness, 0);
        // The other bar is shortened as well, so that the two do not overlap in the corner.
        if (mHorizontal)
            mHorizontal->ResizeBy(-kBarThickness, 0);
    } else {
        mHorizontal = bar;
        ResizeBy(0, -kBarThickness);
        if (mVertical)
            mVertical->ResizeBy(0, -kBarThickness);
    }
    // This gives the new bar its range and looks at the other direction again, since the smaller
    // view may now need a bar there too.
    UpdateScrollBars();
}

void PageView::DestroyScrollBar(orientation direction)
{
    ZScrollBar* bar = Bar(direction);
    if (!bar)
        return;
    WindowHold window(this);
    bar->RemoveSelf();
    delete bar;
    // The resizes mirror those of CreateScrollBar; a change to one must be made in the other, or
    // the view drifts in size.
    if (direction == Z_VERTICAL) {
        mVertical = nullptr;
        ResizeBy(kBarThickness, 0);
        if (mHorizontal)
            mHorizontal->ResizeBy(kBarThickness, 0);
    } else {
        mHorizontal = nullptr;
        ResizeBy(0, kBarThickness);
        if (mVertical)
            mVertical->ResizeBy(0, kBarThickness);
    }
}

void PageView::ResetScrollBars()
{
    WindowHold window(this);
    DestroyScrollBar(Z_HORIZONTAL);
    // A vertical bar that is meant to be there always is kept, except over a frameset.
    if (mScrolling != PageScrolling::VerticalAlways || ShowsFrameset())
        DestroyScrollBar(Z_VERTICAL);
}

// The furthest the view may scroll: the document's size less the view's.
ZPoint PageView::Limit() const
{
    if (!mDocument)
        return ZPoint(0, 0);
    ZRect frame = Frame();
    return ZPoint(HorizontalRange(mDocument->GetUsedWidth(), frame.Width()),
        std::max(0.0f, mDocument->GetHeight() - frame.Height()));
}

void PageView::ScrollWithin()
{
    // A page that became shorter can leave the view past its end: at 500 with a limit of 300, it
    // scrolls back to 300.
    ZPoint limit = Limit();
    ZPoint at = Bounds().LeftTop();
    if (at.x > limit.x || at.y > limit.y)
        ScrollTo(ZPoint(std::min(at.x, limit.x), std::min(at.y, limit.y)));
}

void PageView::ScrollTo(ZPoint where)
{
    // Every position is clamped to the page, so callers may pass one outside it. The record then
    // holds the place reached, not the one asked for.
    ZPoint limit = Limit();
    where.x = std::clamp(where.x, 0.0f, limit.x);
    where.y = std::clamp(where.y, 0.0f, limit.y);
    ZView::ScrollTo(where);
    if (mScrollRecord)
        *mScrollRecord = where;
}

void PageView::MakeVisible(float x, float y)
{
    WindowHold window(this);
    ZRect bounds = Bounds();
    // Each direction is judged alone. It stays put when the point and its margin are in view;
    // otherwise the point is brought to the left or top edge, as far as ScrollTo allows.
    float left = bounds.left <= x && x + kVisibleRightMargin < bounds.right ? bounds.left : x;
    float top = bounds.top <= y && y + kVisibleBottomMargin < bounds.bottom ? bounds.top : y;
    if (left != bounds.left || top != bounds.top)
        ScrollTo(ZPoint(left, top));
}

void PageView::FrameResized(float, float)
{
    // The sizes passed in are not used, as RelayoutView reads the frame itself.
    RelayoutView(false);
}

void PageView::RelayoutView(bool reparse)
{
    {
        // The window is held just for this block and is released before the reparse or relayout
        // begins.
        WindowHold window(this);
        ZRect frame = Frame();
        if (frame == mLastLayout && !reparse)
            return;
        // The frame is recorded before the work starts, so another call with the same frame
        // returns above.
        mLastLayout = frame;
    }
    if (reparse)
        Reparse();
    else if (ShowsFrameset() && !mDocument)
        RealRelayoutView(-1, true);
    else
        PostRelayout();
}

void PageView::RealRelayoutView(float width, bool invalidate)
{
    ZWindow* window = Window();
    if (!window)
        return;
    WindowHold hold(this);
    // The transaction groups the drawing of the steps below. No path returns before
    // EndViewTransaction, and a new one must not either.
    window->BeginViewTransaction();
    // The place shown is kept across the new layout and shown again once the page is long
    // (wide) enough.
    ZRect bounds = Bounds();
    // A position still waiting is left alone; overwriting it with the present place would lose the
    // one that was asked for first.
    if (mRestoreX == -1 && mRestoreY == -1 && (bounds.left > 0 || bounds.top > 0))
        SetRestorePosition(bounds.left, bounds.top);
    if (mDocument && mDocument->Lock()) {
        // A negative width means the view's own width.
        mDocument->Layout(width >= 0 ? width : bounds.Width());
        mDocument->Unlock();
    }
    if (ShowsFrameset()) {
        ZRect frame = Frame().OffsetToCopy(0, 0);
        if (width > 0)
            frame.right = width;
        RelayoutFrames(frame);
    }
    // This comes before UpdateScrollBars, which needs the document's size after the work is done.
    DoWork();
    // Without invalidate, neither the screen nor the bars are brought up to date here.
    if (invalidate) {
        Invalidate();
        UpdateScrollBars();
    }
    window->EndViewTransaction();
}

void PageView::DoWork()
{
    if (!mDocument || !mDocument->Lock())
        return;
    SyncOffscreenFlag();
    // Alone, the view lays out everything that has arrived, not just what it shows.
    ZRect band = Bounds().OffsetToCopy(0, 0);
    // The band begins at the top of the page whatever the scroll position, and its bottom is moved
    // far down.
    band.bottom = kWholePage;
    mDocument->Idle(&band);
    mDocument->Unlock();
}

void PageView::GetFontFromStyle(const Style& style, ZFont* font) const
{
    // The encoding takes part in the choice, so the same style can lead to another font family on
    // a page in another encoding.
    FontChoice choice = CachedFont::GetFontNameAndStyle(style, ZelDrawPort::EncodingToEncodingIndex(mEncoding));
    font->SetFamilyAndStyle(choice.family, choice.styleName);
    font->SetSize(float(choice.size));
}
