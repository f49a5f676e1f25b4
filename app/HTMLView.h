#pragma once
// The view that shows one document: the main view of a browser window, or one frame of a
// frameset. It owns its document, the document's worker, a connection manager of its own and
// the resource it is loading, and takes a URL all the way to a shown document: address
// checks, fragments within the page, "javascript:" URLs, secure-site warnings, fetching, the
// decision by content type, the new document and its worker, link targets, stop, reload.
//
// Everything here runs on the window's thread with the window locked, except DoWork, which
// the worker runs on its own thread with the window locked. Lock order: window, document.

#include <memory>

#include "app/MouseTracker.h"
#include "foundation/Store.h"
#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"
#include "app/TextFinder.h"
#include "platform/PageView.h"
#include "zel/support/ZString.h"

struct BrowserWindow;
class CLinkedList;
class ConnectionManager;
class Document;
class DrawPort;
class Form;
class FrameList;
class InputGlyph;
class HTMLView;
class HTMLWorker;
struct HTMLViewLink;
class UResourceImp;

// The encoding a view is given to stand for the preference "DefaultEncoding".
inline constexpr uint32 kEncodingFromPrefs = 259;

enum : uint32 {
    // "url", "target", "post", "isForm", "forceCache", "referrer", "noHistory"
    kOpenURLMessage = 'htms',
    kProgressMessage = 'prog',     // "status", "done", "of", "Host", "Request"
    kProgressTextMessage = 'prgs', // "str"
    kProgressClearMessage = 'prcl',
    kProgressLockMessage = 'prlk', // "locked"
    kURLTextMessage = 'html',      // "url", "select"
    kReloadPageMessage = 'rldp',
    kFindTextMessage = 'find',     // "findthis"
    kStopCommand = 102,
};

// What the view hands to the rest of the program, which is built above it: downloads, the
// visit history, the bookmarks' times. Each may be missing; the view then leaves that step
// out.
struct ExtraPageData;

struct HTMLViewHooks {
    // The window's back/forward history entry of a main view: the current entry's id (0 for
    // none, and always for a frame view), and the scroll position and form values kept with
    // the entry of that id, or null when it is gone.
    uint64 (*currentPage)(HTMLView* view) = nullptr;
    ExtraPageData* (*pageData)(HTMLView* view, uint64 id) = nullptr;
    // The page's background song: played from its fetched resource, once or in a loop, and
    // stopped when the page goes.
    void (*playSong)(UResourceImp* sound, bool loop) = nullptr;
    void (*stopSong)() = nullptr;
    // Saves the URL's resource to disk instead of showing it.
    void (*saveLink)(HTMLView* view, const char* url) = nullptr;
    void (*addHistoryEntry)(const char* url, const char* title) = nullptr;
    void (*setBookmarkTimes)(const char* url, int32 lastVisited, int32 lastModified) = nullptr;
    // A drawing port that draws into the view; owned by the document.
    DrawPort* (*newDrawPort)(HTMLView* view, uint32 encoding) = nullptr;
    // The window's back/forward history takes a URL the view opens (not one opened from the
    // history itself, nor a reload).
    void (*addLinkHistory)(HTMLView* view, const char* url) = nullptr;
    // The view's busy state or page changed: the window's buttons and menus follow.
    void (*updateControls)(HTMLView* view) = nullptr;
    // The window's back/forward history as page scripts see it: the number of entries, one
    // entry's URL, and a move of that many entries (negative: back). Called on the window's
    // thread.
    int32 (*historyLength)(HTMLView* view) = nullptr;
    ZString (*historyItem)(HTMLView* view, int32 index) = nullptr;
    void (*historyGo)(HTMLView* view, int32 steps) = nullptr;
};

class HTMLView : public PageView {
public:
    static constexpr int32 kFragmentBytes = 256;
    static constexpr bigtime_t kWorkerLockTimeout = 5'000'000;
    static constexpr bigtime_t kWorkerPostTimeout = 100'000;
    static constexpr float kFragmentMargin = 20;
    static constexpr bigtime_t kBlinkInterval = 200'000;

    HTMLView(ZRect frame, const char* name, UResourceImp* resource, bool openAsText, uint32 encoding,
        bool isSubview);
    ~HTMLView() override;

    static void SetHooks(const HTMLViewHooks& hooks);
    static HTMLViewHooks GetHooks();

    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void MessageReceived(ZMessage* message) override;
    // The mouse and the scrolling keys (HTMLViewMouse.cpp, HTMLViewKeys.cpp).
    void MouseDown(ZPoint where) override;
    void MouseUp(ZPoint where) override;
    void MouseMoved(ZPoint where, uint32 transit, const ZMessage* dragMessage) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    bool IsShowingLink() const { return mShowingLink; }

    void NewHTMLDocFromURL(const ZString& url, bool isForm, ZString* post, bool forceCache, bool addToHistory,
        const char* referrer);
    void OpenLink(const ZString& url, const char* target, const char* post, const char* referrer);
    bool HandleFragment(const ZString& url);
    void QualifyNewDoc();
    void NewHTMLDoc(UResourceImp* resource, bool openAsText);
    void StopCommand();
    void Stop();
    void Reload();
    void DeleteDoc(bool wait);

    // Finding text (HTMLViewFind.cpp). The page has no text selection of its own yet: the
    // view keeps the last match, shows it inverted and searches on from its end. Whether
    // the text was found after the match (or from the top without one); beeps when not.
    bool FindString(const char* text);
    TextMatch FoundText() const { return mFound; }
    void Draw(ZRect update) override;

    // The worker's step: lay out what has arrived and draw it (window locked by the caller).
    void DoWork(bool redraw);

    // The form messages of the page's controls and scripts (HTMLViewForms.cpp).
    static bool IsFormMessage(uint32 what);
    static uint32 FormMessageCode(int32 type);

    void SetProgress(StoreStatus status, int32 done, int32 of);
    void SetProgressStr(const char* text, bool remember);
    void ClearProgressStr();
    // Shows again the status text remembered last.
    void RestoreProgressStr();
    void ClearBusy();
    void UpdateURLView();
    void SetURLText(const ZString& url, bool select);

    Document* GetDocument() const { return mDocument; }
    HTMLWorker* GetWorker() const { return mWorkerThread; }
    ConnectionManager* GetConnectionManager() const { return mConnectionManager; }
    bool HasPendingResource() const { return mNewDocRes != nullptr; }
    int32 GetStatus() const { return mStatus; }
    bool IsBusy() const { return mBusy; }
    bool IsSecure() const { return mSecure; }
    bool IsSubview() const { return mIsSubview; }
    const char* GetDocumentURL() const { return mDocumentURL.String(); }
    const char* GetTitle() const { return mTitle.String(); }
    const char* GetFragment() const { return mFragment.String(); }
    const char* GetImageURL() const { return mImageURL.String(); }
    ZMessenger* GetMessenger() { return &mMessenger; }
    uint32 GetEncoding() const { return mEncoding; }

    // Scrolls, and records the place with the page's history entry.
    void ScrollTo(ZPoint where) override;
    using PageView::ScrollTo;
    // Frames (HTMLViewFrames.cpp). A frameset page's view makes one frame view per frame
    // inside `rect` (its own coordinates), numbered from `frameNumber`.
    static constexpr int32 kMaxFrameDepth = 8;
    static constexpr int32 kMaxFrameViews = 64;
    void SetupFrames(FrameList* list, ZRect rect, int32 frameNumber, bool forceCache);
    // Removes and deletes the frame views (not the page's other children, such as controls).
    void KillChildren();
    void SetFrameNum(int32 number) { mFrameNumber = number; }
    int32 FrameNum() const { return mFrameNumber; }
    // The frameset shown, or null.
    FrameList* GetFrameList() const { return mFrameList; }
    // The view holding this frame, or null for a view that is no frame.
    HTMLView* ParentView() const;
    // The view of the window whose frames this view is among (itself when it is no frame).
    HTMLView* TopView();
    // The view named `name` among the top view and its frames, or null.
    HTMLView* FindFrame(const char* name);
    // The view a link's target names ("", "_self", "_top", "_parent" or a frame's name); null
    // when the link opens a new window ("_blank" or a name no frame has).
    HTMLView* TargetView(const char* target);

protected:
    void DoWork() override { DoWork(false); }
    // Relayout runs on the worker's thread once there is one.
    void PostRelayout() override;
    bool ShowsFrameset() const override { return mFrameList != nullptr; }
    void RelayoutFrames(const ZRect& rect) override;

private:
    void ResourceNotice(ZMessage* message);
    // The page's background sound: fetched once the page names it, played when whole, let
    // go with the page.
    // The page's place in the history: each scroll is recorded with the current entry, and a
    // page shown again goes back to the recorded place once it is laid out that far.
    void TakeRestorePoint();
    // `laidOut`: the pass found nothing more to lay out and the page did not grow.
    void RestoreScrollPosition(bool laidOut);
    // The shown page's form values go with its history entry when another page is asked
    // for; a page shown again from the history gets a copy of its entry's values.
    void SavePageValues();
    std::unique_ptr<CLinkedList> SavedPageValues();
    ExtraPageData* ShownPageData();
    void FetchBackgroundSound();
    bool BackgroundSoundNotice(const ZMessage* message, const void* resource);
    void DropBackgroundSound();
    void ScriptRequest(ZMessage* message);
    void ShowToScripts();
    void HandleOpenURL(ZMessage* message);
    void PassOpenURL(ZMessage* message, const char* target);
    bool RunJavaScriptURL(const ZString& url);
    void WarnSecure(const ZString& url);
    void FetchFailed(UResourceImp* resource);
    void DropPending();
    void PostToWorker(uint32 what);
    bool MakeImagePage();
    void MakeUnshownPage();
    void DoRefresh();
    void TakeTitle();
    void ScrollToFragment(bool redraw, bool layingOut, bool* ended);
    void SetFragment(const char* name);
    void PostToWindowView(ZMessage* message, const char* viewName);
    DrawPort* NewPort();
    void HandleFormMessage(ZMessage* message);
    void FindCommand(ZMessage* message);
    bool FindText(const char* text, bool wrap);
    void InvalidateFound();
    void SubmitForm(Form* form, InputGlyph* input);
    void SendForm(ZMessage* open, Form* form);
    void ShowLink(bool showing);
    // The page is going: the pointer no longer lies on any of its links.
    void ForgetPointer();
    void FollowClickedLink(PressAction action, const ZString& url, const ZString& target);
    void DragLink();
    // Frames.
    void TakeFrameset();
    void RelayoutFrameList(FrameList* list, const ZRect& rect);
    int32 FrameDepth() const;
    bool InFrameChain(const char* url);
    static void ForgetViews(FrameList* list);
    void DropFrames(bool restoreScrolling);

    uint32 mEncoding;
    UResourceImp* mNewDocRes;
    // The page's background sound being fetched or played (a reference and a listener).
    UResourceImp* mBGSound = nullptr;
    // Where the page shown is to be scrolled once it is long enough (y < 0: nowhere).
    ZPoint mRestorePoint{-1, -1};
    bool mRecordScroll = true;
    // The history entry of the page shown (0: none).
    uint64 mShownPage = 0;
    ZString mFragment;
    ZString mTitle;
    ZString mHistoryTitle;
    Document* mDocument = nullptr;
    ZString mDocumentURL;
    ZString mImageURL;
    int32 mStatus = 1;
    int32 mDone = -1;
    int32 mOf = -1;
    ConnectionManager* mConnectionManager;
    // The page scripts' window: kept for the process, cut off when the view goes.
    BrowserWindow* mScriptWindow;
    HTMLWorker* mWorkerThread = nullptr;
    ZMessenger mMessenger;
    ZMessenger mWorkerMessenger;
    // The shown document's port reaches this view through it; cut when the document goes.
    std::shared_ptr<HTMLViewLink> mPortLink;
    ZMessage mLastProgress{kProgressClearMessage};
    // The last text found in the shown document, in its text pool; none for a new one.
    TextMatch mFound;
    ZString mReferrer;
    ZString mNewDocReferrer;
    int32 mLastModified = 0;
    bigtime_t mLastBlink = 0;
    float mMarginWidth = 8.0f;
    float mMarginHeight = 0.0f;
    bool mNewDocHasPost = false;
    bool mDocFromPost = false;
    bool mSecure = false;
    bool mIsSubview;
    bool mNewDocIsForm = false;
    bool mOpenAsText;
    bool mBusy = false;
    bool mForceCache = false;
    MouseTracker mTracker;
    bool mShowingLink = false;
    FrameList* mFrameList = nullptr;
    int32 mFrameNumber = 0;
    int32 mScrollModeBeforeFrames = 0;
};
