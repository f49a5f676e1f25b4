// The document view's work step, run by its worker with the window locked, and the drawing
// the step leads to.

#include "app/HTMLView.h"

#include "app/HTMLScriptView.h"
#include "app/HTMLWorker.h"
#include "app/KVApp.h"
#include "app/Strings.h"
#include "document/Document.h"
#include "layout/DocumentGlyph.h"
#include "foundation/UResourceImp.h"
#include "zel/interface/Window.h"
#include "zel/kernel/OS.h"

void HTMLView::DoWork(bool redraw)
{
    if (mNewDocRes)
        SetProgress(mNewDocRes->GetStatus(), 0, 0);
    if (!mDocument)
        return;
    TakeTitle();
    FetchBackgroundSound();
    ZRect rect = Window() ? Window()->Bounds() : Bounds();
    int32 result = kIdleNothing;
    float height = -1;
    float newHeight = -1;
    // A closed page whose layout still waits (for an image's size, a while at most) hears of
    // nothing more that would bring the next pass: the worker comes back by itself.
    bool layoutWaits = false;
    if (mDocument->LockDocAndWindow()) {
        height = mDocument->GetHeight();
        if (Window())
            Window()->BeginViewTransaction();
        result = mDocument->Idle(&rect);
        if (Window())
            Window()->EndViewTransaction();
        newHeight = mDocument->GetHeight();
        DocumentGlyph* root = mDocument->GetRootGlyph();
        layoutWaits = root && !root->IsOpen() && !root->ReadyForLayout();
        mDocument->UnlockDocAndWindow();
    } else {
        // The pass could not run now; it is not given up.
        layoutWaits = true;
    }
    // A frameset page shows its frames once its outermost FRAMESET has closed.
    TakeFrameset();
    if (newHeight != height)
        UpdateScrollBars();
    RestoreScrollPosition(result != kIdleLater && !layoutWaits && newHeight == height);
    bool ended = false;
    ScrollToFragment(redraw, result == kIdleLater, &ended);
    if (ended)
        return;
    if (result == kIdleRedraw && redraw)
        UpdateDocRect(rect);
    if ((result == kIdleLater || layoutWaits) && mWorkerThread)
        PostToWorker(kWorkerRetryUpdate);
    DoRefresh();
    if (mDocument->NeedsBlink()) {
        bigtime_t now = system_time();
        if (now - mLastBlink > kBlinkInterval) {
            mDocument->DoBlink();
            mLastBlink = now;
        }
        if (mWorkerThread)
            PostToWorker(kWorkerRetryUpdate);
    }
}

void HTMLView::TakeTitle()
{
    if (!mTitle.IsEmpty() || !mDocument->Lock())
        return;
    mTitle = mDocument->GetTitle();
    // A page whose parsing has ended is ready too, whether or not it said so.
    bool ready = mDocument->ReadyForDisplay() || (mWorkerThread && mWorkerThread->DocConsumerComplete());
    mDocument->Unlock();
    if (mIsSubview)
        return;
    if (mTitle.IsEmpty() && ready)
        mTitle = kApplicationName;
    if (!mTitle.IsEmpty() && Window())
        Window()->SetTitle(mTitle.String());
    HTMLScriptView::Of(mScriptWindow)->SetName(mTitle);
    if (mTitle != mHistoryTitle && !mTitle.IsEmpty()) {
        HTMLViewHooks hooks = GetHooks();
        if (hooks.addHistoryEntry)
            hooks.addHistoryEntry(mDocumentURL.String(), mTitle.String());
        mHistoryTitle = mTitle;
    }
}

void HTMLView::ScrollToFragment(bool redraw, bool layingOut, bool* ended)
{
    if (mFragment.IsEmpty() || !mDocument->Lock())
        return;
    float top = mDocument->GetFragmentTop(mFragment.String());
    mDocument->Unlock();
    if (top < 0) {
        // Not laid out yet: a later step reaches it. Once the whole page is laid out, a name
        // it does not hold is dropped, so the page still redraws, refreshes and blinks.
        bool complete = mWorkerThread && mWorkerThread->DocConsumerComplete() && !layingOut;
        if (complete)
            mFragment = "";
        *ended = !complete;
        return;
    }
    *ended = true;
    MakeVisible(Bounds().left, top - kFragmentMargin);
    mFragment = "";
    if (redraw)
        UpdateDocRect(Bounds());
}

void HTMLView::DoRefresh()
{
    if (!mDocument->Lock())
        return;
    ZString url;
    bool due = mDocument->GetRefreshURL(url);
    bool pending = mDocument->GetRefreshTime() != -1;
    mDocument->Unlock();
    if (due && Window()) {
        if (!url.IsEmpty() && url != mDocumentURL) {
            ZMessage open(kOpenURLMessage);
            open.AddString("url", url);
            Window()->PostMessage(&open, this);
        } else {
            Window()->PostMessage(kReloadPageMessage, this);
        }
    } else if (pending && mWorkerThread) {
        PostToWorker(kWorkerRetryUpdate);
    }
}

void HTMLView::PostRelayout()
{
    if (mWorkerThread)
        PostToWorker(kWorkerRelayout);
    else
        PageView::PostRelayout();
}
