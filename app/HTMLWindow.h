#pragma once
// A browser window: the menu bar (File, Edit, Go, Bookmarks, View) and the content view
// (KVBaseView) holding the location strip, the status line and the main document view. It
// turns menu commands into work for the content view, the document view and the
// application; switches to and from full screen; keeps its frame for the next window; keeps
// all browser windows in one list, most recently activated first; and tells the application
// when it has gone ('Wcls'). A text-only window shows a document's source with File and Edit
// menus only.

#include <atomic>
#include <vector>

#include "zel/app/ZMessenger.h"
#include "zel/interface/Window.h"

class HTMLView;
class KVBaseView;
class LinkHistory;
class URLView;
class UResourceImp;
class ZMenu;
class ZMenuBar;

enum : uint32 {
    kWindowClosedMessage = 'Wcls',  // "window" pointer, "FullScreen" bool
};

class HTMLWindow : public ZWindow {
public:
    static constexpr float kMinWidth = 384;
    static constexpr float kMinHeight = 128;
    static constexpr float kMaxSize = 2048;

    HTMLWindow(ZRect frame, UResourceImp* resource, bool textOnly, uint32 encoding, bool fullScreen,
        bool showControls, bool resizable);
    ~HTMLWindow() override;

    void MessageReceived(ZMessage* message) override;
    bool QuitRequested() override;
    void WindowActivated(bool active) override;

    void EnableBackForw(bool back, bool forward);
    void EnableLoadImages(bool enable);
    HTMLView* MainHTMLView() const { return mMainView; }
    HTMLView* MainView() const { return mMainView; }
    KVBaseView* ContentView() const { return mContentView; }
    URLView* GetURLView() const { return mURLView; }
    LinkHistory* GetLinkHistory() const { return mHistory; }
    ZMenuBar* MenuBar() const { return mMenuBar; }
    ZMenu* GoMenu() const { return mGoMenu; }
    ZMenu* OptionsMenu() const { return mOptionsMenu; }
    bool IsFullScreen() const { return mFullScreen; }
    bool HasControls() const { return mHasControls; }
    ZRect SavedFrame() const { return mSavedFrame; }

    // Posts a message with the code to every document view of the window (of `view` when
    // given), children before their parents.
    void SendMessageToHTMLViews(uint32 code, ZView* view = nullptr);

    // The most recently activated browser window, or null.
    static HTMLWindow* FrontmostHTMLWindow();
    // A messenger to the most recently activated browser window, invalid when there is none;
    // made under the list's lock, which a window leaves before it goes, so it never reaches a
    // window being deleted.
    static ZMessenger FrontmostMessenger();
    // The browser windows in activation order, most recent first.
    static std::vector<HTMLWindow*> WindowList();
    // Browser windows whose views have not all ended yet.
    static int32 CountLiveWindows() { return sLiveWindows.load(); }

private:
    void Init(UResourceImp* resource, uint32 encoding, bool hasControls, bool resizable);
    void InitTextOnly(UResourceImp* resource, uint32 encoding);
    float AddMenuBar(bool textOnly, uint32 encoding);
    void ShowResource(UResourceImp* resource, bool addToHistory);
    void SetFullScreen(bool on);
    void NewWindowCommand();
    void DropReceived(ZMessage* message);
    void ShowHTML();
    void OpenInMainView(const char* url);
    void PassToFocus(ZMessage* message);
    void FindCommand(ZMessage* message);
    void LeaveWindowList();
    void RefreshBookmarksMenu();
    void RefreshHistoryMenu();

    static std::atomic<int32> sLiveWindows;

    ZMenuBar* mMenuBar = nullptr;
    ZMenu* mFileMenu = nullptr;
    ZMenu* mEditMenu = nullptr;
    ZMenu* mGoMenu = nullptr;
    ZMenu* mBookmarksMenu = nullptr;
    // The Bookmarks menu's own commands, before the bookmarks.
    int32 mBookmarkFixedItems = 0;
    // The Go menu's own commands, before the visited links.
    int32 mGoFixedItems = 0;
    ZMenu* mOptionsMenu = nullptr;
    KVBaseView* mContentView = nullptr;
    HTMLView* mMainView = nullptr;
    URLView* mURLView = nullptr;
    LinkHistory* mHistory = nullptr;
    ZRect mSavedFrame;
    bool mFullScreen;
    bool mHasControls;
};
