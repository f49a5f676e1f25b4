/*
 * Builds the browser's content area and routes navigation through it. Commands arrive in
 * MessageReceived and go to the history, to the main document view, or through NewHTML, which
 * picks the main view, a named frame or a new window. The history calls back through the
 * HistoryOwner methods to reopen pages and to refresh the buttons. Work on the document view is
 * mostly done by looking it up by name under the window's lock, and a missing view means the
 * command is dropped. An archived view keeps only its page's settings and rebuilds its children in
 * Init.
 */
#include "app/KVBaseView.h"

#include <cstring>

#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/Kiravo.h"
#include "app/PageHistory.h"
#include "app/Preferences.h"
#include "app/ProgressView.h"
#include "app/Strings.h"
#include "app/TDragger.h"
#include "app/URLView.h"
#include "document/FrameList.h"
#include "zel/app/ZApplication.h"
#include "zel/app/ZArchivable.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/Window.h"

KVBaseView::KVBaseView(ZRect frame, const char* name, UResourceImp* resource, bool openAsText, uint32 encoding,
    bool showControls, bool resizable)
    : ZView(frame, name, Z_FOLLOW_ALL, Z_WILL_DRAW | Z_FRAME_EVENTS)
{
    Init(resource, openAsText, encoding, showControls, resizable);
    // The owner is set after Init, so the views that a history callback reaches already exist.
    mHistory.SetOwner(this);
}

KVBaseView::KVBaseView(ZMessage* archive) : ZView(archive)
{
    // The URL is only kept here, because opening it takes a window to post through;
    // AttachedToWindow does that.
    mPendingURL = archive->GetString("url", "");
    bool showToolbars = true;
    archive->FindBool("showToolbars", &showToolbars);
    Init(nullptr, archive->GetBool("openAsText", false), uint32(archive->GetInt32("encoding", 0)), showToolbars, true);
    mHistory.SetOwner(this);
    SetResizingMode(Z_FOLLOW_NONE);
}

bool KVBaseView::UpgradeArchive(ZMessage* archive)
{
    if (!archive || !validate_instantiation(archive, "KVBaseView"))
        return false;
    // A missing version reads as 0 and is converted, 2 passes untouched, and anything else, such
    // as 1 or 3, is refused.
    int32 version = archive->GetInt32("version", 0);
    if (version == kArchiveVersion)
        return true;
    if (version != 0)
        return false;
    // The older form kept the whole view tree: the page's settings sit in the first child
    // of the HTML area.
    bool found = false;
    ZMessage child;
    // The walk ends at the first HTML area that has a child; areas without one are passed over.
    for (int32 i = 0; !found && archive->FindMessage("_views", i, &child) == Z_OK; i++) {
        ZMessage grandchild;
        if (strcmp(child.GetString("_name", ""), "HTMLAreaView") != 0 ||
            child.FindMessage("_views", 0, &grandchild) != Z_OK)
            continue;
        archive->AddString("url", grandchild.GetString("url", kDefaultStartupURL));
        archive->AddBool("openAsText", grandchild.GetBool("openAsText", false));
        archive->AddInt32("encoding", grandchild.GetInt32("encoding", 0));
        found = true;
    }
    // With no page found the default start page is used, so the converted archive still names a
    // URL.
    if (!found) {
        archive->AddString("url", kDefaultStartupURL);
        archive->AddBool("openAsText", false);
        archive->AddInt32("encoding", 14);
    }
    archive->RemoveName("_views");
    // The old value goes before the new one is added, so the name holds a single value and a
    // second UpgradeArchive reads 2.
    archive->RemoveName("version");
    archive->AddInt32("version", kArchiveVersion);
    return true;
}

ZArchivable* KVBaseView::Instantiate(ZMessage* archive)
{
    // The check comes first, so a refused archive neither marks the process as embedded nor starts
    // the services.
    if (!UpgradeArchive(archive))
        return nullptr;
    // This must be set before the view is attached: AttachedToWindow opens the pending URL only in
    // an embedded process.
    gRunningAsEmbrel = true;
    Kiravo::Init();
    return new KVBaseView(archive);
}

status_t KVBaseView::Archive(ZMessage* archive, bool deep) const
{
    (void)deep;
    // The children are left out whatever the caller asks, since the archive constructor makes them
    // afresh through Init.
    status_t status = ZView::Archive(archive, false);
    if (status != Z_OK)
        return status;
    archive->AddString("class", "KVBaseView");
    archive->AddString("add_on", kApplicationSig);
    archive->AddInt32("version", kArchiveVersion);
    archive->AddString("url", mHTMLView ? mHTMLView->GetDocumentURL() : "");
    archive->AddBool("openAsText", mOpenAsText);
    archive->AddInt32("encoding", int32(mHTMLView ? mHTMLView->GetEncoding() : 0));
    return Z_OK;
}

KVBaseView::~KVBaseView()
{
    // The document view goes first, while the history and the views around it are whole:
    // it stops its worker and still finds its scroll bars beside it.
    mHistory.SetOwner(nullptr);
    // The pointer is cleared as soon as the view is gone, so UpdateControls and ShownFrameset find
    // null instead of a deleted view.
    if (mHTMLView) {
        mHTMLView->RemoveSelf();
        delete mHTMLView;
        mHTMLView = nullptr;
    }
    // Removing a child moves the next one to index 0, so the loop ends when none is left.
    while (ZView* child = ChildAt(0)) {
        child->RemoveSelf();
        delete child;
    }
    // Both views were children and were deleted by the loop above; only the pointers remain to be
    // cleared.
    mURLView = nullptr;
    mProgressView = nullptr;
}

void KVBaseView::Init(UResourceImp* resource, bool openAsText, uint32 encoding, bool showControls, bool resizable)
{
    (void)resizable;
    mOpenAsText = openAsText;
    ZRect b = Bounds();
    ZRect area = b;
    if (showControls) {
        mURLView = new URLView(ZRect(b.left, b.top, b.right, b.top + URLView::kHeight), "URLView");
        AddChild(mURLView);
        mProgressView = new ProgressView(ZRect(b.left + 8, b.bottom - 13, b.right - 14, b.bottom), "Progress",
            Z_FOLLOW_BOTTOM | Z_FOLLOW_LEFT_RIGHT, true);
        AddChild(mProgressView);
        AddChild(new TDragger(ZRect(b.left, b.bottom - 13, b.left + 7, b.bottom), this, Z_FOLLOW_BOTTOM));
        // One pixel stays free on either side of the area: with a bottom of 400 the status line
        // starts at 387 and the area ends at 386.
        area = ZRect(b.left, b.top + URLView::kHeight + 1, b.right, b.bottom - 14);
    }
    auto* htmlArea = new ZView(area, "HTMLAreaView", Z_FOLLOW_ALL, 0);
    AddChild(htmlArea);
    // A child's frame is in its parent's coordinates, so the area's rectangle is moved to the
    // origin. The name matters too, as GetTopHTMLView finds the view by it.
    mHTMLView = new HTMLView(area.OffsetToCopy(0, 0), kHTMLViewName, resource, openAsText, encoding, false);
    htmlArea->AddChild(mHTMLView);
}

// The walk starts at the view itself, so a content view given here is its own answer.
KVBaseView* KVBaseView::Enclosing(ZView* view)
{
    for (ZView* v = view; v; v = v->Parent()) {
        if (auto* content = dynamic_cast<KVBaseView*>(v))
            return content;
    }
    return nullptr;
}

HTMLView* KVBaseView::GetTopHTMLView()
{
    ZWindow* window = Window();
    // A lock that fails gives null, as if there were no view. Without a window the search runs
    // unlocked.
    if (window && !window->Lock())
        return nullptr;
    auto* view = dynamic_cast<HTMLView*>(FindView(kHTMLViewName));
    if (window)
        window->Unlock();
    return view;
}

void KVBaseView::AttachedToWindow()
{
    ZView::AttachedToWindow();
    SetViewColor(216, 216, 216);
    if (mURLView)
        mURLView->SetTargetForButtons(this);
    // The open request is posted straight to the document view, so it is handled after the
    // attaching is done and does not pass through MessageReceived here.
    if (gRunningAsEmbrel && !mPendingURL.IsEmpty() && mHTMLView) {
        ZMessage open(kOpenURLMessage);
        open.AddString("url", mPendingURL);
        Window()->PostMessage(&open, mHTMLView);
    }
}

void KVBaseView::FrameResized(float width, float height)
{
    // The document view lays its page out again on its own frame change.
    mLastWidth = width;
    mLastHeight = height;
}

void KVBaseView::MessageReceived(ZMessage* message)
{
    switch (message->what) {
        case kGoBackCommand:
        case kContentBackMessage: mHistory.GoBack(); break;
        case kGoForwardCommand:
        case kContentForwardMessage: mHistory.GoForward(); break;
        case kStopLoadingCommand:
        case kContentStopMessage:
            if (HTMLView* view = GetTopHTMLView())
                view->StopCommand();
            break;
        case kReloadCommand:
        case kContentReloadMessage:
            if (HTMLView* view = GetTopHTMLView())
                view->Reload();
            break;
        case kGoHomeCommand:
        case kContentHomeMessage: GoTo("DefaultURL"); break;
        case kGoSearchCommand: GoTo("SearchURL"); break;
        case kOpenURLMessage: {
            const char* url = nullptr;
            if (message->FindString("url", &url) != Z_OK || !url)
                break;
            // These fields are optional: without them the page loads normally, into the main view,
            // with no form data.
            bool forceCache = false;
            message->FindBool("forceCache", &forceCache);
            const char* target = nullptr;
            message->FindString("target", &target);
            const char* post = nullptr;
            message->FindString("post", &post);
            NewHTML(ZString(url), target, forceCache, post);
            break;
        }
        case kOpenRequestMessage: {
            const char* url = "";
            // A request without an address still reaches NewHTML, with an empty URL, whereas
            // kOpenURLMessage is dropped in that case.
            message->FindString("zel:url", &url);
            NewHTML(ZString(url), nullptr, false, nullptr);
            break;
        }
        default: ZView::MessageReceived(message);
    }
}

void KVBaseView::GoTo(const char* preference)
{
    HTMLView* view = GetTopHTMLView();
    if (!view)
        return;
    ZString url = gPreferences.GetString(preference, "");
    // An unset home or search page leaves the history and the page as they are.
    if (url.IsEmpty())
        return;
    mHistory.Rewind();
    view->NewHTMLDocFromURL(url, false, nullptr, false, true, nullptr);
}

void KVBaseView::NewHTML(const ZString& url, const char* target, bool forceCache, const char* post)
{
    // The lock is held from the search for the frame until the load has been handed over, so the
    // frame cannot be taken out of the window in between.
    ZWindow* window = Window();
    if (window && !window->Lock())
        return;
    HTMLView* view = mHTMLView;
    bool mainView = !target || !*target || strcmp(target, "_self") == 0 || strcmp(target, "_top") == 0 ||
                    strcmp(target, "_parent") == 0;
    // A name that matches no frame, such as "_blank" in a page without a frame called that, leaves
    // this null and leads to a new window.
    HTMLView* frame = view && !mainView ? view->FindFrame(target) : nullptr;
    if (mainView && view) {
        ZString data(post ? post : "");
        // Empty form data counts as none, so the page is then fetched as a plain link.
        bool isForm = !data.IsEmpty();
        view->NewHTMLDocFromURL(url, isForm, isForm ? &data : nullptr, forceCache, true, nullptr);
    } else if (frame) {
        // The main view or one of its frames, by name.
        frame->OpenLink(url, nullptr, post, nullptr);
    } else if (!mainView) {
        // The lock is given up before another window is made, so the two are not tied together;
        // the return keeps the unlock at the end from running twice.
        if (window)
            window->Unlock();
        Kiravo::NewWindowFromURL(url, 14, post, false, true, nullptr, true);
        return;
    }
    if (window)
        window->Unlock();
}

void KVBaseView::UpdateControls()
{
    HTMLView* view = mHTMLView ? GetTopHTMLView() : nullptr;
    // The title is copied only when the view shows the current entry's own URL. Otherwise, while
    // another page is open, its title would land on the wrong entry. An empty title never replaces
    // one already stored.
    if (view && mHistory.Current() && view->GetTitle()[0] &&
        strcmp(mHistory.Current()->URL(), view->GetDocumentURL()) == 0)
        mHistory.Current()->SetTitle(view->GetTitle());
    bool back = mHistory.CanGoBack();
    bool forward = mHistory.CanGoForward();
    if (mURLView) {
        mURLView->SetButtonEnabled(URLView::kBack, back);
        mURLView->SetButtonEnabled(URLView::kForward, forward);
        mURLView->SetButtonEnabled(URLView::kStop, view && view->IsBusy());
    }
    // A host window that is not an HTMLWindow, as an embedding may have, gives null here and is
    // left alone.
    if (auto* window = dynamic_cast<HTMLWindow*>(Window()))
        window->EnableBackForw(back, forward);
}

bool KVBaseView::HasTopView()
{
    return GetTopHTMLView() != nullptr;
}

FrameList* KVBaseView::ShownFrameset()
{
    return mHTMLView ? mHTMLView->GetFrameList() : nullptr;
}

void KVBaseView::RebuildFrameset(PageHistory* entry)
{
    // The frameset's own page is opened again, from the cache; its frames show their first
    // pages (the entry's own frame is not put back on the entry's page).
    FrameList* frameset = entry->GetFrameList();
    // An embedded view leaves the title of its host's window unchanged.
    if (ZWindow* window = Window(); window && *entry->GetTitle() && !gRunningAsEmbrel)
        window->SetTitle(entry->GetTitle());
    // An entry without a frameset, or whose frameset has no URL, falls back to its own URL.
    OpenFromHistory(frameset && *frameset->GetURL() ? frameset->GetURL() : entry->URL());
}

void KVBaseView::OpenInFrame(const char* url, const char* target)
{
    ZMessage open(kOpenURLMessage);
    open.AddString("url", url);
    open.AddString("target", target);
    open.AddBool("forceCache", true);
    // The entry is the history's already.
    open.AddBool("noHistory", true);
    // The message goes to the document view, which can look up the target among its frames; the
    // window gets it only when there is no such view.
    if (ZWindow* window = Window())
        window->PostMessage(&open, mHTMLView ? static_cast<ZHandler*>(mHTMLView) : window);
}

void KVBaseView::OpenFromHistory(const char* url)
{
    if (HTMLView* view = GetTopHTMLView())
        view->NewHTMLDocFromURL(ZString(url), false, nullptr, true, false, nullptr);
}

void KVBaseView::HistoryChanged()
{
    UpdateControls();
}
