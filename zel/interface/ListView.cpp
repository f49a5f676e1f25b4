/*
 * Keeps a vector of borrowed item pointers stacked from top to bottom, with positions computed by
 * summing item heights rather than stored. The selected state lives in the items, and the list
 * adds an anchor index for range selection. Mouse and key input goes through Select and Deselect,
 * which share ChangeSelection for redrawing and notification. Items are measured once the view has
 * a window, and ItemsChanged has to follow a change of items or heights.
 */
#include "zel/interface/ListView.h"

#include <algorithm>

#include "zel/app/ZMessage.h"
#include "zel/interface/ScrollBar.h"
#include "zel/interface/Window.h"

ZListView::ZListView(ZRect frame, const char* name, list_view_type type, uint32 resizingMode, uint32 flags)
    : ZView(frame, name, resizingMode, flags), mType(type)
{
}

ZListView::~ZListView() = default;

// Items.

bool ZListView::AddItem(ZListItem* item)
{
    return AddItem(item, CountItems());
}

bool ZListView::AddItem(ZListItem* item, int32 index)
{
    // An index equal to the count appends. An item already in the list is refused, so IndexOf has
    // a single answer for each item.
    if (item == nullptr || index < 0 || index > CountItems() || HasItem(item))
        return false;
    mItems.insert(mItems.begin() + index, item);
    // Without a window the item is left unmeasured; AttachedToWindow catches up later. Measuring
    // has to precede ItemsChanged, which sums the heights.
    if (Window() != nullptr) {
        ZFont font;
        GetFont(&font);
        item->Update(this, &font);
    }
    // Keeps the anchor on the same item when the insertion pushes it down.
    if (mAnchor >= index)
        mAnchor++;
    ItemsChanged();
    return true;
}

bool ZListView::RemoveItem(ZListItem* item)
{
    // An item not in the list gives index -1, which the other overload answers with null.
    return RemoveItem(IndexOf(item)) != nullptr;
}

ZListItem* ZListView::RemoveItem(int32 index)
{
    ZListItem* item = ItemAt(index);
    if (item == nullptr)
        return nullptr;
    // Read before Deselect clears it. The item is gone by the time listeners are told, so the
    // change passed below just reports true.
    bool wasSelected = item->IsSelected();
    mItems.erase(mItems.begin() + index);
    item->Deselect();
    if (mAnchor == index)
        mAnchor = -1;
    else if (mAnchor > index)
        mAnchor--;
    ItemsChanged();
    if (wasSelected)
        ChangeSelection([] { return true; });
    return item;
}

void ZListView::MakeEmpty()
{
    // Has to be read before the items are deselected and dropped; afterwards there is no trace of
    // a selection.
    bool hadSelection = CurrentSelection() >= 0;
    for (ZListItem* item : mItems)
        item->Deselect();
    mItems.clear();
    mAnchor = -1;
    ItemsChanged();
    if (hadSelection)
        ChangeSelection([] { return true; });
}

ZListItem* ZListView::ItemAt(int32 index) const
{
    return index >= 0 && index < CountItems() ? mItems[size_t(index)] : nullptr;
}

int32 ZListView::IndexOf(const ZListItem* item) const
{
    auto found = std::find(mItems.begin(), mItems.end(), item);
    return found == mItems.end() ? -1 : int32(found - mItems.begin());
}

int32 ZListView::IndexOf(ZPoint point) const
{
    float top = 0;
    for (int32 i = 0; i < CountItems(); i++) {
        // The top edge belongs to the item and the bottom edge to the next one: with heights of
        // 14, y = 14 is item 1. Only y is tested, and an item of zero height is never hit.
        float bottom = top + mItems[size_t(i)]->Height();
        if (point.y >= top && point.y < bottom)
            return i;
        top = bottom;
    }
    return -1;
}

float ZListView::Top(int32 index) const
{
    float top = 0;
    for (int32 i = 0; i < index && i < CountItems(); i++)
        top += mItems[size_t(i)]->Height();
    return top;
}

ZRect ZListView::ItemFrame(int32 index) const
{
    ZListItem* item = ItemAt(index);
    if (item == nullptr)
        return ZRect();
    float top = Top(index);
    // Rectangle edges are inclusive, hence the - 1: an item 14 high at top 14 spans 14 to 27.
    return ZRect(Bounds().left, top, Bounds().right, top + item->Height() - 1);
}

void ZListView::InvalidateItem(int32 index)
{
    if (ItemAt(index) != nullptr)
        Invalidate(ItemFrame(index));
}

void ZListView::ItemsChanged()
{
    // Passes the total height of the items, the visible height (+ 1 for the inclusive edges) and
    // the first item's height, or 1 for an empty list.
    FitScrollBar(ScrollBar(Z_VERTICAL), Top(CountItems()), Bounds().Height() + 1,
                 CountItems() > 0 ? mItems[0]->Height() : 1);
    Invalidate();
}

// Selection.

template <typename Change>
void ZListView::ChangeSelection(Change change)
{
    // The change edits the items itself and returns whether anything differed. On false there is
    // no redraw, hook or message, so selecting the same item again stays silent.
    if (!change())
        return;
    Invalidate();
    SelectionChanged();
    if (mSelectionMessage != nullptr && Window() != nullptr) {
        ZMessage message = WithIndices(*mSelectionMessage);
        // Qualified on purpose: the list's own Invoke would add the source and indices a second
        // time.
        ZInvoker::Invoke(&message);
    }
}

void ZListView::SetListType(list_view_type type)
{
    mType = type;
    // A second selected item means the selection must shrink to the first. mType is already set,
    // so Select runs under the single-selection rule.
    if (type == Z_SINGLE_SELECTION_LIST && CurrentSelection(1) >= 0)
        Select(CurrentSelection(0));
}

void ZListView::Select(int32 index, bool extend)
{
    Select(index, index, extend);
}

void ZListView::Select(int32 from, int32 to, bool extend)
{
    if (from > to)
        std::swap(from, to);
    // Both ends have to exist; a range reaching outside the list is ignored, not clipped.
    if (ItemAt(from) == nullptr || ItemAt(to) == nullptr)
        return;
    if (mType == Z_SINGLE_SELECTION_LIST) {
        // A range in a single-selection list comes down to its higher index: 2 to 5 selects 5.
        from = to;
        extend = false;
    }
    ChangeSelection([&] {
        bool changed = false;
        for (int32 i = 0; i < CountItems(); i++) {
            // Without extend, items outside the range are deselected in the same pass, so
            // listeners get one notification for the whole change.
            bool selected = (i >= from && i <= to) || (extend && mItems[size_t(i)]->IsSelected());
            if (selected != mItems[size_t(i)]->IsSelected()) {
                selected ? mItems[size_t(i)]->Select() : mItems[size_t(i)]->Deselect();
                changed = true;
            }
        }
        return changed;
    });
    mAnchor = from;
}

void ZListView::Deselect(int32 index)
{
    ChangeSelection([&] {
        ZListItem* item = ItemAt(index);
        if (item == nullptr || !item->IsSelected())
            return false;
        item->Deselect();
        return true;
    });
}

void ZListView::DeselectAll()
{
    ChangeSelection([&] {
        bool changed = false;
        for (ZListItem* item : mItems) {
            // The state is collected before Deselect erases it.
            changed = changed || item->IsSelected();
            item->Deselect();
        }
        return changed;
    });
}

bool ZListView::IsItemSelected(int32 index) const
{
    ZListItem* item = ItemAt(index);
    return item != nullptr && item->IsSelected();
}

int32 ZListView::CurrentSelection(int32 n) const
{
    for (int32 i = 0; i < CountItems(); i++) {
        // The countdown runs only on selected items, thanks to the short circuit. With 2 and 5
        // selected and n = 1, item 2 lowers n to 0 and item 5 is returned.
        if (mItems[size_t(i)]->IsSelected() && n-- == 0)
            return i;
    }
    return -1;
}

void ZListView::ScrollToSelection()
{
    int32 index = CurrentSelection();
    if (index < 0 || Window() == nullptr)
        return;
    ZRect frame = ItemFrame(index);
    ZRect bounds = Bounds();
    // Scrolls just far enough to show the first selected item: up to its top edge, or down until
    // its bottom edge meets the view's. A bottom of 279 in bounds of height 99 scrolls to 180.
    if (frame.top < bounds.top)
        ScrollTo(bounds.left, frame.top);
    else if (frame.bottom > bounds.bottom)
        ScrollTo(bounds.left, std::max(0.0f, frame.bottom - bounds.Height()));
}

void ZListView::SetSelectionMessage(ZMessage* message)
{
    mSelectionMessage.reset(message);
}

ZMessage ZListView::WithIndices(const ZMessage& model) const
{
    // Works on a copy, so the stored message does not gather indices from one sending to the next.
    ZMessage message(model);
    message.AddPointer("source", this);
    for (int32 n = 0, index; (index = CurrentSelection(n)) >= 0; n++)
        message.AddInt32("index", index);
    return message;
}

status_t ZListView::Invoke(const ZMessage* message)
{
    // A null argument falls back to the invocation message; with neither there is nothing to send.
    const ZMessage* model = message != nullptr ? message : Message();
    if (model == nullptr)
        return Z_BAD_VALUE;
    ZMessage copy = WithIndices(*model);
    return ZInvoker::Invoke(&copy);
}

void ZListView::SelectionChanged()
{
}

// Hooks.

void ZListView::AttachedToWindow()
{
    // A target set before attaching is kept; the window is only the default.
    if (!Messenger().IsValid())
        SetTarget(Window());
    ZFont font;
    GetFont(&font);
    // Items added before there was a window are measured here, before ItemsChanged uses their
    // heights.
    for (ZListItem* item : mItems)
        item->Update(this, &font);
    ItemsChanged();
}

void ZListView::Draw(ZRect updateRect)
{
    // Carries the top along instead of calling ItemFrame, which would sum the heights again for
    // each item. The loop ends at the first item below the update area.
    float top = 0;
    for (int32 i = 0; i < CountItems() && top <= updateRect.bottom; i++) {
        ZListItem* item = mItems[size_t(i)];
        ZRect frame(Bounds().left, top, Bounds().right, top + item->Height() - 1);
        if (frame.Intersects(updateRect))
            item->DrawItem(this, frame, false);
        top += item->Height();
    }
    if (IsFocus()) {
        SetHighColor(ui_color(Z_KEYBOARD_NAVIGATION_COLOR));
        StrokeRect(Bounds());
    }
}

void ZListView::MouseDown(ZPoint where)
{
    if (!IsFocus())
        MakeFocus(true);
    int32 index = IndexOf(where);
    if (index < 0 || !mItems[size_t(index)]->IsEnabled())
        return;
    // Modifiers and click count come from the message being handled; without one this is a plain
    // single click.
    ZMessage* current = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
    uint32 modifiers = current != nullptr ? uint32(current->GetInt32("modifiers", 0)) : 0;
    int32 clicks = current != nullptr ? current->GetInt32("clicks", 1) : 1;
    if (mType == Z_MULTIPLE_SELECTION_LIST && (modifiers & Z_SHIFT_KEY) != 0 && mAnchor >= 0) {
        // Select moves the anchor to the lower end of the range, so it is put back. With anchor 5,
        // a Shift-click on 2 selects 2 to 5, and a later one on 8 selects 5 to 8.
        int32 anchor = mAnchor;
        Select(anchor, index, false);
        mAnchor = anchor;
    } else if (mType == Z_MULTIPLE_SELECTION_LIST && (modifiers & Z_COMMAND_KEY) != 0) {
        if (IsItemSelected(index))
            Deselect(index);
        else
            Select(index, true);
    } else {
        Select(index);
    }
    // Runs after the selection is updated, so the message carries the new indices.
    if (clicks >= 2)
        Invoke();
}

void ZListView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes != 1 || CountItems() == 0) {
        ZView::KeyDown(bytes, numBytes);
        return;
    }
    int32 current = CurrentSelection();
    int32 target = -1;
    switch (bytes[0]) {
    // With nothing selected, Up starts at the last item and Down at the first. Otherwise the move
    // starts from the first selected item and stops at the ends without wrapping.
    case Z_UP_ARROW: target = current < 0 ? CountItems() - 1 : std::max(0, current - 1); break;
    case Z_DOWN_ARROW: target = current < 0 ? 0 : std::min(CountItems() - 1, current + 1); break;
    case Z_HOME: target = 0; break;
    case Z_END: target = CountItems() - 1; break;
    case Z_ENTER:
        if (current >= 0)
            Invoke();
        return;
    default: ZView::KeyDown(bytes, numBytes); return;
    }
    Select(target);
    ScrollToSelection();
}

void ZListView::FrameResized(float, float)
{
    // The visible height is part of what the scroll bar is fitted to.
    ItemsChanged();
}

void ZListView::MakeFocus(bool focus)
{
    ZView::MakeFocus(focus);
    // Draw adds or omits the focus outline, so both gaining and losing focus need a repaint.
    Invalidate();
}
