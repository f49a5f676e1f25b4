#include "app/HTMLView.h"

#include <cstring>
#include <mutex>

#include "app/HTMLScriptView.h"
#include "app/HTMLWorker.h"
#include "app/Kiravo.h"
#include "app/KVApp.h"
#include "app/Preferences.h"
#include "app/ScriptSetup.h"
#include "app/Strings.h"
#include "document/Document.h"
#include "foundation/FileSystemHTML.h"
#include "foundation/ThreadHooks.h"
#include "foundation/URLEscape.h"
#include "foundation/URLValidate.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "html/DocumentEncoding.h"
#include "app/HTMLViewPort.h"
#include "net/ConnectionManager.h"
#include "zel/interface/Window.h"

namespace {

std::mutex sHooksLock;
HTMLViewHooks sHooks;

constexpr char kJavaScriptPrefix[] = "javascript:";
constexpr int32 kJavaScriptPrefixLength = 11;

bool BeginsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

// Cuts UTF-8 text to at most `bytes` bytes without splitting a character.
void CutAtCharacter(ZString& text, int32 bytes)
{
    const char* data = text.String();
    while (bytes > 0 && (uint8(data[bytes]) & 0xC0) == 0x80)
        bytes--;
    text.Truncate(bytes);
}

bool IsSecureURL(const char* url)
{
    return BeginsWithNoCase(url, "https:");
}

}  // namespace

void HTMLView::SetHooks(const HTMLViewHooks& hooks)
{
    std::lock_guard<std::mutex> lock(sHooksLock);
    sHooks = hooks;
}

HTMLViewHooks HTMLView::GetHooks()
{
    std::lock_guard<std::mutex> lock(sHooksLock);
    return sHooks;
}

HTMLView::HTMLView(ZRect frame, const char* name, UResourceImp* resource, bool openAsText, uint32 encoding,
    bool isSubview)
    : PageView(frame, name, isSubview ? PageScrolling::AsNeeded : PageScrolling::VerticalAlways,
          isSubview ? uint32(0) : uint32(Z_FOLLOW_ALL)),
      mEncoding(encoding == kEncodingFromPrefs ? uint32(gPreferences.GetInt32("DefaultEncoding", int32(kEncodingDefault))) : encoding),
      mNewDocRes(resource),
      mConnectionManager(new ConnectionManager),
      mScriptWindow(HTMLScriptView::NewWindowRecord(isSubview)),
      mIsSubview(isSubview),
      mOpenAsText(openAsText)
{
}

HTMLView::~HTMLView()
{
    DropPending();
    HTMLScriptView::Of(mScriptWindow)->Detach();
    DropFrames(false);
    DeleteDoc(true);
    mConnectionManager->KillAllConnections();
    mConnectionManager->Dereference();
}

void HTMLView::AttachedToWindow()
{
    PageView::AttachedToWindow();
    mMessenger = ZMessenger(this, Window());
    HTMLScriptView::Of(mScriptWindow)->SetTarget(mMessenger);
    if (mIsSubview)
        HTMLScriptView::Of(mScriptWindow)->SetName(ZString(Name()));
    MakeFocus(true);
    // A view made with its resource shows it as soon as it has a window to report to.
    if (mNewDocRes) {
        mNewDocRes->AddListener(&mMessenger);
        mBusy = true;
        QualifyNewDoc();
    }
}

void HTMLView::DetachedFromWindow()
{
    DeleteDoc(true);
}

DrawPort* HTMLView::NewPort()
{
    HTMLViewHooks hooks = GetHooks();
    if (hooks.newDrawPort)
        return hooks.newDrawPort(this, mEncoding);
    mPortLink = std::make_shared<HTMLViewLink>();
    mPortLink->view = this;
    auto* port = new HTMLViewPort(mPortLink);
    port->SetEncoding(mEncoding);
    port->SetView(this);
    return port;
}

void HTMLView::NewHTMLDocFromURL(const ZString& url, bool isForm, ZString* post, bool forceCache,
    bool addToHistory, const char* referrer)
{
    (void)addToHistory;
    if (HandleFragment(url))
        return;
    mNewDocHasPost = false;
    ZString address(url);
    if (gEZDebug)
        printf("Opening URL %s\n", address.String());
    if (!address.IsEmpty() && !ValidateURL(address))
        return;
    if (RunJavaScriptURL(address))
        return;
    mConnectionManager->KillAllConnections();
    mForceCache = forceCache;
    if (!mIsSubview && !address.IsEmpty())
        WarnSecure(address);
    mNewDocReferrer = referrer ? referrer : "";
    if (address.IsEmpty())
        return;
    ZString errorText;
    UResourceImp* resource = nullptr;
    if (isForm) {
        mNewDocHasPost = post && !post->IsEmpty();
        resource = GetUResourceFromForm(mConnectionManager, address, post, errorText, &mMessenger, referrer);
    } else {
        resource = GetUResource(mConnectionManager, address, errorText, forceCache ? ForceCache::Yes : ForceCache::No,
            nullptr, &mMessenger, referrer);
    }
    if (!resource) {
        // The page that was shown stays, so the secure mark must follow it, not the failed load.
        mSecure = IsSecureURL(mDocumentURL.String());
        SimpleAlert(errorText.String());
        return;
    }
    DropPending();
    mNewDocRes = resource;
    mNewDocIsForm = isForm;
    SavePageValues();
    if (HTMLViewHooks hooks = GetHooks(); addToHistory && hooks.addLinkHistory)
        hooks.addLinkHistory(this, address.String());
    SetProgress(kStoreOpening, 0, 0);
    mBusy = true;
    UpdateURLView();
    // A resource that was complete before the view listened has nothing more to tell it.
    QualifyNewDoc();
}

bool HTMLView::RunJavaScriptURL(const ZString& url)
{
    if (!BeginsWithNoCase(url.String(), kJavaScriptPrefix))
        return false;
    const char* script = url.String() + kJavaScriptPrefixLength;
    if (*script == '/')
        script++;
    if (mDocument && mDocument->LockDocAndWindow()) {
        // A page without scripts of its own has no script context until one is needed.
        mDocument->InitJavaScript();
        mDocument->ExecuteScript(script);
        mDocument->UnlockDocAndWindow();
    }
    return true;
}

void HTMLView::WarnSecure(const ZString& url)
{
    bool https = IsSecureURL(url.String());
    if (!mSecure && https && gPreferences.GetBool("SSLEnterWarning", false))
        SimpleAlert(kWarningEnteringSSL);
    else if (mSecure && !https && gPreferences.GetBool("SSLLeaveWarning", false))
        SimpleAlert(kWarningLeavingSSL);
    mSecure = https;
}

void HTMLView::PostToWorker(uint32 what)
{
    // On the worker's own thread the worker is alive; from any other thread it may have ended
    // on its own, so the messenger finds it, and a full queue never blocks the window.
    if (mWorkerThread && ZLooper::LooperForThread(find_thread(nullptr)) == mWorkerThread) {
        mWorkerThread->PostMessage(what);
        return;
    }
    ZMessage message(what);
    mWorkerMessenger.SendMessage(&message, static_cast<ZHandler*>(nullptr), kWorkerPostTimeout);
}

void HTMLView::DropPending()
{
    if (!mNewDocRes)
        return;
    // A switch to the cached copy may have moved the view's holds before it heard of it.
    mNewDocRes->LetGo(&mMessenger);
    mNewDocRes = nullptr;
}

void HTMLView::MessageReceived(ZMessage* message)
{
    if (IsFormMessage(message->what)) {
        HandleFormMessage(message);
        return;
    }
    switch (message->what) {
        case kResourceChanged:
        case kResourceFlushed:
            ResourceNotice(message);
            break;
        case kResourceSwitched: {
            void* oldImp = nullptr;
            void* newImp = nullptr;
            // The replacement holds the view as a listener already, and the caller's reference;
            // the view leaves the old resource, whose last hold that may be.
            if (message->FindPointer("OldImp", &oldImp) == Z_OK && oldImp && oldImp == mNewDocRes &&
                message->FindPointer("NewImp", &newImp) == Z_OK && newImp && newImp != oldImp &&
                mNewDocRes->Replacement() == newImp) {
                mNewDocRes = static_cast<UResourceImp*>(newImp);
                static_cast<UResourceImp*>(oldImp)->RemoveListener(&mMessenger);
            }
            break;
        }
        case kOpenURLMessage: HandleOpenURL(message); break;
        // The drop target of a link dragged out of the page has made its file.
        case Z_COPY_TARGET: Kiravo::HandleCopyTarget(message); break;
        case kStopCommand: StopCommand(); break;
        case kReloadPageMessage: Reload(); break;
        case kFindTextMessage: FindCommand(message); break;
        case kScriptCloseMessage:
        case kScriptBlurMessage:
        case kScriptFocusMessage:
        case kScriptScrollMessage:
        case kScriptMoveMessage:
        case kScriptHistoryMessage:
        case kScriptStatusMessage: ScriptRequest(message); break;
        default: PageView::MessageReceived(message);
    }
}

void HTMLView::ResourceNotice(ZMessage* message)
{
    void* pointer = nullptr;
    if (message->FindPointer("ResourceImp", &pointer) == Z_OK && pointer &&
        !BackgroundSoundNotice(message, pointer)) {
        if (mNewDocRes)
            SetProgress(mNewDocRes->GetStatus(), 0, 0);
        if (pointer == mNewDocRes) {
            mLastModified = mNewDocRes->GetLastModified();
            QualifyNewDoc();
        }
    }
    if (mWorkerThread)
        PostToWorker(kWorkerDoWork);
}

void HTMLView::FetchFailed(UResourceImp* resource)
{
    mBusy = false;
    UpdateURLView();
    ClearProgressStr();
    mSecure = IsSecureURL(mDocumentURL.String());
    ZString text = resource->GetErrorMessage();
    if (text.IsEmpty()) {
        ZString format(kCantOpenError);
        int32 at = format.FindFirst("%s");
        text = format;
        if (at >= 0) {
            text.Truncate(at);
            text << resource->GetURL() << (format.String() + at + 2);
        }
    }
    SimpleAlert(text.String());
    DropPending();
    mNewDocIsForm = false;
}

void HTMLView::QualifyNewDoc()
{
    UResourceImp* resource = mNewDocRes;
    if (!resource)
        return;
    if (resource->GetStatus() == kStoreFailed) {
        FetchFailed(resource);
        return;
    }
    const char* type = resource->GetContentType();
    if (!type || !*type)
        return;
    if (resource->GetLastVisited() < resource->GetLastModified())
        resource->SetLastVisited(resource->GetLastModified());
    HTMLViewHooks hooks = GetHooks();
    if (hooks.setBookmarkTimes)
        hooks.setBookmarkTimes(resource->GetURL(), resource->GetLastVisited(), resource->GetLastModified());
    resource->RemoveListener(&mMessenger);
    mImageURL = "";
    bool text = strstr(type, "text/html") || strstr(type, "text/plain") || strstr(type, "text/text");
    if (!text && !MakeImagePage()) {
        if (!hooks.saveLink) {
            // Nowhere to save it: the window says so rather than staying as it was.
            MakeUnshownPage();
        } else {
            // Neither a page nor an image: saved, never shown and never run.
            mBusy = false;
            UpdateURLView();
            ClearProgressStr();
            resource->MarkForDeath();
            ZString url(resource->GetURL());
            DropPending();
            mNewDocIsForm = false;
            mSecure = IsSecureURL(mDocumentURL.String());
            if (hooks.saveLink)
                hooks.saveLink(this, url.String());
            return;
        }
    }
    resource = mNewDocRes;
    if (!resource) {
        ClearBusy();
        return;
    }
    mConnectionManager->SetReferrer(resource->GetURL());
    mNewDocRes = nullptr;
    NewHTMLDoc(resource, mOpenAsText);
    // The document holds its own reference now; a switch may have moved the view's.
    resource->LetGo(&mMessenger);
    mNewDocIsForm = false;
}

bool HTMLView::MakeImagePage()
{
    const char* type = mNewDocRes->GetContentType();
    if (!strstr(type, "image/gif") && !strstr(type, "image/jpeg") && !strstr(type, "image/jpg") &&
        !strstr(type, "image/png"))
        return false;
    ZString url(mNewDocRes->GetURL());
    const char* slash = strrchr(url.String(), '/');
    ZString name(slash ? slash + 1 : url.String());
    ZString page("<HTML><HEAD><TITLE>");
    page << EscapeHTML(name.String()).c_str() << "</TITLE></HEAD><BODY BGCOLOR=FFFFFF><CENTER><IMG SRC=\""
         << EscapeHTML(url.String()).c_str() << "\"></BODY>";
    UResourceImp* generated = NewResourceFromData(page.String(), page.Length(), url, ZString("text/html"), nullptr);
    if (!generated)
        return false;
    DropPending();
    mNewDocRes = generated;
    mImageURL = url;
    mNewDocIsForm = false;
    // Still busy: the generated page replaces the shown one next, and that waits for the old
    // page's worker with the window unlocked, where nothing may look finished.
    ClearProgressStr();
    return true;
}

// A page in place of a resource of a type the view cannot show, at the resource's address.
void HTMLView::MakeUnshownPage()
{
    ZString url(mNewDocRes->GetURL());
    ZString page("<HTML><HEAD><TITLE>");
    page << kApplicationName << "</TITLE></HEAD><BODY><H1>" << kFileCannotBeOpenedError << "</H1><HR>"
         << EscapeHTML(url.String()).c_str() << "<HR></BODY>";
    UResourceImp* generated = NewResourceFromData(page.String(), page.Length(), url, ZString("text/html"), nullptr);
    mNewDocRes->MarkForDeath();
    DropPending();
    mNewDocRes = generated;
    mNewDocIsForm = false;
    ClearProgressStr();
}

void HTMLView::NewHTMLDoc(UResourceImp* resource, bool openAsText)
{
    SetFragment(resource->GetFragment());
    DropFrames(true);
    DeleteDoc(true);
    DrawPort* port = NewPort();
    SetViewColor(255, 255, 255);
    SetLowColor(255, 255, 255);
    mDocFromPost = mNewDocHasPost;
    mReferrer = mNewDocReferrer;
    if (!mWorkerThread) {
        mWorkerThread = new HTMLWorker(this);
        RegisterThread(mWorkerThread->Run());
        mWorkerMessenger = ZMessenger(mWorkerThread, mWorkerThread);
    }
    mDocumentURL = resource->GetURL();
    // Pages of the program's own always run their scripts; others as the preference says.
    void* engine = PageScriptEngine();
    bool scripts = engine && !openAsText &&
                   (gPreferences.GetBool("EnableJavaScript", true) || BeginsWithNoCase(mDocumentURL.String(), "kiravo:"));
    // A page shown again from the history gets back the values its user had entered.
    std::unique_ptr<CLinkedList> saved = mForceCache ? SavedPageValues() : nullptr;
    mDocument = Document::CreateFromResource(mConnectionManager, resource, port, openAsText, mEncoding, mForceCache,
        saved.get(), mWorkerThread->GetMessenger(), mIsSubview ? Name() : nullptr, -1, nullptr, mScriptWindow,
        scripts ? engine : nullptr);
    if (mDocument)
        mDocument->KeepSavedValues(std::move(saved));
    mTitle = "";
    SetEncoding(mEncoding);
    SetDocument(mDocument);
    SetFreshDocument();
    // A new page starts at its top (its fragment, if any, is scrolled to once laid out); a
    // page shown again goes back to where its user left it.
    TakeRestorePoint();
    mRecordScroll = false;
    ScrollTo(ZPoint(0, 0));
    mRecordScroll = true;
    ShowToScripts();
    if (mDocument && mDocument->Lock()) {
        mDocument->SetMarginWidth(mMarginWidth);
        mDocument->SetMarginHeight(mMarginHeight);
        mDocument->ShowImages(gPreferences.GetBool("ShowImages", true) ? ImageDisplay::Shown : ImageDisplay::Hidden);
        mDocument->ShowBGImages(gPreferences.GetBool("ShowBGImages", true) ? ImageDisplay::Shown : ImageDisplay::Hidden);
        mDocument->Unlock();
    }
    ZMessage locked(kProgressLockMessage);
    locked.AddBool("locked", IsSecureURL(mDocumentURL.String()));
    PostToWindowView(&locked, "Progress");
    mBusy = true;
    UpdateURLView();
    if (!mIsSubview)
        SetURLText(mDocumentURL, true);
    mStatus = 1;
    mDone = mOf = -1;
    if (mDocument && mDocument->Lock()) {
        ZRect bounds = Bounds();
        mDocument->Layout(bounds.right - bounds.left);
        mDocument->Unlock();
    }
}

void HTMLView::SetFragment(const char* name)
{
    mFragment = name ? name : "";
    // A name longer than any buffer the page could mean is cut at a character boundary.
    if (mFragment.Length() >= kFragmentBytes)
        CutAtCharacter(mFragment, kFragmentBytes - 1);
}

void HTMLView::DeleteDoc(bool wait)
{
    DropBackgroundSound();
    ForgetPointer();
    // Whatever still runs for the old document (its parser, its images) no longer reaches
    // this view.
    if (mPortLink) {
        HTMLViewPort::Cut(*mPortLink);
        mPortLink.reset();
    }
    mFound = TextMatch();
    if (PageView::GetDocument())
        SetDocument(nullptr);
    // Scripts stop taking references to the document before this view gives up its own.
    HTMLScriptView::Of(mScriptWindow)->SetShown(nullptr, mDocumentURL, mReferrer, mLastModified);
    if (!mWorkerThread) {
        if (mDocument) {
            if (mDocument->Lock() && mDocument->Dereference() > 0)
                mDocument->Unlock();
            mDocument = nullptr;
        }
        return;
    }
    HTMLWorker* worker = mWorkerThread;
    mWorkerThread = nullptr;
    Document* document = mDocument;
    mDocument = nullptr;
    ZWindow* window = Window();
    int32 windowLocks = 0;
    if (wait && window && window->IsLocked() && window->LockingThread() == find_thread(nullptr)) {
        // The worker takes the window lock for each of its steps: release it while waiting.
        windowLocks = window->CountLocks();
        for (int32 i = 0; i < windowLocks; i++)
            window->Unlock();
    }
    ZMessenger workerMessenger = mWorkerMessenger;
    mWorkerMessenger = ZMessenger();
    status_t locked = wait ? ZLooper::LockLooper(worker, kWorkerLockTimeout) : Z_TIMED_OUT;
    for (int32 i = 0; i < windowLocks; i++)
        window->Lock();
    if (locked == Z_OK) {
        worker->Cleanup();
        worker->Quit();
    } else if (locked == Z_BAD_VALUE) {
        // It has ended already.
    } else {
        // A worker that cannot be had in time is let go: it does nothing more for this view
        // and ends with its last consumer.
        worker->DetachView();
        workerMessenger.SendMessage(Z_QUIT_REQUESTED);
    }
    if (document && document->Lock() && document->Dereference() > 0)
        document->Unlock();
}

bool HTMLView::HandleFragment(const ZString& url)
{
    ZString cut(url);
    int32 hash = cut.FindLast('#');
    if (hash >= 0)
        cut.Truncate(hash);
    if (mDocumentURL.IsEmpty())
        return false;
    if (!cut.IsEmpty() && (cut != mDocumentURL || mIsSubview))
        return false;
    bool handled = false;
    if (hash >= 0) {
        ZString name;
        CleanName(url.String() + url.FindFirst('#') + 1, name);
        SetFragment(name.String());
        handled = true;
    }
    SetURLText(mDocumentURL, true);
    if (mWorkerThread)
        PostToWorker(kWorkerViewUpdate);
    mBusy = false;
    UpdateURLView();
    return handled;
}

void HTMLView::OpenLink(const ZString& url, const char* target, const char* post, const char* referrer)
{
    if (url.IsEmpty())
        return;
    mFragment = "";
    bool noTarget = !target || !*target;
    if (noTarget && HandleFragment(url))
        return;
    ZMessage message(kOpenURLMessage);
    message.AddString("url", url);
    if (referrer && strncmp(referrer, "http:", 5) == 0)
        message.AddString("referrer", referrer);
    if (post && *post) {
        message.AddBool("isForm", true);
        message.AddString("post", post);
    }
    // A "javascript:" link runs in the page that holds it, whatever frame it names.
    HTMLView* view = BeginsWithNoCase(url.String(), kJavaScriptPrefix) ? this : TargetView(target);
    if (!view) {
        // "_blank", or a name no frame of this window has.
        Kiravo::NewWindowFromURL(url, mEncoding, post && *post ? post : nullptr, false, true, nullptr, true);
        return;
    }
    if (Window())
        Window()->PostMessage(&message, view);
}

void HTMLView::HandleOpenURL(ZMessage* message)
{
    const char* target = nullptr;
    if (message->FindString("target", &target) == Z_OK && target && *target) {
        PassOpenURL(message, target);
        return;
    }
    ZString url;
    message->FindString("url", &url);
    ZString post;
    bool hasPost = message->FindString("post", &post) == Z_OK && !post.IsEmpty();
    bool isForm = false;
    message->FindBool("isForm", &isForm);
    bool forceCache = false;
    message->FindBool("forceCache", &forceCache);
    const char* referrer = nullptr;
    message->FindString("referrer", &referrer);
    mNewDocReferrer = referrer ? referrer : "";
    // A frame's first page and a page brought back by the history add no entry.
    bool noHistory = false;
    message->FindBool("noHistory", &noHistory);
    NewHTMLDocFromURL(url, isForm, hasPost ? &post : nullptr, forceCache, !noHistory, referrer);
}

// A URL sent to this view for a frame: the frame it names loads it, or a new window.
void HTMLView::PassOpenURL(ZMessage* message, const char* target)
{
    ZMessage passed(*message);
    passed.RemoveName("target");
    ZString url;
    message->FindString("url", &url);
    HTMLView* view = BeginsWithNoCase(url.String(), kJavaScriptPrefix) ? this : TargetView(target);
    if (view && Window()) {
        Window()->PostMessage(&passed, view);
        return;
    }
    if (!view) {
        ZString post;
        message->FindString("post", &post);
        Kiravo::NewWindowFromURL(url, mEncoding, post.IsEmpty() ? nullptr : post.String(), false, true, nullptr, true);
    }
}

void HTMLView::StopCommand()
{
    if (mNewDocRes) {
        DropPending();
        mNewDocIsForm = false;
        SetProgressStr(kStatusCancelled, true);
        mConnectionManager->KillAllConnections();
        mSecure = IsSecureURL(mDocumentURL.String());
    } else {
        Stop();
    }
    mBusy = false;
    UpdateURLView();
}

void HTMLView::Stop()
{
    if (!mDocument)
        return;
    ZRect rect = Bounds();
    mConnectionManager->KillAllConnections();
    if (!mDocument->Lock())
        return;
    int32 result = mDocument->Stop(&rect);
    mDocument->Unlock();
    if (result == kIdleRedraw)
        UpdateDocRect(rect);
}

void HTMLView::Reload()
{
    if (mDocumentURL.IsEmpty())
        return;
    ZString url(mDocumentURL);
    if (mDocument && mDocument->Lock()) {
        // The page and its pictures are fetched again, not taken from the copies shown.
        mDocument->KillImageResources();
        if (UResourceImp* resource = mDocument->GetResource()) {
            resource->MarkForDeath();
            mDocument->SetResource(nullptr);
        }
        mDocument->Unlock();
    }
    DropPending();
    DeleteDoc(true);
    NewHTMLDocFromURL(url, false, nullptr, false, false, nullptr);
    UpdateDocRect(Bounds());
}

void HTMLView::SetProgress(StoreStatus status, int32 done, int32 of)
{
    if (status == mStatus && done == mDone && of == mOf)
        return;
    mStatus = status;
    mDone = done;
    mOf = of;
    ZMessage progress(kProgressMessage);
    progress.AddInt32("status", status);
    progress.AddInt32("done", done);
    progress.AddInt32("of", of);
    PostToWindowView(&progress, "Progress");
    if (status == kStoreComplete || status == kStoreFailed)
        mLastProgress = ZMessage(kProgressClearMessage);
    else
        mLastProgress = progress;
}

void HTMLView::SetProgressStr(const char* text, bool remember)
{
    ZMessage message(kProgressTextMessage);
    message.AddString("str", text);
    PostToWindowView(&message, "Progress");
    if (remember)
        mLastProgress = message;
}

void HTMLView::ClearProgressStr()
{
    ZMessage message(kProgressClearMessage);
    PostToWindowView(&message, "Progress");
    mLastProgress = message;
}

void HTMLView::ClearBusy()
{
    mBusy = false;
    // The last pass of the page's layout may still be to come: it restores the place.
    if (mRestorePoint.y >= 0 && mWorkerThread)
        PostToWorker(kWorkerDoWork);
    UpdateURLView();
}

void HTMLView::UpdateURLView()
{
    // The toolbar's buttons follow the busy state.
    if (HTMLViewHooks hooks = GetHooks(); hooks.updateControls)
        hooks.updateControls(this);
}

void HTMLView::SetURLText(const ZString& url, bool select)
{
    ZString text(url);
    if (mDocFromPost && text.FindFirst('?') >= 0)
        text.Truncate(text.FindFirst('?'));
    ZMessage message(kURLTextMessage);
    message.AddString("url", text);
    message.AddBool("select", select);
    PostToWindowView(&message, "url");
}

void HTMLView::PostToWindowView(ZMessage* message, const char* viewName)
{
    ZWindow* window = Window();
    if (!window)
        return;
    if (ZView* view = window->FindView(viewName))
        window->PostMessage(message, view);
}

void HTMLView::ShowToScripts()
{
    HTMLScriptView::Of(mScriptWindow)->SetShown(mDocument, mDocumentURL, mReferrer, mLastModified);
    HTMLViewHooks hooks = GetHooks();
    std::vector<ZString> history;
    int32 length = hooks.historyLength && hooks.historyItem ? hooks.historyLength(this) : 0;
    for (int32 i = 0; i < length; i++)
        history.push_back(hooks.historyItem(this, i));
    HTMLScriptView::Of(mScriptWindow)->SetHistory(history);
}

// What a page script asked of its window, on the window's thread.
void HTMLView::ScriptRequest(ZMessage* message)
{
    ZWindow* window = Window();
    if (!window)
        return;
    float x = 0;
    float y = 0;
    message->FindFloat("x", &x);
    message->FindFloat("y", &y);
    switch (message->what) {
        case kScriptCloseMessage:
            if (!mIsSubview)
                window->PostMessage(Z_QUIT_REQUESTED);
            break;
        case kScriptBlurMessage: window->Activate(false); break;
        case kScriptFocusMessage: window->Activate(true); break;
        case kScriptScrollMessage: ScrollTo(x, y); break;
        case kScriptMoveMessage:
            if (!mIsSubview)
                window->MoveBy(x, y);
            break;
        case kScriptHistoryMessage: {
            HTMLViewHooks hooks = GetHooks();
            int32 steps = 0;
            if (hooks.historyGo && message->FindInt32("steps", &steps) == Z_OK && steps != 0)
                hooks.historyGo(this, steps);
            break;
        }
        case kScriptStatusMessage: {
            const char* text = nullptr;
            bool isDefault = false;
            message->FindBool("default", &isDefault);
            if (message->FindString("str", &text) == Z_OK && text) {
                // The default text stays for when the pointer leaves a link; a status only shows.
                if (*text || isDefault)
                    SetProgressStr(text, isDefault);
                else
                    ClearProgressStr();
            }
            break;
        }
        default: break;
    }
}
