/*
 * Shows menus in windows of their own and ties them into one session with a single result.
 * MenuSession::Open counts and lists a window before showing it; closing takes it off the list and
 * posts a quit, after which the window lets go of its menu and its destructor lowers the count.
 * When the session is done and the count is zero, WindowGone reports the choice. The session's
 * mLock guards this state and is released before windows are shown, messaged or destroyed.
 */
#include "zel/interface/MenuWindow.h"

#include <algorithm>
#include <atomic>

#include "zel/app/ZMessage.h"
#include "zel/interface/Menu.h"
#include "zel/interface/WindowRoster.h"

namespace {

// The lock and the list below are allocated once and never freed, so they stay usable while other
// static objects are destroyed at exit.
std::mutex& OpenWindowsLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::vector<MenuWindow*>& OpenWindows()
{
    static auto* windows = new std::vector<MenuWindow*>;
    return *windows;
}

std::atomic<int32> sLive{0};

// The given point becomes the top left corner; the menu's preferred size sets the rest.
ZRect MenuFrame(ZMenu* menu, ZPoint where)
{
    float width, height;
    menu->GetPreferredSize(&width, &height);
    return ZRect(where.x, where.y, where.x + width, where.y + height);
}

}  // namespace

// The session.

MenuSession::MenuSession(ZMessenger owner) : mOwner(owner)
{
}

void MenuSession::Open(ZMenu* menu, ZPoint screenWhere, int32 depth)
{
    // Opening at depth 1 first closes the menus at depth 1 and deeper, leaving the one at depth 0.
    CloseWindows(depth);
    {
        std::lock_guard<std::mutex> hold(mLock);
        // A session that has ended opens nothing more. The count goes up before the window is
        // built, so the session cannot report its end in the meantime.
        if (mDone)
            return;
        mWindows++;
    }
    MenuWindow* window = new MenuWindow(shared_from_this(), menu, depth, screenWhere);
    {
        std::lock_guard<std::mutex> hold(mLock);
        mOpen.push_back({window, menu, depth});
    }
    window->Show();
}

void MenuSession::CloseFrom(int32 depth)
{
    if (depth == 0) {
        std::lock_guard<std::mutex> hold(mLock);
        // Set before the windows are told to quit, so that the last one to go finds the session
        // done and reports the end.
        mDone = true;
    }
    CloseWindows(depth);
    if (depth == 0)
        WindowGone();  // ends the session at once when no window was open
}

void MenuSession::CloseWindows(int32 depth)
{
    // The windows are gathered under the lock but messaged after it is released, as they need the
    // same lock when they go.
    std::vector<MenuWindow*> closing;
    MenuWindow* parent = nullptr;
    {
        std::lock_guard<std::mutex> hold(mLock);
        for (const Open_& open : mOpen) {
            // For depth 2 the parent is the window at depth 1; for depth 0 there is none.
            if (open.depth == depth - 1)
                parent = open.window;
        }
        for (auto open = mOpen.begin(); open != mOpen.end();) {
            if (open->depth >= depth) {
                closing.push_back(open->window);
                open = mOpen.erase(open);
            } else {
                ++open;
            }
        }
    }
    for (MenuWindow* window : closing)
        window->PostMessage(Z_QUIT_REQUESTED);
    // The keys go back to the menu the closed one opened from.
    if (parent != nullptr && !closing.empty())
        parent->Activate(true);
}

bool MenuSession::IsOpen(const ZMenu* menu) const
{
    std::lock_guard<std::mutex> hold(mLock);
    return std::any_of(mOpen.begin(), mOpen.end(), [menu](const Open_& open) { return open.menu == menu; });
}

bool MenuSession::HasWindow(const ZWindow* window) const
{
    std::lock_guard<std::mutex> hold(mLock);
    return std::any_of(mOpen.begin(), mOpen.end(), [window](const Open_& open) { return open.window == window; });
}

// The first call decides the result; once the session is done, later calls change nothing. The
// choice is stored before closing starts, because WindowGone reads it.
void MenuSession::Finish(ZMenuItem* item)
{
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (mDone)
            return;
        mChosen = item;
    }
    CloseFrom(0);
}

void MenuSession::WindowGone()
{
    ZMessenger owner;
    ZMenuItem* chosen = nullptr;
    {
        std::lock_guard<std::mutex> hold(mLock);
        // Called after each window's end and from CloseFrom(0), this goes on only when the session
        // is done and no window is left.
        if (!mDone || mWindows > 0) {
            return;
        }
        // Without an owner someone may be in Wait, so the waiters are woken instead of a message
        // being sent.
        if (!mOwner.IsValid()) {
            mChanged.notify_all();
            return;
        }
        owner = mOwner;
        // Clearing the owner while holding the lock makes sure the end message is sent at most
        // once.
        mOwner = ZMessenger();
        chosen = mChosen;
    }
    ZMessage ended(kMenuSessionEnded);
    if (chosen != nullptr)
        ended.AddPointer("item", chosen);
    owner.SendMessage(&ended, static_cast<ZHandler*>(nullptr), 0);
}

ZMenuItem* MenuSession::Wait()
{
    std::unique_lock<std::mutex> hold(mLock);
    // The condition is tested before sleeping and after each wake-up, so an end that came earlier
    // is not missed.
    mChanged.wait(hold, [this] { return mDone && mWindows == 0; });
    return mChosen;
}

// The windows.

MenuWindow::MenuWindow(std::shared_ptr<MenuSession> session, ZMenu* menu, int32 depth, ZPoint screenWhere)
    : ZWindow(MenuFrame(menu, screenWhere), "menu", Z_NO_BORDER_WINDOW_LOOK, Z_FLOATING_ALL_WINDOW_FEEL,
              Z_NOT_MOVABLE | Z_NOT_RESIZABLE | Z_NOT_CLOSABLE | Z_NOT_ZOOMABLE | Z_WILL_ACCEPT_FIRST_CLICK),
      mSession(std::move(session)), mMenu(menu)
{
    // The menu is lent to the window: it learns its session and depth, and a highlight left from
    // an earlier opening is cleared.
    menu->mSession = mSession;
    menu->mDepth = depth;
    menu->mHighlighted = -1;
    menu->MoveTo(0, 0);
    menu->ResizeTo(Bounds().Width(), Bounds().Height());
    AddChild(menu);
    menu->MakeFocus(true);
    sLive++;
    std::lock_guard<std::mutex> hold(OpenWindowsLock());
    OpenWindows().push_back(this);
}

MenuWindow::~MenuWindow()
{
    {
        std::lock_guard<std::mutex> hold(OpenWindowsLock());
        std::erase(OpenWindows(), this);
    }
    // Null after QuitRequested has run; otherwise the menu is detached here, before the window's
    // own destruction could reach it.
    if (mMenu != nullptr) {
        RemoveChild(mMenu);
        mMenu->mSession.reset();
    }
    // The local pointer keeps the session alive until WindowGone returns, even if this window held
    // the last reference. The lock is released first because WindowGone takes it itself.
    std::shared_ptr<MenuSession> session = std::move(mSession);
    {
        std::lock_guard<std::mutex> hold(session->mLock);
        session->mWindows--;
    }
    session->WindowGone();
    sLive--;
}

bool MenuWindow::QuitRequested()
{
    // The menu belongs to its item or its owner, never to the window.
    {
        std::lock_guard<std::mutex> hold(OpenWindowsLock());
        std::erase(OpenWindows(), this);
    }
    RemoveChild(mMenu);
    mMenu->mSession.reset();
    mMenu->mHighlighted = -1;
    // Tells the destructor to leave the menu alone; its owner may have deleted it by then.
    mMenu = nullptr;
    return true;
}

void MenuWindow::WindowActivated(bool active)
{
    // Opening a submenu moves the focus within the session; anywhere else ends it.
    if (active || mSession == nullptr)
        return;
    // With no active window known, the session stays open.
    ZWindow* now = WindowRoster::Get().Active();
    if (now != nullptr && !mSession->HasWindow(now))
        mSession->CloseFrom(0);
}

MenuWindow* MenuWindow::Newest(std::shared_ptr<WindowChannel>* channel)
{
    std::lock_guard<std::mutex> hold(OpenWindowsLock());
    if (OpenWindows().empty())
        return nullptr;
    // Both are read under the lock that a closing window needs to leave the list, so the window
    // still exists while its channel is copied.
    MenuWindow* window = OpenWindows().back();
    *channel = window->Channel();
    return window;
}

int32 MenuWindow::CountLive()
{
    return sLive.load();
}
