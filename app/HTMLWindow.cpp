#include "app/HTMLWindow.h"

#include <cstring>

#include "app/HTMLView.h"
#include "app/Kiravo.h"
#include "app/Strings.h"
#include "zel/app/ZApplication.h"

namespace {

uint32 WindowFlags(bool resizable)
{
    return resizable ? 0 : (Z_NOT_RESIZABLE | Z_NOT_ZOOMABLE);
}

}  // namespace

std::atomic<int32> HTMLWindow::sLiveWindows{0};

HTMLWindow::HTMLWindow(ZRect frame, UResourceImp* resource, bool textOnly, uint32 encoding, bool fullScreen,
    bool showControls, bool resizable)
    : ZWindow(frame, kApplicationName, Z_DOCUMENT_WINDOW, WindowFlags(resizable)), mFullScreen(fullScreen)
{
    (void)showControls;
    mMainView = new HTMLView(Bounds(), kHTMLViewName, resource, textOnly, encoding, false);
    AddChild(mMainView);
    sLiveWindows++;
}

HTMLWindow::~HTMLWindow()
{
    // The views end here, while the window is whole: each stops its worker and drops its
    // document before the application may take the window for gone.
    bool locked = Lock();
    mMainView->RemoveSelf();
    delete mMainView;
    mMainView = nullptr;
    if (locked)
        Unlock();
    sLiveWindows--;
    if (ZApplication* app = ZApplication::Current()) {
        ZMessage closed(kWindowClosedMessage);
        closed.AddPointer("window", this);
        closed.AddBool("FullScreen", mFullScreen);
        app->PostMessage(&closed);
    }
}

void HTMLWindow::MessageReceived(ZMessage* message)
{
    if (message->what != kOpenURLMessage) {
        ZWindow::MessageReceived(message);
        return;
    }
    // What no view below matched: the main view's own names reach it, any other opens a
    // new window.
    const char* target = nullptr;
    if (message->FindString("target", &target) == Z_OK && target && *target && strcmp(target, "_self") != 0 &&
        strcmp(target, "_top") != 0 && strcmp(target, kHTMLViewName) != 0) {
        ZString url;
        message->FindString("url", &url);
        Kiravo::NewWindowFromURL(url, mMainView->GetEncoding(), nullptr, false, true, nullptr, true);
        return;
    }
    ZMessage copy(*message);
    copy.RemoveName("target");
    mMainView->MessageReceived(&copy);
}

bool HTMLWindow::QuitRequested()
{
    return true;
}
