/*
 * Holds owned items, lays them out in a column or row, and tracks the highlight while a menu
 * session is open. Layout, drawing and hit testing share the frame stored in each item, so
 * LayoutItems has to run before a point can be matched to an item. Mouse and key handlers move the
 * highlight, then ask the session to open or close submenus or to finish with an item. Menus and
 * items point at each other, which lets searches, targets and the enabled state travel through the
 * whole tree.
 */
#include "zel/interface/Menu.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "zel/app/ZMessage.h"
#include "zel/interface/MenuWindow.h"
#include "zel/interface/Window.h"

ZMenu::ZMenu(const char* name, menu_layout layout)
    : ZView(ZRect(0, 0, 0, 0), name, Z_FOLLOW_LEFT_TOP, Z_WILL_DRAW | Z_FRAME_EVENTS), mLayout(layout)
{
    SetViewColor(ui_color(Z_PANEL_BACKGROUND_COLOR));
}

ZMenu::ZMenu(ZMessage* archive)
    : ZView(archive), mLayout(menu_layout(archive->GetInt32("_layout", Z_ITEMS_IN_COLUMN))),
      mRadioMode(archive->GetBool("_radio", false)), mLabelFromMarked(archive->GetBool("_lfm", false))
{
    ZMessage itemArchive;
    // Reads items by index until one is not found. An object that is no menu item, or that AddItem
    // refuses, is deleted here because nobody else owns it.
    for (int32 i = 0; archive->FindMessage("_items", i, &itemArchive) == Z_OK; i++) {
        ZArchivable* object = instantiate_object(&itemArchive);
        ZMenuItem* item = dynamic_cast<ZMenuItem*>(object);
        if (item == nullptr || !AddItem(item))
            delete object;
    }
}

ZArchivable* ZMenu::Instantiate(ZMessage* archive)
{
    return validate_instantiation(archive, "ZMenu") ? new ZMenu(archive) : nullptr;
}

status_t ZMenu::Archive(ZMessage* archive, bool deep) const
{
    status_t status = ZView::Archive(archive, deep);
    if (status != Z_OK)
        return status;
    archive->AddString("class", "ZMenu");
    archive->AddInt32("_layout", int32(mLayout));
    archive->AddBool("_radio", mRadioMode);
    archive->AddBool("_lfm", mLabelFromMarked);
    // A shallow archive walks an empty list instead. An item that fails to archive is left out and
    // the call still succeeds.
    for (const ZMenuItem* item : deep ? mItems : std::vector<ZMenuItem*>()) {
        ZMessage itemArchive;
        if (item->Archive(&itemArchive, true) == Z_OK)
            archive->AddMessage("_items", itemArchive);
    }
    return Z_OK;
}

ZMenu::~ZMenu()
{
    for (ZMenuItem* item : mItems)
        delete item;
}

// Items.

bool ZMenu::AddItem(ZMenuItem* item)
{
    return AddItem(item, CountItems());
}

bool ZMenu::AddItem(ZMenuItem* item, int32 index)
{
    // An item with a menu is refused, which keeps it from having two owners or appearing twice. On
    // false the caller still owns the item.
    if (item == nullptr || item->mMenu != nullptr || index < 0 || index > CountItems())
        return false;
    mItems.insert(mItems.begin() + index, item);
    item->mMenu = this;
    // The highlight is an index, so it moves along with its item.
    if (mHighlighted >= index)
        mHighlighted++;
    ItemChanged();
    return true;
}

bool ZMenu::AddItem(ZMenu* submenu)
{
    // A submenu hangs from at most one item, so one that already has a superitem is turned down.
    if (submenu == nullptr || submenu->mSuperitem != nullptr)
        return false;
    return AddItem(new ZMenuItem(submenu));
}

bool ZMenu::AddSeparatorItem()
{
    return AddItem(new ZSeparatorItem);
}

bool ZMenu::RemoveItem(ZMenuItem* item)
{
    return RemoveItem(IndexOf(item)) != nullptr;
}

ZMenuItem* ZMenu::RemoveItem(int32 index)
{
    ZMenuItem* item = ItemAt(index);
    if (item == nullptr)
        return nullptr;
    mItems.erase(mItems.begin() + index);
    // Clearing the back pointer lets the item be added to a menu again; from here it belongs to
    // the caller.
    item->mMenu = nullptr;
    if (mHighlighted == index)
        mHighlighted = -1;
    else if (mHighlighted > index)
        mHighlighted--;
    ItemChanged();
    return item;
}

bool ZMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
    if (index < 0 || count < 0 || index + count > CountItems())
        return false;
    for (int32 i = 0; i < count; i++) {
        // The index stays fixed because later items move down: RemoveItems(2, 3) removes at
        // position 2 three times.
        ZMenuItem* item = RemoveItem(index);
        if (deleteItems)
            delete item;
    }
    return true;
}

ZMenuItem* ZMenu::ItemAt(int32 index) const
{
    return index >= 0 && index < CountItems() ? mItems[size_t(index)] : nullptr;
}

ZMenu* ZMenu::SubmenuAt(int32 index) const
{
    ZMenuItem* item = ItemAt(index);
    return item != nullptr ? item->Submenu() : nullptr;
}

int32 ZMenu::IndexOf(const ZMenuItem* item) const
{
    auto found = std::find(mItems.begin(), mItems.end(), item);
    return found == mItems.end() ? -1 : int32(found - mItems.begin());
}

int32 ZMenu::IndexOf(const ZMenu* submenu) const
{
    for (int32 i = 0; i < CountItems(); i++) {
        if (mItems[size_t(i)]->Submenu() == submenu)
            return i;
    }
    return -1;
}

namespace {

// Tests an item before its submenu, and the submenu before the next sibling, so the first match in
// reading order wins.
template <typename Matches>
ZMenuItem* FindDepthFirst(const ZMenu* menu, Matches matches)
{
    for (int32 i = 0; i < menu->CountItems(); i++) {
        ZMenuItem* item = menu->ItemAt(i);
        if (matches(item))
            return item;
        if (item->Submenu() != nullptr) {
            if (ZMenuItem* found = FindDepthFirst(item->Submenu(), matches))
                return found;
        }
    }
    return nullptr;
}

}  // namespace

ZMenuItem* ZMenu::FindItem(const char* label) const
{
    if (label == nullptr)
        return nullptr;
    return FindDepthFirst(this, [label](ZMenuItem* item) { return strcmp(item->Label(), label) == 0; });
}

ZMenuItem* ZMenu::FindItem(uint32 command) const
{
    // Items without a message are passed over before their command is compared.
    return FindDepthFirst(this, [command](ZMenuItem* item) { return item->Message() != nullptr && item->Command() == command; });
}

// Looks at this menu only; marks in submenus do not count.
ZMenuItem* ZMenu::FindMarked() const
{
    for (ZMenuItem* item : mItems) {
        if (item->IsMarked())
            return item;
    }
    return nullptr;
}

ZMenuItem* ZMenu::FindShortcut(uint32 key, uint32 modifiers) const
{
    // Only these three modifiers are compared, so a difference in another one, such as
    // Z_COMMAND_KEY, does not prevent a match. A disabled item does not end the search; a later
    // enabled one with the same shortcut can still be found.
    uint32 wanted = modifiers & (Z_SHIFT_KEY | Z_OPTION_KEY | Z_CONTROL_KEY);
    return FindDepthFirst(this, [key, wanted](ZMenuItem* item) {
        uint32 itemModifiers;
        char shortcut = item->Shortcut(&itemModifiers);
        return shortcut != 0 && item->IsEnabled() && std::tolower(int(key)) == std::tolower(uint8(shortcut)) &&
               (itemModifiers & (Z_SHIFT_KEY | Z_OPTION_KEY | Z_CONTROL_KEY)) == wanted;
    });
}

// Settings.

status_t ZMenu::SetTargetForItems(ZHandler* target)
{
    return SetTargetForItems(ZMessenger(target));
}

status_t ZMenu::SetTargetForItems(ZMessenger messenger)
{
    for (ZMenuItem* item : mItems) {
        item->SetTarget(messenger);
        // Recurses so that nested menus get the same messenger.
        if (item->Submenu() != nullptr)
            item->Submenu()->SetTargetForItems(messenger);
    }
    return Z_OK;
}

void ZMenu::SetEnabled(bool enabled)
{
    mEnabled = enabled;
    Invalidate();
}

bool ZMenu::IsEnabled() const
{
    ZMenu* super = Supermenu();
    // Enabled means enabled all the way up: this menu, the item that opens it, and the menu
    // holding that item, recursively. Disabling a top menu thus disables its nested submenus
    // without touching their own flags.
    return mEnabled && (mSuperitem == nullptr || (mSuperitem->mEnabled && (super == nullptr || super->IsEnabled())));
}

void ZMenu::Choose(ZMenuItem* item)
{
    if (item == nullptr)
        return;
    ZMenu* menu = item->Menu();
    // The mark is set before the message goes out. An item in no menu is simply invoked.
    if (menu != nullptr && menu->IsRadioMode())
        item->SetMarked(true);
    item->Invoke();
}

void ZMenu::ItemChanged()
{
    // Without a window the layout waits; AttachedToWindow does it later.
    if (Window() != nullptr) {
        LayoutItems();
        Invalidate();
    }
}

void ZMenu::MarkChanged(ZMenuItem* item)
{
    // Needs both the mode and an item to relabel; a menu with no superitem ignores the change.
    if (mLabelFromMarked && mSuperitem != nullptr)
        mSuperitem->SetLabel(item->Label());
}

// Layout and drawing.

void ZMenu::GetPreferredSize(float* width, float* height)
{
    float w = 0, h = 0;
    for (ZMenuItem* item : mItems) {
        float itemWidth, itemHeight;
        item->GetContentSize(&itemWidth, &itemHeight, this);
        // A column is as wide as its widest item and as high as their sum; a row adds up the label
        // widths, with 16 extra for each, and takes the tallest.
        if (mLayout == Z_ITEMS_IN_COLUMN) {
            w = std::max(w, itemWidth);
            h += itemHeight;
        } else {
            w += std::ceil(StringWidth(item->Label())) + 16;
            h = std::max(h, itemHeight);
        }
    }
    if (mItems.empty())
        h = 10;
    // Sizes are one less than the pixel count, and a column adds a border pixel on each side.
    // Three items 18 high and at most 90 wide give 91 by 55.
    if (width != nullptr)
        *width = std::max(w, 20.0f) - 1 + (mLayout == Z_ITEMS_IN_COLUMN ? 2 : 0);
    if (height != nullptr)
        *height = h - 1 + (mLayout == Z_ITEMS_IN_COLUMN ? 2 : 0);
}

void ZMenu::LayoutItems()
{
    ZRect bounds = Bounds();
    // A column starts one pixel in, inside the border that Draw strokes. With bounds from 0, items
    // 18 high get rows 1 to 18, then 19 to 36.
    float position = mLayout == Z_ITEMS_IN_COLUMN ? bounds.top + 1 : bounds.left;
    for (ZMenuItem* item : mItems) {
        float width, height;
        item->GetContentSize(&width, &height, this);
        if (mLayout == Z_ITEMS_IN_COLUMN) {
            item->mFrame = ZRect(bounds.left + 1, position, bounds.right - 1, position + height - 1);
            position += height;
        } else {
            // Has to match the width formula in GetPreferredSize, or the items would not fill the
            // measured row.
            width = std::ceil(StringWidth(item->Label())) + 16;
            item->mFrame = ZRect(position, bounds.top, position + width - 1, bounds.bottom);
            position += width;
        }
    }
}

void ZMenu::AttachedToWindow()
{
    LayoutItems();
}

void ZMenu::Draw(ZRect updateRect)
{
    // Laid out afresh because the bounds may have changed since the last layout, and the frames
    // decide what is drawn.
    LayoutItems();
    for (int32 i = 0; i < CountItems(); i++) {
        if (mItems[size_t(i)]->mFrame.Intersects(updateRect))
            mItems[size_t(i)]->Draw(this, i == mHighlighted);
    }
    // Drawn after the items so they cannot cover it: a full outline for a column, a bottom line
    // for a row.
    SetHighColor(ui_color(Z_CONTROL_BORDER_COLOR));
    if (mLayout == Z_ITEMS_IN_COLUMN)
        StrokeRect(Bounds());
    else
        StrokeLine(Bounds().LeftBottom(), Bounds().RightBottom());
}

// Tracking while open in a menu window.

int32 ZMenu::ItemIndexAt(ZPoint where) const
{
    for (int32 i = 0; i < CountItems(); i++) {
        if (mItems[size_t(i)]->mFrame.Contains(where))
            return i;
    }
    return -1;
}

void ZMenu::SetHighlighted(int32 index)
{
    // Mouse moves within one item end here without a redraw.
    if (index == mHighlighted)
        return;
    // Both the old and the new frame need repainting. An index of -1 has no item, so it just
    // clears the highlight.
    if (ZMenuItem* old = ItemAt(mHighlighted))
        Invalidate(old->mFrame);
    mHighlighted = index;
    if (ZMenuItem* item = ItemAt(index))
        Invalidate(item->mFrame);
}

void ZMenu::OpenSubmenuOf(int32 index)
{
    ZMenuItem* item = ItemAt(index);
    if (mSession == nullptr)
        return;
    // An item with nothing to open still closes the deeper menus, so a neighbour's submenu does
    // not stay behind.
    if (item == nullptr || item->Submenu() == nullptr || !item->IsEnabled()) {
        mSession->CloseFrom(mDepth + 1);
        return;
    }
    // Leaves an open submenu alone; otherwise each mouse move over its item would open it again.
    if (mSession->IsOpen(item->Submenu()))
        return;
    ZRect frame = ConvertToScreen(item->mFrame);
    // One pixel up makes up for the submenu's top border, so its first item lines up with this
    // one.
    mSession->Open(item->Submenu(), ZPoint(frame.right + 1, frame.top - 1), mDepth + 1);
}

void ZMenu::MouseDown(ZPoint where)
{
    // Pressing only highlights and opens; the choice is made on release.
    MouseMoved(where, Z_INSIDE_VIEW, nullptr);
}

void ZMenu::MouseMoved(ZPoint where, uint32, const ZMessage*)
{
    if (mSession == nullptr)
        return;
    int32 index = ItemIndexAt(where);
    // Off the items, the highlight and any open submenu stay as they are.
    if (index < 0)
        return;
    SetHighlighted(index);
    OpenSubmenuOf(index);
}

void ZMenu::MouseUp(ZPoint where)
{
    if (mSession == nullptr)
        return;
    ZMenuItem* item = ItemAt(ItemIndexAt(where));
    // Releasing on a disabled item, on one with a submenu or outside the items chooses nothing,
    // and the session goes on.
    if (item != nullptr && item->IsEnabled() && item->Submenu() == nullptr)
        mSession->Finish(item);
}

void ZMenu::MoveHighlight(int32 step)
{
    int32 count = CountItems();
    for (int32 i = 1; i <= count; i++) {
        // Adding count * 2 keeps the value positive before the remainder, so both directions wrap:
        // of 4 items, 3 moving down gives 12 % 4 = 0. With no highlight, moving up starts from
        // count and reaches the last item first.
        int32 index = ((mHighlighted < 0 && step < 0 ? count : mHighlighted) + step * i + count * 2) % count;
        // With no highlight, moving down starts at item 0.
        if (mHighlighted < 0 && step > 0)
            index = (i - 1) % count;
        // Disabled items are stepped over. Each index is tried once, so if all are disabled the
        // loop ends with the highlight unchanged.
        if (ItemAt(index)->IsEnabled()) {
            SetHighlighted(index);
            return;
        }
    }
}

void ZMenu::KeyDown(const char* bytes, int32 numBytes)
{
    if (mSession == nullptr || numBytes != 1) {
        ZView::KeyDown(bytes, numBytes);
        return;
    }
    ZMenuItem* item = ItemAt(mHighlighted);
    switch (bytes[0]) {
    case Z_UP_ARROW: MoveHighlight(-1); break;
    case Z_DOWN_ARROW: MoveHighlight(1); break;
    case Z_RIGHT_ARROW: OpenSubmenuOf(mHighlighted); break;
    case Z_LEFT_ARROW:
        // At depth 0 there is no parent menu to go back to, so Left does nothing there, while
        // Escape closes at any depth.
        if (mDepth > 0)
            mSession->CloseFrom(mDepth);
        break;
    case Z_ESCAPE: mSession->CloseFrom(mDepth); break;
    case Z_ENTER:
    case Z_SPACE:
        // The mouse can highlight a disabled item, so the check is needed here too.
        if (item != nullptr && item->IsEnabled()) {
            if (item->Submenu() != nullptr)
                OpenSubmenuOf(mHighlighted);
            else
                mSession->Finish(item);
        }
        break;
    }
}
