#pragma once
// A list of items, one under the other, with single or multiple selection. A click selects
// an item; in a multiple-selection list Shift extends the selection to the clicked item and
// the command key toggles it. The up and down arrows move the selection, Enter and a double
// click invoke. Every change of the selection calls SelectionChanged and sends the selection
// message; invoking sends the invocation message (the ZInvoker's); both carry one "index"
// (int32) per selected item, in order.
//
// The list does not own its items: whoever adds them deletes them.

#include <memory>
#include <vector>

#include "zel/app/ZInvoker.h"
#include "zel/interface/ListItem.h"
#include "zel/interface/View.h"

enum list_view_type : uint32 {
    Z_SINGLE_SELECTION_LIST = 0,
    Z_MULTIPLE_SELECTION_LIST = 1,
};

class ZListView : public ZView, public ZInvoker {
public:
    ZListView(ZRect frame, const char* name, list_view_type type = Z_SINGLE_SELECTION_LIST,
              uint32 resizingMode = Z_FOLLOW_LEFT_TOP, uint32 flags = Z_WILL_DRAW | Z_NAVIGABLE | Z_FRAME_EVENTS);
    ~ZListView() override;

    // Items.
    bool AddItem(ZListItem* item);
    bool AddItem(ZListItem* item, int32 index);
    bool RemoveItem(ZListItem* item);
    ZListItem* RemoveItem(int32 index);
    // Removes every item (without deleting them).
    void MakeEmpty();
    int32 CountItems() const { return int32(mItems.size()); }
    ZListItem* ItemAt(int32 index) const;
    ZListItem* FirstItem() const { return ItemAt(0); }
    ZListItem* LastItem() const { return ItemAt(CountItems() - 1); }
    bool HasItem(const ZListItem* item) const { return IndexOf(item) >= 0; }
    int32 IndexOf(const ZListItem* item) const;
    // The item under the point (view coordinates), -1 when none.
    int32 IndexOf(ZPoint point) const;
    ZRect ItemFrame(int32 index) const;
    // Redraws the item after a change of it.
    void InvalidateItem(int32 index);

    // Selection.
    void SetListType(list_view_type type);
    list_view_type ListType() const { return mType; }
    // Selects the item; `extend` keeps the others selected (multiple-selection lists only).
    void Select(int32 index, bool extend = false);
    void Select(int32 from, int32 to, bool extend = false);
    void Deselect(int32 index);
    void DeselectAll();
    bool IsItemSelected(int32 index) const;
    // The index of the n-th selected item, -1 past the last.
    int32 CurrentSelection(int32 n = 0) const;
    void ScrollToSelection();

    // The list owns the message (null: none).
    void SetSelectionMessage(ZMessage* message);
    ZMessage* SelectionMessage() const { return mSelectionMessage.get(); }
    void SetInvocationMessage(ZMessage* message) { SetMessage(message); }
    ZMessage* InvocationMessage() const { return Message(); }
    status_t Invoke(const ZMessage* message = nullptr) override;

    // Called after every change of the selection.
    virtual void SelectionChanged();

    void AttachedToWindow() override;
    void Draw(ZRect updateRect) override;
    void MouseDown(ZPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void FrameResized(float newWidth, float newHeight) override;
    void MakeFocus(bool focus = true) override;

private:
    // Applies a change of the selection: redraws, calls the hook and sends the message,
    // when anything changed.
    template <typename Change>
    void ChangeSelection(Change change);
    ZMessage WithIndices(const ZMessage& model) const;
    void ItemsChanged();
    float Top(int32 index) const;

    std::vector<ZListItem*> mItems;
    list_view_type mType;
    std::unique_ptr<ZMessage> mSelectionMessage;
    int32 mAnchor = -1;  // where Shift-clicks and Shift-arrows extend from
};
