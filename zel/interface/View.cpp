/*
 * Keeps a tree of rectangular views, works out which part of each one shows, and sends drawing,
 * geometry changes and archive data through that tree. The link to the screen is mHost: attaching
 * a subtree sets it, detaching clears it. Regions are cached in host coordinates against the
 * host's generation, so code that changes frames, scrolling, hiding or children must call
 * TreeChanged before it reads a region again. Moving, resizing and hiding therefore take the old
 * area first and the new one afterwards, and invalidate both. The public drawing calls meet in
 * Paint, which picks the printed page or the host's surface.
 */
#include "zel/interface/View.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zel/app/ZMessage.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/DragSession.h"
#include "zel/interface/ScrollBar.h"
#include "zel/interface/ViewHost.h"
#include "zel/interface/Window.h"

namespace {

// The region getters return references, so the empty answer for a view without a host has to be an
// object that outlives the call.
const ZRegion kEmptyRegion;

// How far an edge moves when the parent grows by `delta` along its axis.
float EdgeShift(uint32 edge, uint32 farEdge, uint32 center, float delta)
{
    // With a delta of 20, an edge tied to the far side moves 20, one tied to the centre moves 10,
    // and one tied to the near side or to nothing stays.
    if (edge == farEdge)
        return delta;
    if (edge == center)
        return delta / 2;
    return 0;
}

// Regions take whole-number offsets, so a fractional offset is rounded down, not toward zero:
// (10.7, -0.5) shifts the region by (10, -1).
ZRegion OffsetRegion(ZRegion region, ZPoint offset)
{
    region.OffsetBy(int32(std::floor(offset.x)), int32(std::floor(offset.y)));
    return region;
}

}  // namespace

ZView::ZView(ZRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : ZHandler(name), mFrame(frame), mResizingMode(resizingMode), mFlags(flags), mFont(zel_plain_font())
{
}

namespace {

// Shifts fix the byte order as red, green, blue, alpha from the top, so an archive reads the same
// on any machine. Red 0x12, green 0x34, blue 0x56 and alpha 0x78 give 0x12345678. UnpackColor must
// stay its exact inverse.
int32 PackColor(rgb_color c)
{
    return int32((uint32(c.red) << 24) | (uint32(c.green) << 16) | (uint32(c.blue) << 8) | c.alpha);
}

rgb_color UnpackColor(int32 packed)
{
    // The shifts work on the unsigned value, so a red of 0x80 or more, which makes the packed
    // number negative, does not drag sign bits along.
    uint32 v = uint32(packed);
    return make_color(uint8(v >> 24), uint8(v >> 16), uint8(v >> 8), uint8(v));
}

// The interface kit's archivable classes register themselves once, with the first view.
const bool sClassesRegistered = register_interface_classes();

}  // namespace

// Missing fields fall back to an empty-cornered frame at 0, no name, left-top following and no
// flags; a colour that is not in the archive keeps the value the member was built with.
ZView::ZView(ZMessage* archive)
    : ZView(archive->GetRect("_frame", ZRect(0, 0, 0, 0)), archive->GetString("_name", nullptr),
            uint32(archive->GetInt32("_resize_mode", int32(Z_FOLLOW_LEFT_TOP))),
            uint32(archive->GetInt32("_flags", 0)))
{
    (void)sClassesRegistered;
    int32 packed;
    if (archive->FindInt32("_view_color", &packed) == Z_OK)
        SetViewColor(UnpackColor(packed));
    if (archive->FindInt32("_high", &packed) == Z_OK)
        mState.high = UnpackColor(packed);
    if (archive->FindInt32("_low", &packed) == Z_OK)
        mState.low = UnpackColor(packed);
    ZMessage childArchive;
    // Children are added in the order they were stored, which also restores their stacking, since
    // later children lie on top. There is no host yet, so AddChild only links them and runs no
    // hooks.
    for (int32 i = 0; archive->FindMessage("_views", i, &childArchive) == Z_OK; i++) {
        ZView* child = dynamic_cast<ZView*>(instantiate_object(&childArchive));
        if (child != nullptr)
            AddChild(child);
    }
}

ZArchivable* ZView::Instantiate(ZMessage* archive)
{
    return validate_instantiation(archive, "ZView") ? new ZView(archive) : nullptr;
}

// Writes the fields that the archive constructor reads back, so the two must change together.
// Font, pen, drawing mode, scroll origin and hide level are not stored.
status_t ZView::Archive(ZMessage* archive, bool deep) const
{
    status_t status = ZArchivable::Archive(archive, deep);
    if (status != Z_OK)
        return status;
    archive->AddString("class", "ZView");
    if (Name() != nullptr)
        archive->AddString("_name", Name());
    archive->AddRect("_frame", mFrame);
    archive->AddInt32("_resize_mode", int32(mResizingMode));
    archive->AddInt32("_flags", int32(mFlags));
    archive->AddInt32("_view_color", PackColor(ViewColor()));
    archive->AddInt32("_high", PackColor(mState.high));
    archive->AddInt32("_low", PackColor(mState.low));
    // A shallow archive loops over an empty list. A child whose own Archive fails is left out, and
    // the rest of the archive still succeeds.
    for (ZView* child : deep ? mChildren : std::vector<ZView*>()) {
        ZMessage childArchive;
        if (child->Archive(&childArchive, true) == Z_OK)
            archive->AddMessage("_views", childArchive);
    }
    return Z_OK;
}

ZView::~ZView()
{
    // The subclass part is already destroyed here, so the detach hooks that RemoveChild calls on
    // this view are ZView's empty ones. A subclass that depends on its own must be removed from
    // the tree before it is deleted.
    if (mParent != nullptr)
        mParent->RemoveChild(this);
    while (!mChildren.empty()) {
        ZView* child = mChildren.back();
        // Unlinking first clears the child's mParent, so its destructor does not call back into
        // this half-destroyed parent and the loop shortens the list exactly once per child.
        RemoveChild(child);
        delete child;
    }
    // The bars may outlive the view, so they are told to let go of it.
    if (mHorizontalBar != nullptr)
        mHorizontalBar->SetTarget(static_cast<ZView*>(nullptr));
    if (mVerticalBar != nullptr)
        mVerticalBar->SetTarget(static_cast<ZView*>(nullptr));
}

void ZView::AttachedToWindow() {}
void ZView::AllAttached() {}
void ZView::DetachedFromWindow() {}
void ZView::AllDetached() {}
void ZView::Draw(ZRect) {}
void ZView::MouseDown(ZPoint) {}
void ZView::MouseUp(ZPoint) {}
void ZView::MouseMoved(ZPoint, uint32, const ZMessage*) {}
void ZView::KeyUp(const char*, int32) {}
void ZView::Pulse() {}
void ZView::FrameMoved(ZPoint) {}
void ZView::FrameResized(float, float) {}
void ZView::WindowActivated(bool) {}

void ZView::KeyDown(const char* bytes, int32 numBytes)
{
    ZWindow* window = Window();
    if (window == nullptr || numBytes < 1)
        return;
    if (bytes[0] == Z_ENTER) {
        window->PressDefaultButton();
        return;
    }
    if (bytes[0] != Z_TAB)
        return;
    // Shift is read from the message being handled, not from the keyboard's present state; without
    // a current message Tab moves forward.
    ZMessage* current = window->CurrentMessage();
    uint32 modifiers = current != nullptr ? uint32(current->GetInt32("modifiers", 0)) : 0;
    window->NavigateFocus((modifiers & Z_SHIFT_KEY) != 0);
}

void ZView::MakeFocus(bool focus)
{
    // Only asks the window, which keeps the focus; a view outside a window ignores the call.
    // IsFocus compares against the same window state.
    if (ZWindow* window = Window())
        window->SetFocus(this, focus);
}

bool ZView::IsFocus() const
{
    ZWindow* window = Window();
    return window != nullptr && window->CurrentFocus() == this;
}

void ZView::MessageReceived(ZMessage* message)
{
    // A view with at least one bar consumes the wheel message, even if the movement finds no bar
    // to act on; a view with none passes it up the handler chain.
    if (message->what == Z_MOUSE_WHEEL_CHANGED && (mVerticalBar != nullptr || mHorizontalBar != nullptr)) {
        float dy = message->GetFloat("dy", 0);
        float dx = message->GetFloat("dx", 0);
        // Vertical movement wins when there is a vertical bar; otherwise the horizontal bar is
        // used with dx.
        ZScrollBar* bar = (dy != 0 && mVerticalBar != nullptr) ? mVerticalBar : mHorizontalBar;
        float steps = (bar == mVerticalBar && dy != 0) ? dy : dx;
        if (bar != nullptr) {
            float small, large;
            bar->GetSteps(&small, &large);
            // One wheel step counts as three small steps: with a small step of 10, a dy of 2 adds
            // 60 to the bar's value.
            bar->SetValue(bar->Value() + steps * small * 3);
        }
        return;
    }
    ZHandler::MessageReceived(message);
}

// The tree.

void ZView::AddChild(ZView* child, ZView* before)
{
    // A view can have one parent at a time, so a child that is already placed, is a top view or is
    // this view itself is ignored without notice. Remove it from its old parent first.
    if (child == nullptr || child->mParent != nullptr || child->mHost != nullptr || child == this || child->mIsTop)
        return;
    // If `before` is not a child of this view, find returns the end and the new child is appended,
    // on top of the others.
    auto position = std::find(mChildren.begin(), mChildren.end(), before);
    mChildren.insert(before != nullptr ? position : mChildren.end(), child);
    child->mParent = this;
    if (mHost == nullptr)
        return;
    // The whole subtree gets its host first, then cached regions are dropped, and only then do
    // hooks run, so a hook can already use Window(), geometry and drawing. Invalidate comes last
    // and covers what the hooks set up.
    child->AttachTo(mHost);
    mHost->TreeChanged();
    child->CallAttachedHooks();
    child->Invalidate();
}

// Unlinks the child without deleting it; the caller owns it afterwards. Returns false for null or
// for a view that is not a direct child.
bool ZView::RemoveChild(ZView* child)
{
    if (child == nullptr || child->mParent != this)
        return false;
    if (mHost != nullptr) {
        // The area has to be taken while the child still has its host and parent, because its
        // visible region is empty without them. The hooks also run before detaching, so Window()
        // still answers inside them.
        mHost->InvalidateArea(child->VisibleRegion());
        child->CallDetachedHooks();
        child->DetachFromHost();
    }
    mChildren.erase(std::find(mChildren.begin(), mChildren.end(), child));
    child->mParent = nullptr;
    // Siblings that the child used to cover have regions cached without that area, so the
    // generation must move on.
    if (mHost != nullptr)
        mHost->TreeChanged();
    return true;
}

bool ZView::RemoveSelf()
{
    return mParent != nullptr && mParent->RemoveChild(this);
}

ZView* ZView::ChildAt(int32 index) const
{
    return index >= 0 && index < CountChildren() ? mChildren[size_t(index)] : nullptr;
}

ZView* ZView::Parent() const
{
    // The top view is internal to its window or bitmap, so a view directly below it reports no
    // parent. Code here that needs the real chain uses mParent.
    return mParent != nullptr && !mParent->mIsTop ? mParent : nullptr;
}

ZView* ZView::NextSibling() const
{
    if (mParent == nullptr)
        return nullptr;
    auto found = std::find(mParent->mChildren.begin(), mParent->mChildren.end(), this);
    return found + 1 < mParent->mChildren.end() ? *(found + 1) : nullptr;
}

ZView* ZView::PreviousSibling() const
{
    if (mParent == nullptr)
        return nullptr;
    auto found = std::find(mParent->mChildren.begin(), mParent->mChildren.end(), this);
    return found != mParent->mChildren.begin() ? *(found - 1) : nullptr;
}

ZView* ZView::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // The top view is never a result itself, but its descendants are searched.
    if (!mIsTop && Name() != nullptr && strcmp(Name(), name) == 0)
        return const_cast<ZView*>(this);
    for (ZView* child : mChildren) {
        if (ZView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

ZWindow* ZView::Window() const
{
    return mHost != nullptr ? mHost->HostWindow() : nullptr;
}

void ZView::AttachTo(ViewHost* host)
{
    mHost = host;
    // Regions worked out in another host say nothing here, whatever its generation was.
    mVisibleGeneration = 0;
    mDrawingGeneration = 0;
    ZWindow* window = host->HostWindow();
    ZView* parent = Parent();
    if (window != nullptr) {
        window->AddHandler(this);
        // Unhandled messages climb from view to parent view. Parent() hides the top view, so a
        // view directly below it, like the top view itself, passes them straight to the window.
        SetNextHandler(parent != nullptr ? static_cast<ZHandler*>(parent) : window);
    } else {
        SetNextHandler(parent);
    }
    for (ZView* child : mChildren)
        child->AttachTo(host);
}

void ZView::DetachFromHost()
{
    // Children go first, and mHost is cleared last because the host and its window are still
    // needed to forget this view.
    for (ZView* child : mChildren)
        child->DetachFromHost();
    mHost->ViewDetached(this);
    if (ZWindow* window = mHost->HostWindow())
        window->RemoveHandler(this);
    SetNextHandler(nullptr);
    mHost = nullptr;
}

// Makes two passes: AttachedToWindow runs parents before children, then AllAttached runs children
// before parents. By the time a view gets AllAttached, the views below it have had both calls.
void ZView::CallAttachedHooks()
{
    struct Walk {
        static void Attached(ZView* view)
        {
            view->AttachedToWindow();
            // Loops over a copy, because a hook may add or remove children and that would
            // invalidate iterators into mChildren.
            for (ZView* child : std::vector<ZView*>(view->mChildren))
                Attached(child);
        }
        static void All(ZView* view)
        {
            for (ZView* child : std::vector<ZView*>(view->mChildren))
                All(child);
            view->AllAttached();
        }
    };
    Walk::Attached(this);
    Walk::All(this);
}

// Same two passes as for attaching: DetachedFromWindow from the parent down, then AllDetached from
// the children up. RemoveChild calls this while the subtree still has its host.
void ZView::CallDetachedHooks()
{
    struct Walk {
        static void Detached(ZView* view)
        {
            view->DetachedFromWindow();
            for (ZView* child : std::vector<ZView*>(view->mChildren))
                Detached(child);
        }
        static void All(ZView* view)
        {
            for (ZView* child : std::vector<ZView*>(view->mChildren))
                All(child);
            view->AllDetached();
        }
    };
    Walk::Detached(this);
    Walk::All(this);
}

// Geometry.

ZRect ZView::Bounds() const
{
    // Same size as the frame but placed at the scroll origin: a frame from (10, 10) to (110, 60)
    // scrolled to (0, 30) has bounds from (0, 30) to (100, 80).
    return ZRect(mOrigin.x, mOrigin.y, mOrigin.x + mFrame.Width(), mOrigin.y + mFrame.Height());
}

// Gives what must be added to a point in view coordinates to get host coordinates, by summing up
// the parents. A frame at (10, 20) scrolled to (0, 5) inside a parent whose offset is (100, 100)
// gives (110, 115).
ZPoint ZView::HostOffset() const
{
    ZPoint offset = mFrame.LeftTop() - mOrigin;
    if (mParent != nullptr)
        offset += mParent->HostOffset();
    return offset;
}

ZRect ZView::FrameInHost() const
{
    if (mParent == nullptr)
        return mFrame;
    // The frame is in the parent's coordinates, so the parent's offset applies and this view's own
    // scroll origin plays no part.
    ZPoint offset = mParent->HostOffset();
    return mFrame.OffsetByCopy(offset.x, offset.y);
}

// Moves and resizes both end here. The order is old area, new frame, new generation, children,
// invalidation, and the frame hooks last, so hooks see finished geometry.
void ZView::ChangeFrame(const ZRect& frame)
{
    if (frame == mFrame)
        return;
    bool moved = frame.LeftTop() != mFrame.LeftTop();
    bool resized = frame.Width() != mFrame.Width() || frame.Height() != mFrame.Height();
    float dw = frame.Width() - mFrame.Width(), dh = frame.Height() - mFrame.Height();
    ZRegion area;
    // This copies the old region; after the frame changes and the generation moves on, the cached
    // one is rebuilt and the uncovered area would be lost.
    if (mHost != nullptr)
        area = VisibleRegion();
    mFrame = frame;
    if (mHost != nullptr)
        mHost->TreeChanged();
    if (resized) {
        // A child's hook may remove or delete its siblings: each is checked before its turn.
        for (ZView* child : std::vector<ZView*>(mChildren)) {
            // Only pointers are compared here, so a child that has been deleted is not touched.
            if (std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end())
                child->ParentResized(dw, dh);
        }
    }
    if (mHost != nullptr) {
        // Old and new area together: the old part shows what lies behind, the new part shows the
        // view in its new place.
        area.Include(VisibleRegion());
        mHost->InvalidateArea(area);
    }
    if ((mFlags & Z_FRAME_EVENTS) != 0) {
        if (moved)
            FrameMoved(mFrame.LeftTop());
        if (resized)
            FrameResized(mFrame.Width(), mFrame.Height());
    }
}

void ZView::MoveTo(ZPoint where)
{
    ChangeFrame(mFrame.OffsetToCopy(where.x, where.y));
}

void ZView::ResizeTo(float width, float height)
{
    if (std::isnan(width) || std::isnan(height))
        return;
    // Negative sizes become 0, so right and bottom never fall before left and top.
    ChangeFrame(ZRect(mFrame.left, mFrame.top, mFrame.left + std::max(width, 0.0f), mFrame.top + std::max(height, 0.0f)));
}

void ZView::ParentResized(float dw, float dh)
{
    // Unpacks the four fields in the order z_resizing_mode packs them. 0x1234 gives top 1, left 2,
    // bottom 3 and right 4, so when the parent grows by 20 across, left stays, right moves 20 and
    // the view widens by 20.
    uint32 top = (mResizingMode >> 12) & 0xf, left = (mResizingMode >> 8) & 0xf;
    uint32 bottom = (mResizingMode >> 4) & 0xf, right = mResizingMode & 0xf;
    ZRect frame = mFrame;
    frame.left += EdgeShift(left, Z_EDGE_RIGHT, Z_EDGE_H_CENTER, dw);
    frame.right += EdgeShift(right, Z_EDGE_RIGHT, Z_EDGE_H_CENTER, dw);
    frame.top += EdgeShift(top, Z_EDGE_BOTTOM, Z_EDGE_V_CENTER, dh);
    frame.bottom += EdgeShift(bottom, Z_EDGE_BOTTOM, Z_EDGE_V_CENTER, dh);
    // A parent that shrinks a lot can push the far edge past the near one; the size then stops at
    // 0 instead of turning negative.
    frame.right = std::max(frame.right, frame.left);
    frame.bottom = std::max(frame.bottom, frame.top);
    ChangeFrame(frame);
}

void ZView::ScrollTo(ZPoint where)
{
    if (std::isnan(where.x) || std::isnan(where.y) || where == mOrigin)
        return;
    // The origin is stored before the bars are told, so a ScrollTo that comes back with the same
    // point returns at the check above instead of going round again.
    mOrigin = where;
    if (mHost != nullptr) {
        mHost->TreeChanged();
        mHost->InvalidateArea(VisibleRegion());
    }
    if (mHorizontalBar != nullptr)
        mHorizontalBar->SetValue(where.x);
    if (mVerticalBar != nullptr)
        mVerticalBar->SetValue(where.y);
}

void ZView::SetFlags(uint32 flags)
{
    mFlags = flags;
}

// Hiding is counted: after two Hide calls and one Show the level is 1 and the view stays hidden.
// Only a change between hidden and shown redraws anything.
void ZView::ChangeHideLevel(int32 delta)
{
    ZRegion area;
    // A hidden view has an empty visible region, so for Hide the area must be taken before the
    // level changes; for Show it is the region read afterwards that counts.
    if (mHost != nullptr)
        area = VisibleRegion();
    bool wasHidden = mHideLevel > 0;
    mHideLevel += delta;
    if (mHost == nullptr || wasHidden == (mHideLevel > 0))
        return;
    mHost->TreeChanged();
    area.Include(VisibleRegion());
    mHost->InvalidateArea(area);
}

void ZView::Show()
{
    ChangeHideLevel(-1);
}

void ZView::Hide()
{
    ChangeHideLevel(1);
}

bool ZView::IsHidden() const
{
    // Walks mParent, not Parent(), so that the top view's own hide level counts too.
    for (const ZView* view = this; view != nullptr; view = view->mParent) {
        if (view->mHideLevel > 0)
            return true;
    }
    ZWindow* window = Window();
    return window != nullptr && window->IsHidden();
}

void ZView::GetPreferredSize(float* width, float* height)
{
    if (width != nullptr)
        *width = mFrame.Width();
    if (height != nullptr)
        *height = mFrame.Height();
}

void ZView::ResizeToPreferred()
{
    float width, height;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

// Coordinates.

ZPoint ZView::ConvertToWindow(ZPoint point) const
{
    return point + HostOffset();
}

ZRect ZView::ConvertToWindow(ZRect rect) const
{
    ZPoint offset = HostOffset();
    return rect.OffsetByCopy(offset.x, offset.y);
}

ZPoint ZView::ConvertFromWindow(ZPoint point) const
{
    return point - HostOffset();
}

ZPoint ZView::ConvertToScreen(ZPoint point) const
{
    ZWindow* window = Window();
    // Without a window there is no screen position to add, so the result stays in host
    // coordinates, such as those of a bitmap.
    return ConvertToWindow(point) + (window != nullptr ? window->Frame().LeftTop() : ZPoint());
}

ZRect ZView::ConvertToScreen(ZRect rect) const
{
    // Conversions only shift, never scale, so moving the left-top corner is enough and the size is
    // kept.
    ZPoint corner = ConvertToScreen(rect.LeftTop());
    return rect.OffsetToCopy(corner.x, corner.y);
}

ZPoint ZView::ConvertFromScreen(ZPoint point) const
{
    ZWindow* window = Window();
    return ConvertFromWindow(point - (window != nullptr ? window->Frame().LeftTop() : ZPoint()));
}

ZRect ZView::ConvertFromScreen(ZRect rect) const
{
    ZPoint corner = ConvertFromScreen(rect.LeftTop());
    return rect.OffsetToCopy(corner.x, corner.y);
}

ZPoint ZView::ConvertToParent(ZPoint point) const
{
    // For a frame at (10, 10) scrolled to (0, 30), the point (5, 35) becomes (15, 15) in the
    // parent; ConvertFromParent undoes this.
    return point - mOrigin + mFrame.LeftTop();
}

ZRect ZView::ConvertToParent(ZRect rect) const
{
    ZPoint corner = ConvertToParent(rect.LeftTop());
    return rect.OffsetToCopy(corner.x, corner.y);
}

ZPoint ZView::ConvertFromParent(ZPoint point) const
{
    return point - mFrame.LeftTop() + mOrigin;
}

ZRect ZView::ConvertFromParent(ZRect rect) const
{
    ZPoint corner = ConvertFromParent(rect.LeftTop());
    return rect.OffsetToCopy(corner.x, corner.y);
}

// Clipping: regions in host coordinates, rebuilt when the tree changes.

const ZRegion& ZView::VisibleRegion() const
{
    if (mHost == nullptr)
        return kEmptyRegion;
    // The reference returned is to a member that a later rebuild overwrites, so a caller that
    // needs the region across a tree change must copy it.
    if (mVisibleGeneration == mHost->Generation())
        return mVisible;
    mVisible.MakeEmpty();
    if (mHideLevel == 0 && (mIsTop || mParent != nullptr)) {
        mVisible.Set(FrameInHost());
        if (mParent != nullptr) {
            // The recursion brings in all ancestors: a hidden or clipped parent limits the whole
            // subtree below it.
            mVisible.IntersectWith(mParent->VisibleRegion());
            // Later siblings lie on top.
            auto self = std::find(mParent->mChildren.begin(), mParent->mChildren.end(), this);
            for (auto sibling = self + 1; sibling < mParent->mChildren.end(); ++sibling) {
                if ((*sibling)->mHideLevel == 0)
                    mVisible.Exclude((*sibling)->FrameInHost());
            }
        }
    }
    mVisibleGeneration = mHost->Generation();
    return mVisible;
}

// The visible region minus the frames of the children that are not hidden, which is why a parent
// cannot paint over its children. It is cached by the same rule as VisibleRegion but with its own
// generation.
const ZRegion& ZView::DrawingRegion() const
{
    if (mHost == nullptr)
        return kEmptyRegion;
    if (mDrawingGeneration == mHost->Generation())
        return mDrawing;
    mDrawing = VisibleRegion();
    for (ZView* child : mChildren) {
        if (child->mHideLevel == 0)
            mDrawing.Exclude(child->FrameInHost());
    }
    mDrawingGeneration = mHost->Generation();
    return mDrawing;
}

// Narrows the drawing region by the caller's own limit and, while the host is running an update,
// by the area being updated.
ZRegion ZView::ClippingRegion() const
{
    ZRegion clip = DrawingRegion();
    // The caller's limit is stored in view coordinates and shifted only now, so it follows the
    // view when it moves or scrolls.
    if (mUserClip)
        clip.IntersectWith(OffsetRegion(*mUserClip, HostOffset()));
    if (mHost != nullptr && mHost->CurrentUpdate() != nullptr)
        clip.IntersectWith(*mHost->CurrentUpdate());
    return clip;
}

void ZView::ConstrainClippingRegion(const ZRegion* region)
{
    if (region != nullptr)
        mUserClip = *region;
    else
        mUserClip.reset();
}

void ZView::GetClippingRegion(ZRegion* region) const
{
    if (region == nullptr)
        return;
    // Floors before negating, so this exactly undoes the shift in ClippingRegion. An offset of
    // 10.7 shifts by 10 there and by -10 here; flooring -10.7 would give -11.
    ZPoint offset = HostOffset();
    *region = OffsetRegion(ClippingRegion(), ZPoint(-std::floor(offset.x), -std::floor(offset.y)));
}

// Drawing.

template <typename Operation>
void ZView::Paint(Operation operation)
{
    // While PrintTree has set a target, drawing goes to the page with the page's offset and clip,
    // and the host is neither needed nor told.
    if (mPrint != nullptr) {
        Painter painter(mPrint->surface, mPrint->offset, mPrint->clip, mState);
        operation(painter);
        return;
    }
    if (mHost == nullptr)
        return;
    ZRegion clip = ClippingRegion();
    // With nothing to draw on, the operation is not run at all, so callers must not rely on it for
    // side effects such as moving the pen.
    if (clip.CountRects() == 0)
        return;
    ZRect touched;
    {
        Painter painter(mHost->DrawingSurface(), HostOffset(), clip, mState);
        operation(painter);
        // The touched area is read while the painter exists; the painter is gone before the host
        // hears of the drawing.
        touched = painter.Touched();
    }
    if (touched.IsValid())
        mHost->NoteDrawn(touched);
}

void ZView::SetPenSize(float size)
{
    mState.penSize = (std::isnan(size) || size < 0) ? 0 : size;
}

void ZView::SetFont(const ZFont* font, uint32 mask)
{
    if (font == nullptr)
        return;
    // A full mask replaces the font as a whole; a partial one copies just the named properties and
    // leaves the others as they were.
    if ((mask & Z_FONT_ALL) == Z_FONT_ALL) {
        mFont = *font;
        return;
    }
    if ((mask & Z_FONT_FAMILY_AND_STYLE) != 0) {
        font_family family;
        font_style style;
        font->GetFamilyAndStyle(&family, &style);
        mFont.SetFamilyAndStyle(family, style);
    }
    if ((mask & Z_FONT_SIZE) != 0)
        mFont.SetSize(font->Size());
    if ((mask & Z_FONT_SPACING) != 0)
        mFont.SetSpacing(font->Spacing());
}

void ZView::GetFont(ZFont* font) const
{
    if (font != nullptr)
        *font = mFont;
}

void ZView::StrokeLine(ZPoint to, const pattern& fill)
{
    StrokeLine(mPen, to, fill);
}

void ZView::StrokeLine(ZPoint from, ZPoint to, const pattern& fill)
{
    Paint([&](Painter& painter) { painter.StrokeLine(from, to, fill); });
    // The pen moves even if the line was clipped away or the view has no host, so a chain of
    // StrokeLine(to) calls keeps its shape.
    mPen = to;
}

void ZView::BeginLineArray(int32 count)
{
    mLineArray.clear();
    // The count is only a hint for reserving memory: more lines may still be added. Clamping stops
    // a negative count from turning into a huge size.
    mLineArray.reserve(size_t(std::clamp(count, 0, 4096)));
    mInLineArray = true;
}

void ZView::AddLine(ZPoint from, ZPoint to, rgb_color color)
{
    if (mInLineArray)
        mLineArray.push_back(LineSegment{from, to, color});
}

void ZView::EndLineArray()
{
    if (!mInLineArray)
        return;
    mInLineArray = false;
    // All the collected lines go through one Paint call, so the clip is worked out once for the
    // array; each line brings its own colour.
    Paint([&](Painter& painter) {
        for (const LineSegment& line : mLineArray) {
            painter.SetHighColor(line.color);
            painter.StrokeLine(line.from, line.to, Z_SOLID_HIGH);
        }
    });
    mLineArray.clear();
}

void ZView::StrokeRect(ZRect rect, const pattern& fill)
{
    Paint([&](Painter& painter) { painter.StrokeRect(rect, fill); });
}

void ZView::FillRect(ZRect rect, const pattern& fill)
{
    Paint([&](Painter& painter) { painter.FillRect(rect, fill); });
}

void ZView::FillRegion(const ZRegion* region, const pattern& fill)
{
    if (region != nullptr)
        Paint([&](Painter& painter) { painter.FillRegion(*region, fill); });
}

void ZView::InvertRect(ZRect rect)
{
    drawing_mode mode = mState.mode;
    // The mode is swapped only for this one fill, which draws before it returns, and the caller's
    // mode is put back.
    mState.mode = Z_OP_INVERT;
    FillRect(rect);
    mState.mode = mode;
}

void ZView::StrokeEllipse(ZRect rect, const pattern& fill)
{
    Paint([&](Painter& painter) { painter.StrokeEllipse(rect, fill); });
}

void ZView::StrokeEllipse(ZPoint center, float xRadius, float yRadius, const pattern& fill)
{
    // The radii reach out from the centre on both sides: centre (50, 50) with radii 10 and 5 gives
    // the rectangle from (40, 45) to (60, 55).
    StrokeEllipse(ZRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), fill);
}

void ZView::FillEllipse(ZRect rect, const pattern& fill)
{
    Paint([&](Painter& painter) { painter.FillEllipse(rect, fill); });
}

void ZView::FillEllipse(ZPoint center, float xRadius, float yRadius, const pattern& fill)
{
    FillEllipse(ZRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), fill);
}

void ZView::StrokeArc(ZRect rect, float startAngle, float arcAngle, const pattern& fill)
{
    Paint([&](Painter& painter) { painter.StrokeArc(rect, startAngle, arcAngle, fill); });
}

void ZView::FillArc(ZRect rect, float startAngle, float arcAngle, const pattern& fill)
{
    Paint([&](Painter& painter) { painter.FillArc(rect, startAngle, arcAngle, fill); });
}

void ZView::StrokePolygon(const ZPoint* points, int32 count, bool closed, const pattern& fill)
{
    if (points == nullptr || count < 1)
        return;
    std::vector<ZPoint> list(points, points + count);
    Paint([&](Painter& painter) { painter.StrokePolygon(list, closed, fill); });
}

void ZView::FillPolygon(const ZPoint* points, int32 count, const pattern& fill)
{
    // Fewer than three points enclose no area; StrokePolygon, in contrast, accepts a single point.
    if (points == nullptr || count < 3)
        return;
    std::vector<ZPoint> list(points, points + count);
    Paint([&](Painter& painter) { painter.FillPolygon(list, fill); });
}

void ZView::DrawString(const char* text)
{
    DrawString(text, text != nullptr ? int32(strlen(text)) : 0, mPen);
}

void ZView::DrawString(const char* text, ZPoint where)
{
    DrawString(text, text != nullptr ? int32(strlen(text)) : 0, where);
}

void ZView::DrawString(const char* text, int32 length)
{
    DrawString(text, length, mPen);
}

void ZView::DrawString(const char* text, int32 length, ZPoint where)
{
    // Empty text still puts the pen at the start position, as if a string of width 0 had been
    // drawn.
    if (text == nullptr || length <= 0) {
        mPen = where;
        return;
    }
    // The length is an upper limit: a terminating zero before it ends the string early.
    length = int32(strnlen(text, size_t(length)));
    // Measured beforehand because Paint may skip the operation when everything is clipped; the pen
    // must still advance. If drawing happens, the painter's own width replaces this one.
    float width = mFont.StringWidth(text, length);
    Paint([&](Painter& painter) { width = painter.DrawString(text, length, where, mFont); });
    mPen = ZPoint(where.x + width, where.y);
}

void ZView::DrawBitmap(const ZBitmap* bitmap, ZRect source, ZRect destination)
{
    if (bitmap != nullptr)
        Paint([&](Painter& painter) { painter.DrawBitmap(*bitmap, source, destination); });
}

void ZView::DrawBitmap(const ZBitmap* bitmap, ZRect destination)
{
    if (bitmap != nullptr)
        DrawBitmap(bitmap, bitmap->Bounds(), destination);
}

void ZView::DrawBitmap(const ZBitmap* bitmap, ZPoint where)
{
    // Draws at the bitmap's own size, with its left-top corner at the given point.
    if (bitmap != nullptr)
        DrawBitmap(bitmap, bitmap->Bounds(), bitmap->Bounds().OffsetToCopy(where.x, where.y));
}

void ZView::DrawBitmap(const ZBitmap* bitmap)
{
    // Starts at the pen but, unlike strings and lines, leaves it where it was.
    DrawBitmap(bitmap, mPen);
}

void ZView::DrawBitmapAsync(const ZBitmap* bitmap, ZRect source, ZRect destination)
{
    DrawBitmap(bitmap, source, destination);
}

void ZView::DrawBitmapAsync(const ZBitmap* bitmap, ZRect destination)
{
    DrawBitmap(bitmap, destination);
}

void ZView::DrawBitmapAsync(const ZBitmap* bitmap, ZPoint where)
{
    DrawBitmap(bitmap, where);
}

// Invalidation and updates.

void ZView::Invalidate()
{
    Invalidate(Bounds());
}

void ZView::Invalidate(ZRect rect)
{
    if (mHost == nullptr || !rect.IsValid())
        return;
    ZRegion area(ConvertToWindow(rect));
    // Cut with the visible region, not the drawing region, so the area includes the children lying
    // in it and they are drawn again too.
    area.IntersectWith(VisibleRegion());
    if (area.CountRects() > 0)
        mHost->InvalidateArea(area);
}

void ZView::Invalidate(const ZRegion* region)
{
    if (mHost == nullptr || region == nullptr)
        return;
    ZRegion area = OffsetRegion(*region, HostOffset());
    area.IntersectWith(VisibleRegion());
    if (area.CountRects() > 0)
        mHost->InvalidateArea(area);
}

void ZView::Flush() const
{
    if (ZWindow* window = Window())
        window->Flush();
}

void ZView::Sync() const
{
    if (ZWindow* window = Window())
        window->Sync();
}

// Called by the window for its top view: fills each touched view with its view colour and
// lets it draw, parents before children.
void ZView::DrawTree(const ZRegion& update)
{
    if (mHideLevel > 0)
        return;
    // Children are already left out of this region, so the fill below does not flash over them;
    // they fill their own areas when the recursion reaches them.
    ZRegion area = DrawingRegion();
    area.IntersectWith(update);
    if (area.CountRects() > 0) {
        ZPoint offset = HostOffset();
        if (rgb_color color = ViewColor(); color != Z_TRANSPARENT_32_BIT) {
            DrawState fill;
            fill.high = color;
            // The area is already in host coordinates, so this painter gets a zero offset, unlike
            // the ones that draw for the view.
            Painter painter(mHost->DrawingSurface(), ZPoint(), area, fill);
            painter.FillRegion(area, Z_SOLID_HIGH);
            mHost->NoteDrawn(area.Frame());
        }
        if (mViewBitmap != nullptr && mViewBitmap->IsValid())
            TileViewBitmap(area, offset);
        // Draw gets one rectangle around the area, which may be larger than the area itself; Paint
        // clips to the exact region. The top view is asked to draw even without Z_WILL_DRAW.
        if ((mFlags & Z_WILL_DRAW) != 0 || mIsTop)
            Draw(area.Frame().OffsetByCopy(-std::floor(offset.x), -std::floor(offset.y)));
    }
    for (ZView* child : std::vector<ZView*>(mChildren)) {
        // Draw may have taken a child out of the tree; one that no longer has this host is passed
        // over.
        if (child->mHost == mHost)
            child->DrawTree(update);
    }
}

// Works without a host: offset and clip are handed down as arguments instead of being read from
// cached regions. Children are painted after their parent and in list order, so later ones cover
// earlier ones.
void ZView::PrintTree(cairo_surface_t* surface, ZPoint offset, const ZRegion& clip)
{
    if (mHideLevel > 0 || clip.CountRects() == 0)
        return;
    if (rgb_color color = ViewColor(); color != Z_TRANSPARENT_32_BIT) {
        DrawState fill;
        fill.high = color;
        Painter painter(surface, ZPoint(), clip, fill);
        painter.FillRegion(clip, Z_SOLID_HIGH);
    }
    if ((mFlags & Z_WILL_DRAW) != 0) {
        PrintTarget target{surface, offset, clip};
        // Points at a local variable, so it is valid only during this Draw and must be cleared
        // right after it; until then every Paint in the view goes to the page.
        mPrint = &target;
        Draw(clip.Frame().OffsetByCopy(-offset.x, -offset.y));
        mPrint = nullptr;
    }
    for (ZView* child : mChildren) {
        // The scroll origin moves the child's contents but not its clip. With an offset of (50,
        // 50), a child at (10, 10) scrolled to (0, 30) gets the offset (60, 30), while its clip
        // still starts at (60, 60).
        ZPoint childOffset = offset + child->mFrame.LeftTop() - child->mOrigin;
        ZRegion childClip(child->mFrame.OffsetByCopy(offset.x, offset.y));
        childClip.IntersectWith(clip);
        child->PrintTree(surface, childOffset, childClip);
    }
}

// Tiles from the view's coordinate origin, every tile that meets the area.
void ZView::TileViewBitmap(const ZRegion& area, ZPoint offset)
{
    ZRect tile = mViewBitmap->Bounds();
    // A rectangle's edges are both inside it, so bounds from 0 to 15 cover 16 pixels; the tile
    // drawn below ends at x + width - 1 for the same reason.
    float width = tile.Width() + 1;
    float height = tile.Height() + 1;
    ZPoint origin = offset;
    ZRect frame = area.Frame();
    DrawState state;
    state.mode = Z_OP_OVER;
    Painter painter(mHost->DrawingSurface(), origin, area, state);
    // Finds the last tile edge at or before the area. With width 16, origin 10 and an area
    // starting at 50, 40 / 16 rounds down to 2, so x starts at 32, which is 42 in the host.
    // Rounding down also holds left of the origin.
    float firstX = std::floor((frame.left - origin.x) / width) * width;
    float firstY = std::floor((frame.top - origin.y) / height) * height;
    for (float y = firstY; y + origin.y <= frame.bottom; y += height) {
        for (float x = firstX; x + origin.x <= frame.right; x += width)
            painter.DrawBitmap(*mViewBitmap, tile, ZRect(x, y, x + width - 1, y + height - 1));
    }
    mHost->NoteDrawn(frame);
}

ZView* ZView::ViewAt(ZPoint hostPoint)
{
    // The frame test comes before the children, so a part of a child that sticks out of its parent
    // cannot be hit. The top view skips the test and answers for any point.
    if (mHideLevel > 0 || (!mIsTop && !FrameInHost().Contains(hostPoint)))
        return nullptr;
    // Goes backwards because later children lie on top, so the topmost view under the point wins.
    for (auto child = mChildren.rbegin(); child != mChildren.rend(); ++child) {
        if (ZView* found = (*child)->ViewAt(hostPoint))
            return found;
    }
    return this;
}

// Appends views parent first and then in child order. A hidden view drops its whole subtree from
// the list.
void ZView::CollectNavigable(std::vector<ZView*>& views)
{
    if (mHideLevel > 0)
        return;
    if (!mIsTop && (mFlags & (Z_NAVIGABLE | Z_NAVIGABLE_JUMP)) != 0)
        views.push_back(this);
    for (ZView* child : mChildren)
        child->CollectNavigable(views);
}

// Events.

void ZView::GetMouse(ZPoint* location, uint32* buttons, bool)
{
    ZPoint where;
    uint32 held = 0;
    if (ZWindow* window = Window()) {
        // Pending drawing is flushed first, so a loop that polls the mouse while it draws shows
        // its progress.
        window->FlushDrawing();
        window->GetPointer(&where, &held);
        where = ConvertFromWindow(where);
    }
    if (location != nullptr)
        *location = where;
    if (buttons != nullptr)
        *buttons = held;
}

status_t ZView::SetMouseEventMask(uint32 mask, uint32)
{
    ZWindow* window = Window();
    if (window == nullptr)
        return Z_NO_INIT;
    // The last argument separates this mask, which lasts until the buttons are released, from the
    // lasting one that SetEventMask passes with false.
    window->SetMouseEventMask(this, mask, true);
    return Z_OK;
}

status_t ZView::SetEventMask(uint32 mask, uint32)
{
    // The mask is kept even without a window, so EventMask() reports it and the call still
    // succeeds, unlike SetMouseEventMask.
    mEventMask = mask;
    ZWindow* window = Window();
    if (window != nullptr)
        window->SetMouseEventMask(this, mask, false);
    return Z_OK;
}

void ZView::DragMessage(const ZMessage* message, ZRect, ZHandler* replyTo)
{
    ZWindow* window = Window();
    if (message == nullptr || window == nullptr)
        return;
    // The buttons as the message being handled saw them: the pointer may have moved on.
    ZPoint where;
    uint32 buttons = 0;
    window->GetPointer(&where, &buttons);
    ZMessage* current = window->CurrentMessage();
    // If the mouse message carries no button field, the state just read from the pointer stands.
    if (current != nullptr && (current->what == Z_MOUSE_DOWN || current->what == Z_MOUSE_MOVED))
        buttons = uint32(current->GetInt32("buttons", int32(buttons)));
    // No drag starts when no button was down, since there would be no release to end it.
    if (buttons != 0)
        DragSession::Start(*message, ZMessenger(replyTo != nullptr ? replyTo : this));
}

ZScrollBar* ZView::ScrollBar(orientation direction) const
{
    return direction == Z_HORIZONTAL ? mHorizontalBar : mVerticalBar;
}

void ZView::SetScrollBar(ZScrollBar* bar, orientation direction)
{
    (direction == Z_HORIZONTAL ? mHorizontalBar : mVerticalBar) = bar;
}
