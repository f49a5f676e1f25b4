/*
 * Runs the row of titles at the top of a window. On attaching, it fits its height, gives
 * untargeted items the window as target and takes the key menu bar role if that is free. A click
 * either chooses a plain item at once or opens a submenu through a MenuSession; mOpen then blocks
 * further clicks until the session's end message returns the choice, if there was one.
 */
#include "zel/interface/MenuBar.h"

#include <memory>

#include "zel/app/ZMessage.h"
#include "zel/interface/MenuWindow.h"
#include "zel/interface/Window.h"

ZMenuBar::ZMenuBar(ZRect frame, const char* name, uint32 resizingMode, menu_layout layout, bool resizeToFit)
    : ZMenu(name, layout), mResizeToFit(resizeToFit)
{
    MoveTo(frame.left, frame.top);
    ResizeTo(frame.Width(), frame.Height());
    SetResizingMode(resizingMode);
}

void ZMenuBar::TargetItemsWithout(ZMenu* menu, ZHandler* target)
{
    for (int32 i = 0; i < menu->CountItems(); i++) {
        ZMenuItem* item = menu->ItemAt(i);
        // A target that is already valid is kept; the recursion applies the same rule to submenus
        // at every depth.
        if (!item->Messenger().IsValid())
            item->SetTarget(target);
        if (item->Submenu() != nullptr)
            TargetItemsWithout(item->Submenu(), target);
    }
}

void ZMenuBar::AttachedToWindow()
{
    if (mResizeToFit) {
        float height;
        GetPreferredSize(nullptr, &height);
        ResizeTo(Frame().Width(), height);
    }
    TargetItemsWithout(this, Window());
    if (Window()->KeyMenuBar() == nullptr)
        Window()->SetKeyMenuBar(this);
    ZMenu::AttachedToWindow();
}

void ZMenuBar::DetachedFromWindow()
{
    if (Window()->KeyMenuBar() == this)
        Window()->SetKeyMenuBar(nullptr);
    ZMenu::DetachedFromWindow();
}

void ZMenuBar::MouseDown(ZPoint where)
{
    int32 index = ItemIndexAt(where);
    ZMenuItem* item = ItemAt(index);
    if (item == nullptr || !item->IsEnabled() || mOpen)
        return;
    if (item->Submenu() == nullptr) {
        Choose(item);
        return;
    }
    mOpen = true;
    SetHighlighted(index);
    ZRect frame = ConvertToScreen(item->Frame());
    // The local pointer may go out of scope, since each menu window holds the session too. The
    // menu starts one row below the title.
    auto session = std::make_shared<MenuSession>(ZMessenger(this));
    session->Open(item->Submenu(), ZPoint(frame.left, frame.bottom + 1), 0);
}

void ZMenuBar::MouseMoved(ZPoint, uint32, const ZMessage*)
{
}

void ZMenuBar::MouseUp(ZPoint)
{
}

void ZMenuBar::KeyDown(const char* bytes, int32 numBytes)
{
    ZView::KeyDown(bytes, numBytes);
}

void ZMenuBar::MessageReceived(ZMessage* message)
{
    if (message->what != kMenuSessionEnded) {
        ZMenu::MessageReceived(message);
        return;
    }
    mOpen = false;
    SetHighlighted(-1);
    void* item = nullptr;
    if (message->FindPointer("item", &item) == Z_OK)
        Choose(static_cast<ZMenuItem*>(item));
}
