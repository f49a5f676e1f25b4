#pragma once
// Items of menus. An item has a label, an optional shortcut (a character with the command
// key and extra modifiers), a mark, and either a message it sends when chosen or a submenu
// that opens from it. The item owns its submenu. ZSeparatorItem is a line between groups;
// it is never enabled.

#include <string>

#include "zel/app/ZArchivable.h"
#include "zel/app/ZInvoker.h"
#include "zel/interface/Rect.h"

class ZMenu;
class ZView;

class ZMenuItem : public ZInvoker, public ZArchivable {
public:
    ZMenuItem(const char* label, ZMessage* message, char shortcut = 0, uint32 modifiers = 0);
    // An item that opens the submenu; its label is the submenu's name.
    explicit ZMenuItem(ZMenu* submenu, ZMessage* message = nullptr);
    // From an archive: label, message, shortcut, marks and, when archived deep, the submenu.
    explicit ZMenuItem(ZMessage* archive);
    ~ZMenuItem() override;
    static ZArchivable* Instantiate(ZMessage* archive);
    status_t Archive(ZMessage* archive, bool deep = true) const override;

    virtual void SetLabel(const char* label);
    const char* Label() const { return mLabel.c_str(); }
    virtual void SetEnabled(bool enabled);
    // Disabled also when its menu is.
    bool IsEnabled() const;
    // In a menu in radio mode, marking an item unmarks the others.
    virtual void SetMarked(bool marked);
    bool IsMarked() const { return mMarked; }
    virtual void SetShortcut(char shortcut, uint32 modifiers);
    char Shortcut(uint32* modifiers = nullptr) const;

    ZMenu* Submenu() const { return mSubmenu; }
    ZMenu* Menu() const { return mMenu; }
    // In the menu's coordinates.
    ZRect Frame() const { return mFrame; }

    // Sends the message with "when", "source" (this item) and "index" (its place in its
    // menu) added.
    status_t Invoke(const ZMessage* message = nullptr) override;

    // Drawing inside the frame: the label and, to the right, the shortcut or the submenu
    // arrow. Highlighted items are drawn inverted.
    virtual void Draw(ZView* owner, bool highlighted);
    virtual void GetContentSize(float* width, float* height, const ZView* owner) const;

private:
    friend class ZMenu;

    std::string ShortcutText() const;

    std::string mLabel;
    ZMenu* mSubmenu = nullptr;
    ZMenu* mMenu = nullptr;
    ZRect mFrame;
    char mShortcut = 0;
    uint32 mModifiers = 0;
    bool mEnabled = true;
    bool mMarked = false;
};

class ZSeparatorItem : public ZMenuItem {
public:
    ZSeparatorItem();
    explicit ZSeparatorItem(ZMessage* archive);
    static ZArchivable* Instantiate(ZMessage* archive);
    status_t Archive(ZMessage* archive, bool deep = true) const override;

    void SetEnabled(bool enabled) override;
    void Draw(ZView* owner, bool highlighted) override;
    void GetContentSize(float* width, float* height, const ZView* owner) const override;
};
