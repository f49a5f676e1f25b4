#pragma once
// A labelled pop-up choice: the label at the left and, from the divider on, a button that
// shows the marked item of its menu (or the menu's name when none is marked). Clicking it,
// or Space or the down arrow while it has the focus, opens the menu below it; the chosen
// item is marked (the menu is in radio mode) and sends its message. The field owns its menu.

#include <memory>
#include <string>

#include "zel/interface/View.h"

class ZMenu;
class ZMenuItem;

class ZMenuField : public ZView {
public:
    ZMenuField(ZRect frame, const char* name, const char* label, ZMenu* menu,
               uint32 resizingMode = Z_FOLLOW_LEFT_TOP, uint32 flags = Z_WILL_DRAW | Z_NAVIGABLE);
    ~ZMenuField() override;

    ZMenu* Menu() const { return mMenu.get(); }
    void SetLabel(const char* label);
    const char* Label() const { return mLabel.c_str(); }
    void SetDivider(float divider);
    float Divider() const { return mDivider; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return mEnabled; }

    void AttachedToWindow() override;
    void Draw(ZRect updateRect) override;
    void MouseDown(ZPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;
    void MessageReceived(ZMessage* message) override;

private:
    ZRect ButtonFrame() const;
    void Open();

    std::unique_ptr<ZMenu> mMenu;
    std::string mLabel;
    float mDivider;
    bool mEnabled = true;
    bool mOpen = false;
};
