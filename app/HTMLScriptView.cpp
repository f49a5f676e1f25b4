/*
 * Stands between page scripts and a document view, which run on different threads. The view pushes
 * its state in through SetTarget, SetShown, SetName and SetHistory; scripts read those copies
 * under mLock, and their requests leave as messages through Post. Requests therefore return before
 * the view has acted on them. After Detach, requests are dropped and there is no current document.
 */
#include "app/HTMLScriptView.h"

#include <vector>

#include "app/HTMLView.h"
#include "document/Document.h"
#include "zel/app/ZMessage.h"

namespace {

// A window a script opens has no name of its own.
constexpr char kNewWindowTarget[] = "_blank";

// Every record ever made (a few hundred bytes each): scripts and time-outs may hold one after
// its view has gone, so none is freed, and this list keeps them all in reach.
std::mutex sRecordsLock;
// Allocated and never deleted, so no static destructor takes the list away while threads still run
// at exit.
std::vector<BrowserWindow*>* sRecords = new std::vector<BrowserWindow*>;

}  // namespace

BrowserWindow* HTMLScriptView::NewWindowRecord(bool isSubview)
{
    // Record and script view point at each other, and both links are set before the record is
    // returned.
    auto* record = new BrowserWindow;
    record->view = new HTMLScriptView(record, isSubview);
    std::lock_guard<std::mutex> lock(sRecordsLock);
    sRecords->push_back(record);
    return record;
}

HTMLScriptView* HTMLScriptView::Of(BrowserWindow* record)
{
    // Null for a null record, and for one whose view is another kind of ScriptView.
    return record ? dynamic_cast<HTMLScriptView*>(record->view) : nullptr;
}

void HTMLScriptView::SetTarget(const ZMessenger& messenger)
{
    std::lock_guard<std::mutex> lock(mLock);
    mTarget = messenger;
}

void HTMLScriptView::SetShown(Document* document, const ZString& url, const ZString& referrer, int64 lastModified)
{
    std::lock_guard<std::mutex> lock(mLock);
    // Stored without taking a reference: the view must replace or clear it here before it drops
    // its own.
    mDocument = document;
    mURL = url;
    mReferrer = referrer;
    mLastModified = lastModified;
}

void HTMLScriptView::SetName(const ZString& name)
{
    std::lock_guard<std::mutex> lock(mLock);
    mName = name;
}

void HTMLScriptView::SetHistory(const std::vector<ZString>& entries)
{
    std::lock_guard<std::mutex> lock(mLock);
    mHistory = entries;
}

void HTMLScriptView::Detach()
{
    std::lock_guard<std::mutex> lock(mLock);
    // With an empty messenger Post drops what scripts still ask for. The address, name and history
    // are kept, so those getters go on answering with their last values.
    mTarget = ZMessenger();
    mDocument = nullptr;
    mRecord->alive = false;
}

Document* HTMLScriptView::AcquireCurrentDocument()
{
    // Reading the pointer and adding the reference happen under one lock, so the document cannot
    // go in between. The added reference passes to the caller; null means no document and no
    // reference.
    std::lock_guard<std::mutex> lock(mLock);
    // The view lets the document go only after it has cleared it here, under this lock.
    if (mDocument)
        mDocument->Reference();
    return mDocument;
}

bool HTMLScriptView::HasCurrentDocument()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mDocument != nullptr;
}

ZString HTMLScriptView::URL()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mURL;
}

ZString HTMLScriptView::Referrer()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mReferrer;
}

int64 HTMLScriptView::LastModified()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mLastModified;
}

// A subview gets null rather than its own record.
BrowserWindow* HTMLScriptView::TopWindow()
{
    // Frames are not built yet: a main view is its own top.
    return mIsSubview ? nullptr : mRecord;
}

ZString HTMLScriptView::Name()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mName;
}

ZString HTMLScriptView::DefaultStatus()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mDefaultStatus;
}

void HTMLScriptView::SetDefaultStatus(const char* text)
{
    {
        // The inner block releases the lock before Post, which takes mLock itself; the mutex is
        // not recursive, so holding it would deadlock. A null text is stored and sent as an empty
        // one.
        std::lock_guard<std::mutex> lock(mLock);
        mDefaultStatus = text ? text : "";
    }
    ZMessage message(kScriptStatusMessage);
    message.AddString("str", text ? text : "");
    message.AddBool("default", true);
    Post(&message);
}

ZString HTMLScriptView::Status()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mStatus;
}

void HTMLScriptView::SetStatus(const char* text)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStatus = text ? text : "";
    }
    ZMessage message(kScriptStatusMessage);
    message.AddString("str", text ? text : "");
    // Both status setters send the same message code; this flag tells the passing text from the
    // default one.
    message.AddBool("default", false);
    Post(&message);
}

void HTMLScriptView::Post(ZMessage* message)
{
    // The messenger is copied under the lock and used outside it, so a send that has to wait does
    // not block the view in SetShown or Detach. An invalid target drops the message without
    // telling the script.
    ZMessenger target;
    {
        std::lock_guard<std::mutex> lock(mLock);
        target = mTarget;
    }
    if (target.IsValid())
        target.SendMessage(message);
}

void HTMLScriptView::GoToURL(const char* url)
{
    ZMessage open(kOpenURLMessage);
    open.AddString("url", url);
    Post(&open);
}

BrowserWindow* HTMLScriptView::OpenWindow(const char* url)
{
    // The window opens later, on the application's thread; the script gets no record of it.
    ZMessage open(kOpenURLMessage);
    open.AddString("url", url);
    // The target is what sets this request apart from GoToURL, which sends the same message
    // without one.
    open.AddString("target", kNewWindowTarget);
    Post(&open);
    return nullptr;
}

void HTMLScriptView::CloseWindow()
{
    ZMessage close(kScriptCloseMessage);
    Post(&close);
}

void HTMLScriptView::Blur()
{
    ZMessage blur(kScriptBlurMessage);
    Post(&blur);
}

void HTMLScriptView::Focus()
{
    ZMessage focus(kScriptFocusMessage);
    Post(&focus);
}

void HTMLScriptView::ScrollTo(float x, float y)
{
    ZMessage scroll(kScriptScrollMessage);
    scroll.AddFloat("x", x);
    scroll.AddFloat("y", y);
    Post(&scroll);
}

void HTMLScriptView::MoveWindowBy(float dx, float dy)
{
    ZMessage move(kScriptMoveMessage);
    // The fields share their names with ScrollTo's but hold offsets here, not a position; the
    // message code tells which is meant.
    move.AddFloat("x", dx);
    move.AddFloat("y", dy);
    Post(&move);
}

void HTMLScriptView::Reload()
{
    ZMessage reload(kReloadPageMessage);
    Post(&reload);
}

int32 HTMLScriptView::HistoryLength()
{
    std::lock_guard<std::mutex> lock(mLock);
    // Counts the entries of the last SetHistory, so a move just requested through HistoryGo does
    // not show here yet.
    return int32(mHistory.size());
}

ZString HTMLScriptView::HistoryItem(int32 index)
{
    std::lock_guard<std::mutex> lock(mLock);
    // With three entries, indexes 0 to 2 give an address, while -1 and 3 give an empty string.
    return index >= 0 && size_t(index) < mHistory.size() ? mHistory[size_t(index)] : ZString("");
}

void HTMLScriptView::HistoryGo(int32 steps)
{
    ZMessage go(kScriptHistoryMessage);
    // The step count is passed on unchecked; the copied history is not consulted.
    go.AddInt32("steps", steps);
    Post(&go);
}

void HTMLScriptView::SubmitForm(const char* url, const char* post, const char* target)
{
    ZMessage open(kOpenURLMessage);
    open.AddString("url", url);
    // An empty body is still added, so the receiver can tell it from a form sent without one. An
    // empty target, by contrast, is left out just like a null one.
    if (post)
        open.AddString("post", post);
    open.AddBool("isForm", true);
    if (target && *target)
        open.AddString("target", target);
    Post(&open);
}
