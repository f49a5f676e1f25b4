#pragma once
// A menu: a view listing items in a column (or a row, for menu bars). A menu that is not in
// a bar is shown in a window of its own while it is open (a menu window, MenuWindow.h); there
// the mouse and the keys choose among its items: moving over an item highlights it and opens
// its submenu, releasing the button on an enabled item chooses it, the arrows move the
// highlight and open (right) or close (left) submenus, Enter chooses and Escape closes.
//
// The menu owns its items. In radio mode at most one item is marked, and choosing an item
// marks it. With label-from-marked, the item that opens the menu takes the marked label.

#include <memory>
#include <vector>

#include "zel/app/ZMessenger.h"
#include "zel/interface/MenuItem.h"
#include "zel/interface/View.h"

class MenuSession;

enum menu_layout : uint32 {
    Z_ITEMS_IN_ROW = 0,
    Z_ITEMS_IN_COLUMN = 1,
};

class ZMenu : public ZView {
public:
    explicit ZMenu(const char* name, menu_layout layout = Z_ITEMS_IN_COLUMN);
    // From an archive: the view, the layout, the modes and, when archived deep, the items.
    explicit ZMenu(ZMessage* archive);
    ~ZMenu() override;
    static ZArchivable* Instantiate(ZMessage* archive);
    status_t Archive(ZMessage* archive, bool deep = true) const override;

    // Items. The menu takes ownership of what it adds; removed items are the caller's.
    bool AddItem(ZMenuItem* item);
    bool AddItem(ZMenuItem* item, int32 index);
    // Adds an item that opens the submenu.
    bool AddItem(ZMenu* submenu);
    bool AddSeparatorItem();
    bool RemoveItem(ZMenuItem* item);
    ZMenuItem* RemoveItem(int32 index);
    bool RemoveItems(int32 index, int32 count, bool deleteItems = false);
    int32 CountItems() const { return int32(mItems.size()); }
    ZMenuItem* ItemAt(int32 index) const;
    ZMenu* SubmenuAt(int32 index) const;
    int32 IndexOf(const ZMenuItem* item) const;
    int32 IndexOf(const ZMenu* submenu) const;
    // Searches this menu and its submenus, depth first.
    ZMenuItem* FindItem(const char* label) const;
    ZMenuItem* FindItem(uint32 command) const;
    ZMenuItem* FindMarked() const;
    // The enabled item (here or in a submenu) with that shortcut, ignoring letter case.
    ZMenuItem* FindShortcut(uint32 key, uint32 modifiers) const;

    ZMenu* Supermenu() const { return mSuperitem != nullptr ? mSuperitem->Menu() : nullptr; }
    ZMenuItem* Superitem() const { return mSuperitem; }

    // Sets the target of every item, in submenus too.
    status_t SetTargetForItems(ZHandler* target);
    status_t SetTargetForItems(ZMessenger messenger);
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;
    virtual void SetRadioMode(bool on) { mRadioMode = on; }
    bool IsRadioMode() const { return mRadioMode; }
    virtual void SetLabelFromMarked(bool on) { mLabelFromMarked = on; }
    bool IsLabelFromMarked() const { return mLabelFromMarked; }
    menu_layout Layout() const { return mLayout; }

    // What choosing an item does: marks it in radio mode, then sends its message.
    static void Choose(ZMenuItem* item);

    void AttachedToWindow() override;
    void Draw(ZRect updateRect) override;
    void GetPreferredSize(float* width, float* height) override;
    void MouseDown(ZPoint where) override;
    void MouseMoved(ZPoint where, uint32 transit, const ZMessage* dragMessage) override;
    void MouseUp(ZPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

protected:
    // The item under the point (menu coordinates), or -1.
    int32 ItemIndexAt(ZPoint where) const;
    void SetHighlighted(int32 index);
    int32 Highlighted() const { return mHighlighted; }
    // Lays the items out in the menu's bounds.
    void LayoutItems();

private:
    friend class ZMenuItem;
    friend class MenuWindow;

    void ItemChanged();
    void MarkChanged(ZMenuItem* item);
    void OpenSubmenuOf(int32 index);
    void MoveHighlight(int32 step);

    std::vector<ZMenuItem*> mItems;
    menu_layout mLayout;
    ZMenuItem* mSuperitem = nullptr;
    bool mEnabled = true;
    bool mRadioMode = false;
    bool mLabelFromMarked = false;
    int32 mHighlighted = -1;
    // While the menu is open in a menu window: its session and how deep it sits.
    std::shared_ptr<MenuSession> mSession;
    int32 mDepth = 0;
};
