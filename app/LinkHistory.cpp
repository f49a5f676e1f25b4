/*
 * Keeps one position in a chain of visited pages and moves it. The back, forward and jump calls
 * find an entry and pass it to LoadPageFromHistory, which makes it current and then has the owner
 * show it. Positions are not stored but counted by walking the links from entry to entry.
 */
#include "app/LinkHistory.h"

#include "app/PageHistory.h"
#include <cstring>

#include "document/FrameList.h"

LinkHistory::~LinkHistory()
{
    if (mCurrent)
        mCurrent->DeleteAll();
    mCurrent = nullptr;
}

void LinkHistory::AddToHistory(const char* url, const char* target, FrameList* frameList)
{
    if (!mOwner || !mOwner->HasTopView())
        return;
    // A URL of exactly kMaxURLBytes bytes is still accepted; a longer one leaves the history
    // unchanged.
    if (!url || !*url || strlen(url) > size_t(PageHistory::kMaxURLBytes))
        return;
    // A frame's page is remembered with the frameset it was shown in.
    if (!frameList && target && *target)
        frameList = mOwner->ShownFrameset();
    if (!mCurrent)
        mCurrent = new PageHistory(url, target, frameList);
    else
        mCurrent = mCurrent->AddPage(url, target, frameList, false);
    mOwner->HistoryChanged();
}

void LinkHistory::GoBack()
{
    if (mCurrent && mCurrent->GetBack())
        LoadPageFromHistory(mCurrent->GetBack());
}

void LinkHistory::GoForward()
{
    if (mCurrent && mCurrent->GetForw())
        LoadPageFromHistory(mCurrent->GetForw());
}

void LinkHistory::Go(int32 delta)
{
    if (!mCurrent || delta == 0)
        return;
    // With three entries and the newest current, the index is 2; a delta of -3 gives -1, for which
    // ItemAt returns null, so nothing moves.
    int32 index = CurrentIndex() + delta;
    if (PageHistory* entry = ItemAt(index))
        LoadPageFromHistory(entry);
}

void LinkHistory::LoadPageFromHistory(PageHistory* entry)
{
    if (!entry)
        return;
    // The position moves before anything loads, so the owner's callbacks already see the new
    // entry, and it stays moved without a top view.
    mCurrent = entry;
    if (!mOwner)
        return;
    if (!mOwner->HasTopView()) {
        mOwner->HistoryChanged();
        return;
    }
    FrameList* frameset = entry->GetFrameList();
    FrameList* shown = mOwner->ShownFrameset();
    // Framesets are compared by content, not by pointer; an equal one stays and only the target
    // frame is loaded.
    if (frameset && (!shown || !(*shown == *frameset)))
        mOwner->RebuildFrameset(entry);
    else if (*entry->Target())
        mOwner->OpenInFrame(entry->URL(), entry->Target());
    else
        mOwner->OpenFromHistory(entry->URL());
    mOwner->HistoryChanged();
}

bool LinkHistory::CanGoBack() const
{
    return mCurrent && mCurrent->GetBack();
}

bool LinkHistory::CanGoForward() const
{
    return mCurrent && mCurrent->GetForw();
}

void LinkHistory::Rewind()
{
    // This only moves the position; it neither loads the page nor calls HistoryChanged.
    if (mCurrent)
        mCurrent = static_cast<PageHistory*>(mCurrent->First());
}

int32 LinkHistory::CountItems() const
{
    return mCurrent ? int32(mCurrent->Count()) : 0;
}

PageHistory* LinkHistory::ItemAt(int32 index) const
{
    if (!mCurrent || index < 0)
        return nullptr;
    PageHistory* entry = static_cast<PageHistory*>(mCurrent->First());
    for (int32 i = 0; entry && i < index; i++)
        entry = entry->GetForw();
    return entry;
}

int32 LinkHistory::CurrentIndex() const
{
    // Starting at -1 makes the oldest entry 0 and an empty history -1.
    int32 index = -1;
    for (PageHistory* entry = mCurrent; entry; entry = entry->GetBack())
        index++;
    return index;
}
