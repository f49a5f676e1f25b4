/*
 * Opens a menu in a MenuSession at a given point and gets the user's choice back in one of two
 * ways. A synchronous Go blocks in Wait and returns the item itself. An asynchronous Go returns
 * null at once, and the session reports its end by message to a Deliverer, which makes the choice
 * on its own thread and then quits.
 */
#include "zel/interface/PopUpMenu.h"

#include <memory>

#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/MenuWindow.h"

// Receives the end of an asynchronous session in a looper of its own and delivers the item,
// since the menu itself is in no window when the session ends.
class ZPopUpMenu::Deliverer : public ZLooper {
public:
    explicit Deliverer(bool delivers) : ZLooper("pop-up menu"), mDelivers(delivers) {}

    void MessageReceived(ZMessage* message) override
    {
        if (message->what != kMenuSessionEnded) {
            ZLooper::MessageReceived(message);
            return;
        }
        // Quit runs whether or not an item was found or delivery was asked for, so each
        // asynchronous session ends its looper.
        void* item = nullptr;
        if (mDelivers && message->FindPointer("item", &item) == Z_OK)
            ZMenu::Choose(static_cast<ZMenuItem*>(item));
        Quit();
    }

private:
    bool mDelivers;
};

ZPopUpMenu::ZPopUpMenu(const char* name, bool radioMode, bool labelFromMarked, menu_layout layout)
    : ZMenu(name, layout)
{
    SetRadioMode(radioMode);
    SetLabelFromMarked(labelFromMarked);
}

ZMenuItem* ZPopUpMenu::Go(ZPoint where, bool deliversMessage, bool openAnyway, bool async)
{
    return Go(where, deliversMessage, openAnyway, ZRect(), async);
}

ZMenuItem* ZPopUpMenu::Go(ZPoint where, bool deliversMessage, bool, ZRect, bool async)
{
    if (async) {
        Deliverer* deliverer = new Deliverer(deliversMessage);
        // Started before the session opens, so the looper is already taking messages when the end
        // arrives.
        deliverer->Run();
        auto session = std::make_shared<MenuSession>(ZMessenger(deliverer));
        session->Open(this, where, 0);
        return nullptr;
    }
    auto session = std::make_shared<MenuSession>();
    session->Open(this, where, 0);
    ZMenuItem* item = session->Wait();
    if (deliversMessage)
        Choose(item);
    return item;
}
