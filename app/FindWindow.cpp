/*
 * Opens, tracks and reuses the find window, and sends search text to browser windows. Static calls
 * copy the messenger or the text out under sLock and post after releasing it, so no thread waits
 * on another window while holding the lock. The destructor saves the frame and text, from which
 * the next window is built.
 */
#include "app/FindWindow.h"

#include <mutex>

#include "app/DialogTextView.h"
#include "app/FindPanel.h"
#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/Strings.h"
#include "zel/app/ZMessage.h"

namespace {

// Guards the three variables below; it is not recursive, so code holding it must not call Current,
// LastFindString or LastPosition.
std::mutex sLock;
ZMessenger sWindow;
ZRect sLastPosition = FindWindow::kFirstFrame;
ZString sLastFindString;

// A window too busy to take a message within this long does not hold the caller's thread.
constexpr bigtime_t kPostTimeout = 100'000;

status_t PostTo(const ZMessenger& target, uint32 what)
{
    ZMessage message(what);
    return target.SendMessage(&message, static_cast<ZHandler*>(nullptr), kPostTimeout);
}

}  // namespace

FindWindow::FindWindow(ZRect frame, const char* text)
    : ZWindow(frame, kFindWindowTitle, Z_FLOATING_WINDOW, Z_NOT_RESIZABLE | Z_NOT_ZOOMABLE | Z_WILL_ACCEPT_FIRST_CLICK)
{
    // The panel's frame is in window coordinates, so it starts at (0, 0) rather than at the
    // window's place on the screen.
    mPanel = new FindPanel(frame.OffsetToCopy(0, 0), text);
    AddChild(mPanel);
}

FindWindow::~FindWindow()
{
    std::lock_guard<std::mutex> lock(sLock);
    sLastPosition = Frame();
    sLastFindString = mPanel->TextField()->Text();
    // Clears the messenger only if it still names this window, so that a window registered later
    // stays known.
    if (sWindow.LooperId() == ID())
        sWindow = ZMessenger();
}

void FindWindow::MessageReceived(ZMessage* message)
{
    switch (message->what) {
        case kActivateMessage: Activate(true); break;
        case FindPanel::kFindMessage: mPanel->Find(); break;
        default: ZWindow::MessageReceived(message);
    }
}

ZString FindWindow::LastFindString()
{
    std::lock_guard<std::mutex> lock(sLock);
    return sLastFindString;
}

ZRect FindWindow::LastPosition()
{
    std::lock_guard<std::mutex> lock(sLock);
    return sLastPosition;
}

ZMessenger FindWindow::Current()
{
    std::lock_guard<std::mutex> lock(sLock);
    return sWindow;
}

void FindWindow::Find(ZWindow*)
{
    ZMessenger open = Current();
    // If the post fails, because the window has just gone or is too busy, control falls through to
    // the check under the lock, which opens a new window only when none is registered.
    if (open.IsValid() && PostTo(open, kActivateMessage) == Z_OK)
        return;
    FindWindow* window = nullptr;
    {
        std::lock_guard<std::mutex> lock(sLock);
        // Another thread may have opened one meanwhile.
        if (sWindow.IsValid())
            return;
        window = new FindWindow(sLastPosition, sLastFindString.String());
        sWindow = ZMessenger(window);
    }
    // The window is registered before it is shown, so another caller already finds it and does not
    // open a second.
    window->Show();
}

void FindWindow::FindAgain(ZWindow* window)
{
    ZMessenger open = Current();
    if (open.IsValid() && PostTo(open, FindPanel::kFindMessage) == Z_OK)
        return;
    // Reached without an open window or when the post failed; this is the text saved when a find
    // window last closed, empty before that.
    ZString text = LastFindString();
    if (text.IsEmpty())
        Find(window);
    else
        DoFind(window, text.String());
}

void FindWindow::DoFind(ZWindow* window, const char* text)
{
    if (!text || !*text)
        return;
    ZMessenger target = window ? ZMessenger(window) : HTMLWindow::FrontmostMessenger();
    ZMessage find(kFindTextMessage);
    find.AddString("findthis", text);
    target.SendMessage(&find, static_cast<ZHandler*>(nullptr), kPostTimeout);
}
