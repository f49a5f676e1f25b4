/*
 * Keeps a window's history as a linked chain in which each entry holds its own reference on a
 * frame list. Adding a page drops everything ahead of the current entry, appends the new one and
 * trims the chain from its oldest end. Callers must go on with the entry that is returned.
 */
#include "app/PageHistory.h"

#include <atomic>

#include "app/TextBound.h"
#include "document/FrameList.h"

namespace {

// The constructor adds 1 to the value it fetches, so the first entry gets id 1 and 0 stays free.
std::atomic<uint64> sNextId{0};

}  // namespace

PageHistory::PageHistory(const char* url, const char* target, FrameList* frameList)
    : mId(sNextId.fetch_add(1) + 1)
{
    SetURL(url);
    SetTarget(target);
    SetFrameList(frameList);
}

PageHistory::~PageHistory()
{
    SetFrameList(nullptr);
}

void PageHistory::SetURL(const char* url)
{
    mURL = url ? url : "";
    CutToBound(mURL, kMaxURLBytes);
}

void PageHistory::SetTarget(const char* target)
{
    mTarget = target ? target : "";
    CutToBound(mTarget, kMaxNameBytes);
}

void PageHistory::SetTitle(const char* title)
{
    mTitle = title ? title : "";
    CutToBound(mTitle, kMaxNameBytes);
}

void PageHistory::SetFrameList(FrameList* frameList)
{
    if (frameList == mFrameList)
        return;
    // The new list is held before the old one is released, so it survives even if that release
    // drops another reference to it.
    if (frameList)
        frameList->Reference();
    FrameList* old = mFrameList;
    mFrameList = frameList;
    if (old)
        old->Dereference();
}

PageHistory* PageHistory::AddPage(const char* url, const char* target, FrameList* frameList, bool always)
{
    if (!always && mURL == (url ? url : ""))
        return this;
    // The old forward entries go first, so the new entry is the last of the chain.
    while (PageHistory* forward = GetForw()) {
        forward->Remove();
        delete forward;
    }
    auto* entry = new PageHistory(url, target, frameList);
    AddAfter(entry);
    PageHistory* first = static_cast<PageHistory*>(First());
    while (first && first != entry && first->Count() > kMaxEntries) {
        // The neighbour is read before the entry is unlinked and deleted. A full chain of 50 grows
        // to 51, loses its oldest entry and stops at 50; the new entry itself is never removed.
        PageHistory* next = first->GetForw();
        first->Remove();
        delete first;
        first = next;
    }
    return entry;
}
