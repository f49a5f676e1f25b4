/*
 * Shows one tab's view at a time by moving it in and out of a container view. Select is the centre
 * of it: adding or removing a tab, clicks and arrow keys go through it, and it detaches the old
 * view before attaching the new one. Whether a view has a parent or window decides who deletes it,
 * so views must be detached before their tab is destroyed or handed back. mSelection is -1 while
 * no tab is selected.
 */
#include "zel/interface/TabView.h"

#include <algorithm>
#include <cmath>

#include "zel/interface/ControlLook.h"

namespace {

constexpr float kTabWidth = 100;  // the usual width
constexpr float kTabPadding = 20;

}  // namespace

ZTab::ZTab(ZView* contents) : mView(contents)
{
}

ZTab::~ZTab()
{
    // A view with a parent or a window belongs to that hierarchy; deleting it here as well would
    // free it twice.
    if (mView != nullptr && mView->Parent() == nullptr && mView->Window() == nullptr)
        delete mView;
}

const char* ZTab::Label() const
{
    // The name is looked up at each call, so an unlabelled tab follows a later change of its view
    // or of the view's name.
    if (mLabel.empty() && mView != nullptr && mView->Name() != nullptr)
        return mView->Name();
    return mLabel.c_str();
}

void ZTab::SetView(ZView* view)
{
    if (mView != nullptr && mView->Parent() == nullptr && mView->Window() == nullptr)
        delete mView;
    mView = view;
}

// The one-argument StrokeLine calls carry on from where the last line ended, so their order draws
// left, top and right edges in one path. The bottom edge is left out for the selected tab, which
// makes it look joined to the container below.
void ZTab::DrawTab(ZView* owner, ZRect frame, bool selected)
{
    owner->SetHighColor(selected ? owner->ViewColor() : tint_color(owner->ViewColor(), 1.1f));
    owner->FillRect(frame.InsetByCopy(1, 1));
    owner->SetHighColor(ui_color(Z_CONTROL_BORDER_COLOR));
    owner->StrokeLine(frame.LeftBottom(), frame.LeftTop());
    owner->StrokeLine(frame.RightTop());
    owner->StrokeLine(frame.RightBottom());
    if (!selected)
        owner->StrokeLine(frame.LeftBottom());
    float width = owner->StringWidth(Label());
    float x = std::floor(frame.left + (frame.Width() + 1 - width) / 2);
    ControlLook::DrawLabel(owner, Label(), ZPoint(x, ControlLook::CenteredBaseline(owner, frame)), mEnabled);
}

ZTabView::ZTabView(ZRect frame, const char* name, button_width width, uint32 resizingMode, uint32 flags)
    : ZView(frame, name, resizingMode, flags), mWidth(width)
{
    // Set before the container is made, since the container copies this colour below.
    SetViewColor(ui_color(Z_PANEL_BACKGROUND_COLOR));
    mTabHeight = ControlLook::LineHeight(this) + 8;
    ZRect bounds = Bounds();
    // The container stays one pixel inside the left, right and bottom edges, which leaves room for
    // the border that Draw strokes.
    mContainer = new ZView(ZRect(1, mTabHeight, bounds.right - 1, bounds.bottom - 1), "view container",
                           Z_FOLLOW_ALL, Z_WILL_DRAW);
    mContainer->SetViewColor(ViewColor());
    AddChild(mContainer);
}

ZTabView::~ZTabView()
{
    // The shown view is the container's child and goes with it; the others go with their tabs.
    if (ZView* shown = ViewForTab(mSelection))
        shown->RemoveSelf();
    // The detached view has no parent now, so its tab's destructor deletes it; the container
    // itself is left to the base class.
    mTabs.clear();
}

// Takes ownership of the tab. While nothing is selected, an addition tries tab 0; Select refuses a
// disabled tab, so the selection can stay at -1.
void ZTabView::AddTab(ZView* target, ZTab* tab)
{
    if (tab == nullptr)
        tab = new ZTab(target);
    else if (target != nullptr)
        tab->SetView(target);
    mTabs.emplace_back(tab);
    if (mSelection < 0)
        Select(0);
    Invalidate();
}

ZTab* ZTabView::RemoveTab(int32 index)
{
    if (index < 0 || index >= CountTabs())
        return nullptr;
    // The view is detached first, so the tab handed back owns it again.
    if (index == mSelection) {
        if (ZView* shown = ViewForTab(index))
            shown->RemoveSelf();
        mTabs[size_t(index)]->mSelected = false;
        mSelection = -1;
    } else if (index < mSelection) {
        // The same tab stays selected: with tab 3 selected, removing tab 1 makes it tab 2.
        mSelection--;
    }
    // Released before the erase, which would otherwise delete the tab that is to be returned.
    ZTab* tab = mTabs[size_t(index)].release();
    mTabs.erase(mTabs.begin() + index);
    // The next enabled tab takes over, else the nearest before it.
    for (int32 i = index; mSelection < 0 && i < CountTabs(); i++)
        Select(i);
    for (int32 i = index - 1; mSelection < 0 && i >= 0; i--)
        Select(i);
    Invalidate();
    return tab;
}

ZTab* ZTabView::TabAt(int32 index) const
{
    return index >= 0 && index < CountTabs() ? mTabs[size_t(index)].get() : nullptr;
}

ZView* ZTabView::ViewForTab(int32 index) const
{
    ZTab* tab = TabAt(index);
    return tab != nullptr ? tab->View() : nullptr;
}

// Does nothing for a bad index, the tab already selected or a disabled tab. RemoveTab's loops go
// on until mSelection is set here, so an override has to call this for the selection to change.
void ZTabView::Select(int32 index)
{
    ZTab* tab = TabAt(index);
    if (tab == nullptr || index == mSelection || !tab->IsEnabled())
        return;
    if (ZTab* old = TabAt(mSelection)) {
        old->mSelected = false;
        if (old->View() != nullptr)
            old->View()->RemoveSelf();
    }
    mSelection = index;
    tab->mSelected = true;
    if (ZView* view = tab->View()) {
        ZRect inside = mContainer->Bounds();
        // The view is fitted to the container at each showing, because it did not follow size
        // changes while detached.
        view->MoveTo(inside.left, inside.top);
        view->ResizeTo(inside.Width(), inside.Height());
        mContainer->AddChild(view);
    }
    Invalidate();
}

void ZTabView::SetTabHeight(float height)
{
    mTabHeight = height;
    ZRect bounds = Bounds();
    mContainer->MoveTo(1, height);
    // Matches the constructor's frame: one pixel is left at each side and at the bottom.
    mContainer->ResizeTo(bounds.Width() - 2, bounds.Height() - height - 1);
    Invalidate();
}

// Adds up the widths of the tabs before this one, so a label change moves the tabs after it. At
// the usual width tab 2 spans 200 to 299; otherwise a label 33.2 wide gives a tab of 34 + 20 = 54.
// An index out of range gives a default ZRect.
ZRect ZTabView::TabFrame(int32 index) const
{
    float left = 0;
    for (int32 i = 0; i <= index && i < CountTabs(); i++) {
        float width = kTabWidth;
        if (mWidth != Z_WIDTH_AS_USUAL)
            width = std::ceil(StringWidth(mTabs[size_t(i)]->Label())) + kTabPadding;
        if (i == index)
            return ZRect(left, 0, left + width - 1, mTabHeight - 1);
        left += width;
    }
    return ZRect();
}

void ZTabView::AttachedToWindow()
{
    // A greater height set earlier is kept.
    mTabHeight = std::max(mTabHeight, ControlLook::LineHeight(this) + 8);
}

void ZTabView::Draw(ZRect)
{
    for (int32 i = 0; i < CountTabs(); i++)
        mTabs[size_t(i)]->DrawTab(this, TabFrame(i), i == mSelection);
    ZRect bounds = Bounds();
    SetHighColor(ui_color(Z_CONTROL_BORDER_COLOR));
    // The top border starts after the last tab, as the tabs draw their own bottom edges and the
    // selected one must stay open.
    float after = CountTabs() > 0 ? TabFrame(CountTabs() - 1).right + 1 : 0;
    StrokeLine(ZPoint(after, mTabHeight - 1), ZPoint(bounds.right, mTabHeight - 1));
    StrokeLine(ZPoint(bounds.right, bounds.bottom));
    StrokeLine(ZPoint(bounds.left, bounds.bottom));
    StrokeLine(ZPoint(bounds.left, mTabHeight - 1));
    if (IsFocus() && mSelection >= 0)
        ControlLook::DrawFocusMark(this, TabFrame(mSelection).InsetByCopy(3, 3));
}

void ZTabView::MouseDown(ZPoint where)
{
    for (int32 i = 0; i < CountTabs(); i++) {
        if (TabFrame(i).Contains(where)) {
            Select(i);
            return;
        }
    }
}

void ZTabView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && (bytes[0] == Z_LEFT_ARROW || bytes[0] == Z_RIGHT_ARROW)) {
        int32 step = bytes[0] == Z_LEFT_ARROW ? -1 : 1;
        // Disabled tabs are stepped over and there is no wrapping at the ends. From -1, the right
        // arrow starts at tab 0 and the left arrow finds nothing.
        for (int32 i = mSelection + step; i >= 0 && i < CountTabs(); i += step) {
            if (TabAt(i)->IsEnabled()) {
                Select(i);
                break;
            }
        }
        return;
    }
    ZView::KeyDown(bytes, numBytes);
}

void ZTabView::MakeFocus(bool focus)
{
    ZView::MakeFocus(focus);
    // The focus mark is painted in Draw, so it has to be redrawn on both gain and loss.
    Invalidate();
}
