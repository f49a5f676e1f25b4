#pragma once
// A menu that pops up where it is asked to. Go opens it in a menu window and, unless asked
// to run asynchronously, waits until the user chooses an item or closes it, and answers the
// item (null when none). With `deliversMessage` the chosen item is also chosen as from a
// menu bar (marked in radio mode, its message sent). The synchronous form is meant for a
// window's thread: that window is not served while the menu is open, and the menu must not
// be deleted before Go returns.

#include "zel/interface/Menu.h"

class ZPopUpMenu : public ZMenu {
public:
    explicit ZPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
                        menu_layout layout = Z_ITEMS_IN_COLUMN);

    // `where` is the menu's top-left on the screen. `openAnyway` and `clickToOpen` are kept
    // for callers that pass them: the menu here always opens and stays open until chosen
    // from or closed. An asynchronous Go answers null at once and delivers the item when
    // chosen.
    ZMenuItem* Go(ZPoint where, bool deliversMessage = false, bool openAnyway = false, bool async = false);
    ZMenuItem* Go(ZPoint where, bool deliversMessage, bool openAnyway, ZRect clickToOpen, bool async = false);

private:
    class Deliverer;
};
