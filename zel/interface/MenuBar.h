#pragma once
// A menu bar: menus in a row across the top of a window. Clicking a menu's title opens the
// menu below it; an item chosen there is marked (in radio mode) and sends its message. Items
// without a target of their own target the bar's window. The first bar added to a window is
// its key menu bar: command-key shortcuts of its enabled items choose them.

#include "zel/interface/Menu.h"

class ZMenuBar : public ZMenu {
public:
    ZMenuBar(ZRect frame, const char* name, uint32 resizingMode = Z_FOLLOW_LEFT_RIGHT | Z_FOLLOW_TOP,
             menu_layout layout = Z_ITEMS_IN_ROW, bool resizeToFit = true);

    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void MouseDown(ZPoint where) override;
    void MouseMoved(ZPoint where, uint32 transit, const ZMessage* dragMessage) override;
    void MouseUp(ZPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MessageReceived(ZMessage* message) override;

private:
    void TargetItemsWithout(ZMenu* menu, ZHandler* target);

    bool mResizeToFit;
    bool mOpen = false;
};
