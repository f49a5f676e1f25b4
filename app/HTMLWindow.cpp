/*
 * Builds a browser window around one content view and routes what arrives there: menu commands,
 * drops and notices from the bookmark and history stores. The constructor takes one of two paths,
 * full or text-only, and menus or views a path doesn't make stay null, so the handlers test for
 * them. MessageReceived is the hub: it acts itself, calls the content view directly, or posts to
 * document views. Windows share a list in activation order, under its own lock, and a live count.
 * The destructor leaves the registries and the list first, then ends the views, then lowers the
 * count and tells the application.
 */
#include "app/HTMLWindow.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "app/BookmarkMenus.h"
#include "app/FindWindow.h"
#include "app/HTMLView.h"
#include "app/HistoryMenus.h"
#include "app/KVApp.h"
#include "app/KVBaseView.h"
#include "app/Kiravo.h"
#include "app/LinkHistory.h"
#include "app/MenuBuilder.h"
#include "app/Preferences.h"
#include "app/Strings.h"
#include "app/ThreadRegistry.h"
#include "app/URLTextControl.h"
#include "app/TypedURL.h"
#include "app/URLView.h"
#include "document/Document.h"
#include "foundation/URLEscape.h"
#include "zel/storage/ZEntry.h"
#include "foundation/UResourceImp.h"
#include "zel/app/ZApplication.h"
#include "zel/interface/MenuBar.h"
#include "zel/interface/MenuItem.h"
#include "zel/interface/Screen.h"

namespace {

// The Document Encoding rows and the encoding each marks.
struct EncodingRow {
    // Both the menu item's message code and the message sent on to the document views.
    uint32 command;
    // Compared with the window's encoding to choose the marked row; 258, for instance, marks
    // 'UTF8'.
    uint32 encoding;
};
constexpr EncodingRow kEncodingRows[] = {{'ISO2', 1}, {'ISO5', 4}, {'KOI8', 16}, {'D866', 18}, {'1251', 17},
    {'ISO7', 6}, {'AutJ', 256}, {'SJIS', 11}, {'EUC!', 12}, {'UNIC', 15}, {'UTF8', 258}, {'ISO1', 14},
    {'MacR', 10}};

// MessageReceived asks this before its switch, so a row added to the table is routed to the views
// without a case of its own.
bool IsEncodingCommand(uint32 what)
{
    return std::any_of(std::begin(kEncodingRows), std::end(kEncodingRows),
        [what](const EncodingRow& row) { return row.command == what; });
}

RunningAs Running()
{
    return gRunningAsEmbrel ? RunningAs::Embrel : RunningAs::Application;
}

// The window list, most recently activated first; windows change it on their own threads
// while others read it.
std::mutex sListLock;
// Holds plain pointers and owns none. A window enters at its first activation, not when it is
// made, and leaves in its destructor.
std::vector<HTMLWindow*> sWindowList;

uint32 WindowFlags(bool resizable)
{
    return resizable ? 0 : uint32(Z_NOT_RESIZABLE | Z_NOT_ZOOMABLE | Z_NOT_MINIMIZABLE);
}

ZRect ScreenFrame()
{
    return ZScreen().Frame();
}

}  // namespace

// Raised at the end of the constructor and lowered in the destructor after the views are deleted,
// so it also counts windows that were never activated and are not in the list.
std::atomic<int32> HTMLWindow::sLiveWindows{0};

// A window opened full screen takes the screen's frame, while mSavedFrame keeps the requested one,
// so the first switch out of full screen has a place to go. A text-only window never counts as
// having controls, whatever showControls says.
HTMLWindow::HTMLWindow(ZRect frame, UResourceImp* resource, bool textOnly, uint32 encoding, bool fullScreen,
    bool showControls, bool resizable)
    : ZWindow(fullScreen ? ScreenFrame() : frame, kApplicationName, resizable ? Z_DOCUMENT_WINDOW : Z_TITLED_WINDOW,
          WindowFlags(resizable)),
      mSavedFrame(frame),
      mFullScreen(fullScreen),
      mHasControls(showControls && !textOnly)
{
    // Resolved before the menus are built, because AddMenuBar marks the row of the actual
    // encoding. Without a stored preference it is 14, the 'ISO1' row.
    if (encoding == kEncodingFromPrefs)
        encoding = uint32(gPreferences.GetInt32("DefaultEncoding", 14));
    // Built under the window's own lock: nothing the views start may draw into a window
    // still being made.
    bool locked = Lock();
    if (textOnly)
        InitTextOnly(resource, encoding);
    else
        Init(resource, encoding, mHasControls, resizable);
    if (locked)
        Unlock();
    sLiveWindows++;
}

// Makes the menus for one of the two window kinds and returns the bar's height, which places the
// content view. Text-only windows leave the Go, Bookmarks and Options menus null.
float HTMLWindow::AddMenuBar(bool textOnly, uint32 encoding)
{
    RunningAs running = Running();
    mMenuBar = new ZMenuBar(ZRect(0, 0, Bounds().right, 18), "HTMLMenu");
    if (textOnly) {
        mFileMenu = BuildMenu(kFileMenuTitle, GetTextFileMenuItems(), running);
        mEditMenu = BuildMenu(kEditMenuTitle, GetTextEditMenuItems(), running);
        mMenuBar->AddItem(mFileMenu);
        mMenuBar->AddItem(mEditMenu);
    } else {
        mFileMenu = BuildMenu(kFileMenuTitle, GetFileMenuItems(), running);
        mEditMenu = BuildMenu(kEditMenuTitle, GetEditMenuItems(), running);
        mGoMenu = BuildMenu(kGoMenuTitle, GetGoMenuItems(), running);
        mBookmarksMenu = BuildMenu(kBookmarksMenuTitle, GetBookmarksMenuItems(), running);
        ZMenu* encodings = BuildMenu(kEncodingsMenuTitle, GetEncodingsMenuItems(), running);
        encodings->SetRadioMode(true);
        // The mark for an encoding no row holds. With 11 the loop below changes it to 'SJIS'; with
        // 7 nothing matches and 'ISO1' stays.
        uint32 marked = 'ISO1';
        for (const EncodingRow& row : kEncodingRows) {
            if (row.encoding == encoding)
                marked = row.command;
        }
        if (ZMenuItem* item = encodings->FindItem(marked))
            item->SetMarked(true);
        mOptionsMenu = BuildMenu(kOptionsMenuTitle, GetOptionsMenuItems(), running);
        mOptionsMenu->AddItem(encodings);
        if (ZMenuItem* item = mOptionsMenu->FindItem(kFullScreenCommandTitle))
            item->SetMarked(mFullScreen);
        mMenuBar->AddItem(mFileMenu);
        mMenuBar->AddItem(mEditMenu);
        mMenuBar->AddItem(mGoMenu);
        mMenuBar->AddItem(mBookmarksMenu);
        mMenuBar->AddItem(mOptionsMenu);
    }
    AddChild(mMenuBar);
    // The Go menu is left out here: its items go to the content view, which does not exist until
    // Init makes it.
    mFileMenu->SetTargetForItems(this);
    mEditMenu->SetTargetForItems(this);
    if (mBookmarksMenu)
        mBookmarksMenu->SetTargetForItems(this);
    if (mOptionsMenu)
        mOptionsMenu->SetTargetForItems(this);
    return mMenuBar->Bounds().Height();
}

void HTMLWindow::Init(UResourceImp* resource, uint32 encoding, bool hasControls, bool resizable)
{
    // Without a bar the height is -1, so the content starts at -1 + 1 = 0, the window's top edge.
    // A bar of height 18 puts it at 19.
    float barHeight = hasControls ? AddMenuBar(false, encoding) : -1;
    ZRect bounds = Bounds();
    bounds.top = barHeight + 1;
    mContentView = new KVBaseView(bounds, kApplicationName, resource, false, encoding, hasControls, resizable);
    // These pointers are borrowed from the content view and are not deleted separately by this
    // window.
    mMainView = mContentView->GetHTMLView();
    mURLView = mContentView->GetURLView();
    mHistory = mContentView->GetLinkHistory();
    AddChild(mContentView);
    if (mGoMenu)
        mGoMenu->SetTargetForItems(mContentView);
    mContentView->SetBookmarkMenu(mBookmarksMenu);
    if (mBookmarksMenu) {
        // Counted before the first fill, while the menu holds just its own commands. Counted
        // later, the number would take in bookmarks, and refills would treat them as fixed items.
        mBookmarkFixedItems = mBookmarksMenu->CountItems();
        RegisterBookmarkTarget(this);
        RefreshBookmarksMenu();
    }
    if (mGoMenu) {
        // Same order as for the bookmarks: count the menu's own commands, register for changes,
        // then fill.
        mGoFixedItems = mGoMenu->CountItems();
        RegisterHistoryTarget(this);
        RefreshHistoryMenu();
    }
    // A window that can't be resized gets no limits, so its frame may be smaller than 384 by 128.
    if (resizable)
        SetSizeLimits(kMinWidth, kMaxSize, kMinHeight, kMaxSize);
    if (hasControls)
        AddShortcut(Z_BACKSPACE, Z_COMMAND_KEY, new ZMessage(kGoBackCommand), mContentView);
    if (mURLView)
        mURLView->TextControl()->MakeFocus(true);
    ShowResource(resource, true);
}

// The text-only path always has a menu bar but sets no location strip or link history, so mURLView
// and mHistory stay null and the page opened here is not recorded.
void HTMLWindow::InitTextOnly(UResourceImp* resource, uint32 encoding)
{
    float barHeight = AddMenuBar(true, encoding);
    ZRect bounds = Bounds();
    bounds.top = barHeight + 1;
    mContentView = new KVBaseView(bounds, kApplicationName, resource, true, encoding, false, true);
    mMainView = mContentView->GetHTMLView();
    AddChild(mContentView);
    SetSizeLimits(kMinWidth, kMaxSize, kMinHeight, kMaxSize);
    ShowResource(resource, false);
}

void HTMLWindow::ShowResource(UResourceImp* resource, bool addToHistory)
{
    // The document view listens to the resource itself once it is attached; the history
    // remembers where the window opened.
    if (resource && addToHistory && mHistory)
        mHistory->AddToHistory(resource->GetURL(), nullptr, nullptr);
}

// Leaving the registries and the list comes first, so nobody can newly find this window there
// while its views are being taken down.
HTMLWindow::~HTMLWindow()
{
    UnregisterBookmarkTarget(this);
    UnregisterHistoryTarget(this);
    LeaveWindowList();
    // The views end here, while the window is whole: each stops its worker and drops its
    // document before the application may take the window for gone.
    bool locked = Lock();
    if (mContentView) {
        mContentView->RemoveSelf();
        delete mContentView;
        mContentView = nullptr;
        // The main view was reached through the content view just deleted, so its pointer is
        // cleared with it.
        mMainView = nullptr;
    }
    if (locked)
        Unlock();
    // Lowered only now, so a count of zero means the views of the counted windows have ended.
    sLiveWindows--;
    if (ZApplication* app = ZApplication::Current()) {
        ZMessage closed(kWindowClosedMessage);
        // The pointer serves only to identify the window: the message is posted from the
        // destructor, so the receiver may compare it but must not follow it.
        closed.AddPointer("window", this);
        closed.AddBool("FullScreen", mFullScreen);
        app->PostMessage(&closed);
    }
}

// Does nothing for a window that was never activated and so never entered the list.
void HTMLWindow::LeaveWindowList()
{
    std::lock_guard<std::mutex> lock(sListLock);
    sWindowList.erase(std::remove(sWindowList.begin(), sWindowList.end(), this), sWindowList.end());
}

void HTMLWindow::WindowActivated(bool active)
{
    ZWindow::WindowActivated(active);
    // Losing activation changes nothing in the list, so the last active window stays in front
    // while none is active.
    if (!active)
        return;
    std::lock_guard<std::mutex> lock(sListLock);
    // Removed before it is put in front, so a window is listed once: with A, B, C listed,
    // activating C gives C, A, B.
    sWindowList.erase(std::remove(sWindowList.begin(), sWindowList.end(), this), sWindowList.end());
    sWindowList.insert(sWindowList.begin(), this);
}

HTMLWindow* HTMLWindow::FrontmostHTMLWindow()
{
    std::lock_guard<std::mutex> lock(sListLock);
    return sWindowList.empty() ? nullptr : sWindowList.front();
}

ZMessenger HTMLWindow::FrontmostMessenger()
{
    std::lock_guard<std::mutex> lock(sListLock);
    return sWindowList.empty() ? ZMessenger() : ZMessenger(sWindowList.front());
}

std::vector<HTMLWindow*> HTMLWindow::WindowList()
{
    // The lock covers only the copying. The caller's list does not follow later activations or
    // closings.
    std::lock_guard<std::mutex> lock(sListLock);
    return sWindowList;
}

void HTMLWindow::EnableBackForw(bool back, bool forward)
{
    if (!mGoMenu)
        return;
    if (ZMenuItem* item = mGoMenu->FindItem(kGoBackCommandTitle))
        item->SetEnabled(back);
    if (ZMenuItem* item = mGoMenu->FindItem(kGoForwardCommandTitle))
        item->SetEnabled(forward);
}

void HTMLWindow::EnableLoadImages(bool enable)
{
    if (!mOptionsMenu)
        return;
    if (ZMenuItem* item = mOptionsMenu->FindItem(kLoadImagesCommandTitle))
        item->SetEnabled(enable);
}

// Walks the view tree depth first; a null view stands for the window itself, whose children are
// then walked. The messages are posted, not delivered during the walk, so no handler can change
// the tree under the loop.
void HTMLWindow::SendMessageToHTMLViews(uint32 code, ZView* view)
{
    int32 count = view ? view->CountChildren() : CountChildren();
    for (int32 i = 0; i < count; i++) {
        ZView* child = view ? view->ChildAt(i) : ChildAt(i);
        if (child)
            SendMessageToHTMLViews(code, child);
    }
    // On the outermost call for a whole window the view is null, the cast gives null too, and
    // nothing is posted for that level.
    if (auto* document = dynamic_cast<HTMLView*>(view))
        PostMessage(code, document);
}

// Lets the edit commands work in a focused text field or frame as well as in the page. The main
// view gets them when nothing has the focus; with neither, the message is dropped.
void HTMLWindow::PassToFocus(ZMessage* message)
{
    ZView* focus = CurrentFocus();
    ZHandler* handler = focus && focus != mMainView ? static_cast<ZHandler*>(focus) : mMainView;
    if (handler)
        PostMessage(message, handler);
}

// The Find menu command opens the find window; a search the find window sends goes to the
// document view with the focus (a frame's), else to the main one.
void HTMLWindow::FindCommand(ZMessage* message)
{
    if (message->HasString("findthis")) {
        auto* focus = dynamic_cast<HTMLView*>(CurrentFocus());
        if (HTMLView* target = focus ? focus : mMainView)
            PostMessage(message, target);
        return;
    }
    FindWindow::Find(this);
    // Enabled as soon as the find window is asked for, without waiting for a search to be made.
    if (ZMenuItem* item = mEditMenu ? mEditMenu->FindItem(kFindAgainItemTitle) : nullptr)
        item->SetEnabled(true);
}

void HTMLWindow::OpenInMainView(const char* url)
{
    if (mMainView)
        mMainView->NewHTMLDocFromURL(ZString(url), false, nullptr, false, true, nullptr);
}

void HTMLWindow::MessageReceived(ZMessage* message)
{
    uint32 what = message->what;
    // Handled ahead of the switch, and sent to frames as well as the main view, so the whole page
    // changes encoding together.
    if (IsEncodingCommand(what)) {
        SendMessageToHTMLViews(what);
        return;
    }
    switch (what) {
        case 'CCUT':
        case 'COPY':
        case 'PSTE':
        case 'SALL': PassToFocus(message); break;
        case 'RlVw':
        case 'limg': SendMessageToHTMLViews(what); break;
        case kReloadCommand:
        case kOpenURLMessage:
            // Called directly rather than posted, so the content view has dealt with the command
            // before this method returns.
            if (mContentView)
                mContentView->MessageReceived(message);
            break;
        case kContentBackMessage:
        case kContentForwardMessage:
        case kContentHomeMessage:
        case kContentReloadMessage:
        case kContentStopMessage: {
            if (!mContentView)
                break;
            // Works on a copy, so the code can be changed while the caller's message stays as it
            // came and its other fields travel along.
            ZMessage command(*message);
            command.what = what == kContentBackMessage      ? kGoBackCommand
                           : what == kContentForwardMessage ? kGoForwardCommand
                           : what == kContentHomeMessage    ? kGoHomeCommand
                           : what == kContentReloadMessage  ? kReloadCommand
                                                            : kStopLoadingCommand;
            mContentView->MessageReceived(&command);
            break;
        }
        case kOpenRequestMessage: {
            const char* url = "";
            message->FindString("zel:url", &url);
            OpenInMainView(url);
            break;
        }
        case 'opbk':
        case 'ohbm': {
            const char* url = nullptr;
            if (message->FindString("url", &url) == Z_OK && url)
                OpenInMainView(url);
            break;
        }
        case Z_SIMPLE_DATA: DropReceived(message); break;
        case 'ophm': ShowHTML(); break;
        case kFindTextMessage: FindCommand(message); break;
        case 'fndg': FindWindow::FindAgain(this); break;
        case 'adbk':
            if (mMainView)
                AddBookmark(mMainView->GetDocumentURL(), mMainView->GetTitle());
            break;
        case kBookmarksChangedMessage: RefreshBookmarksMenu(); break;
        case 'SBkm': ShowBookmarks(); break;
        case kHistoryChangedMessage: RefreshHistoryMenu(); break;
        case 'dpnt':
        case 'save':
            // Goes to the main document view even when a frame inside it has the focus.
            if (mMainView)
                PostMessage(message, mMainView);
            break;
        case 'dqit':
            if (ZApplication* app = ZApplication::Current())
                app->PostMessage(Z_QUIT_REQUESTED);
            break;
        case kOpenFilePanelMessage:
            if (ZApplication* app = ZApplication::Current())
                app->PostMessage(kOpenFilePanelMessage);
            break;
        case 'opnl': {
            ZRect frame(100, 100, 380, 170);
            CenterWindowRect(&frame);
            Kiravo::NewWindowFromURL(ZString("kiravo:OpenLocation.html"), kEncodingFromPrefs, nullptr, false, false,
                &frame, false);
            break;
        }
        case 'onew': NewWindowCommand(); break;
        case '_ABR':
            if (ZApplication* app = ZApplication::Current())
                app->AboutRequested();
            break;
        case 'clos':
            // Asking here gives QuitRequested its chance to store the frame before the window
            // goes.
            if (QuitRequested())
                Quit();
            break;
        case 'fscr': SetFullScreen(!mFullScreen); break;
        default: ZWindow::MessageReceived(message);
    }
}

// The bookmarks as the store holds them now, after the menu's own commands.
void HTMLWindow::RefreshBookmarksMenu()
{
    // The local snapshot is held through the fill. Without one the menu keeps what it shows.
    BookmarkSnapshot bookmarks = CurrentBookmarks();
    if (mBookmarksMenu && bookmarks)
        FillBookmarkMenu(mBookmarksMenu, mBookmarkFixedItems, *bookmarks, this);
}

// The visited links as the history holds them now, after the Go menu's own commands.
void HTMLWindow::RefreshHistoryMenu()
{
    // Visited links come in the same snapshot type as bookmarks, so one fill routine serves both
    // menus.
    BookmarkSnapshot links = CurrentHistory();
    if (mGoMenu && links)
        FillBookmarkMenu(mGoMenu, mGoFixedItems, *links, this);
}

// A file dropped on the window opens as its escaped file: URL; dropped text goes through the
// rules of a typed address.
void HTMLWindow::DropReceived(ZMessage* message)
{
    entry_ref ref;
    ZString url;
    const char* text = nullptr;
    // A file reference wins over text in the same drop, and only the first reference is read, so
    // several files dropped together open one page.
    if (message->FindRef("refs", &ref) == Z_OK) {
        ZEntry entry(&ref, ZTraverse::Yes);
        // A file that yields no URL ends the drop; the text forms are not tried in its place.
        if (FileRefToURL(entry, url) != Z_OK)
            return;
    } else if (message->FindString("zel:url", &text) == Z_OK || message->FindString("text/plain", &text) == Z_OK) {
        url = TypedURL(text);
    }
    if (!url.IsEmpty())
        OpenInMainView(url.String());
}

// The page's source as plain text, in a window of its own.
void HTMLWindow::ShowHTML()
{
    Document* document = mMainView ? mMainView->GetDocument() : nullptr;
    if (!document || !document->Lock())
        return;
    UResourceImp* resource = document->GetResource();
    // The reference is taken while the document is still locked. After the unlock the document may
    // let go of its resource, which must last until the new window gets it.
    if (resource)
        resource->RefCount(1);
    document->Unlock();
    if (resource)
        Kiravo::NewWindowFromResource(resource, mMainView->GetEncoding(), {.textOnly = true, .showControls = false});
}

void HTMLWindow::NewWindowCommand()
{
    // 0, also the default, copies this window's page, 1 opens the home page and 2 an empty window.
    // Any other stored value opens nothing.
    switch (gPreferences.GetInt32("NewWindowOption", 0)) {
        case 0:
            // A copy of what this window shows.
            if (mMainView && *mMainView->GetDocumentURL()) {
                Kiravo::NewWindowFromURL(ZString(mMainView->GetDocumentURL()), mMainView->GetEncoding(), nullptr, false,
                    true, nullptr, true);
                break;
            }
            // With no address to copy, option 0 ends up as option 2, an empty window.
            [[fallthrough]];
        case 2: Kiravo::NewWindowFromResource(nullptr, kEncodingFromPrefs, NewWindowOptions()); break;
        case 1: {
            ZString home = gPreferences.GetString("DefaultURL", "");
            // Option 1 without a home page set also opens an empty window.
            if (home.IsEmpty())
                Kiravo::NewWindowFromResource(nullptr, kEncodingFromPrefs, NewWindowOptions());
            else
                Kiravo::NewWindowFromURL(home, kEncodingFromPrefs, nullptr, false, true, nullptr, true);
            break;
        }
        default: break;
    }
}

void HTMLWindow::SetFullScreen(bool on)
{
    // This also protects mSavedFrame: switching on twice would otherwise store the full-screen
    // frame as the one to return to.
    if (on == mFullScreen)
        return;
    mFullScreen = on;
    if (on) {
        // Must be read before the move and resize below, which replace the frame.
        mSavedFrame = Frame();
        ZRect screen = ScreenFrame();
        MoveTo(0, 0);
        ResizeTo(screen.right - screen.left, screen.bottom - screen.top);
        SetLook(Z_TITLED_WINDOW_LOOK);
    } else {
        MoveTo(mSavedFrame.left, mSavedFrame.top);
        ResizeTo(mSavedFrame.Width(), mSavedFrame.Height());
        SetLook(Z_DOCUMENT_WINDOW_LOOK);
    }
    // The mark follows the state here, whichever caller made the switch.
    if (mOptionsMenu) {
        if (ZMenuItem* item = mOptionsMenu->FindItem(kFullScreenCommandTitle))
            item->SetMarked(on);
    }
}

// Never refuses. The frame is stored only from a window with controls that is not full screen, so
// neither a screen-sized frame nor that of a source window becomes the stored one.
bool HTMLWindow::QuitRequested()
{
    if (!mFullScreen && mHasControls && gPreferences.GetBool("SaveWindowPos", false))
        gPreferences.ReplaceRect("DefaultBrowserWindowRect", Frame());
    return true;
}
