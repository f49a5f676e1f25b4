#pragma once
// A browser window: for now the main document view filling the window. The location field,
// toolbar, progress view, menus and history join it in their own files; the window already
// routes 'htms' to its main view and tells the application when it closes ('Wcls').

#include <atomic>

#include "zel/interface/Window.h"

class HTMLView;
class UResourceImp;

enum : uint32 {
    kWindowClosedMessage = 'Wcls',  // "window" pointer, "FullScreen" bool
};

class HTMLWindow : public ZWindow {
public:
    HTMLWindow(ZRect frame, UResourceImp* resource, bool textOnly, uint32 encoding, bool fullScreen,
        bool showControls, bool resizable);
    ~HTMLWindow() override;

    void MessageReceived(ZMessage* message) override;
    bool QuitRequested() override;

    HTMLView* MainView() const { return mMainView; }
    // Browser windows whose views have not all ended yet.
    static int32 CountLiveWindows() { return sLiveWindows.load(); }

private:
    static std::atomic<int32> sLiveWindows;

    HTMLView* mMainView;
    bool mFullScreen;
};
