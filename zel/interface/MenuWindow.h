#pragma once
// Open menus. A session is one use of a menu from opening to choosing (or closing): the menu
// and each submenu opened from it appear in a menu window of their own. When the session
// ends, every window lets go of its menu and quits; then either the waiting caller gets the
// item (a synchronous pop-up), or the owner that opened the session is sent
// kMenuSessionEnded with "item" (a pointer, absent when nothing was chosen).

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "zel/app/ZMessenger.h"
#include "zel/interface/Window.h"

class ZMenu;
class ZMenuItem;

inline constexpr uint32 kMenuSessionEnded = '_MSE';

class MenuWindow;

class MenuSession : public std::enable_shared_from_this<MenuSession> {
public:
    // `owner`: where kMenuSessionEnded goes (none for a session someone waits for).
    explicit MenuSession(ZMessenger owner = ZMessenger());

    // Opens the menu at the screen point at the depth (0: the first menu), closing what was
    // open at that depth or deeper.
    void Open(ZMenu* menu, ZPoint screenWhere, int32 depth);
    // Closes the menus at the depth and deeper; closing depth 0 ends the session.
    void CloseFrom(int32 depth);
    bool IsOpen(const ZMenu* menu) const;
    bool HasWindow(const ZWindow* window) const;
    // Ends the session with the item (null: nothing chosen).
    void Finish(ZMenuItem* item);
    // Waits until the session has ended and every window is gone; answers the chosen item.
    ZMenuItem* Wait();

private:
    friend class MenuWindow;
    struct Open_ {
        MenuWindow* window;
        ZMenu* menu;
        int32 depth;
    };

    void CloseWindows(int32 depth);
    void WindowGone();

    mutable std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<Open_> mOpen;
    int32 mWindows = 0;
    bool mDone = false;
    ZMenuItem* mChosen = nullptr;
    ZMessenger mOwner;
};

class MenuWindow : public ZWindow {
public:
    MenuWindow(std::shared_ptr<MenuSession> session, ZMenu* menu, int32 depth, ZPoint screenWhere);
    ~MenuWindow() override;

    bool QuitRequested() override;
    // Another window taking the focus (a click elsewhere) closes the session's menus.
    void WindowActivated(bool active) override;
    ZMenu* Menu() const { return mMenu; }

    // The newest menu window still open, or null, with its channel, which outlives it (for
    // the test interface).
    static MenuWindow* Newest(std::shared_ptr<WindowChannel>* channel);
    // Menu windows not yet destroyed (the last one has told its session's owner by then).
    static int32 CountLive();

private:
    std::shared_ptr<MenuSession> mSession;
    ZMenu* mMenu;
};
