// A page's place in its window's back/forward history: every scroll of the page is recorded
// with its entry, and a page shown again (back, forward, reload) goes back to the recorded
// place once it has been laid out that far, or as far as it goes once it has loaded; a
// fragment in the address wins over the recorded place. The form values the user entered go
// with the entry when another page is asked for, and come back with the page.
//
// The view finds its entry by id each time, so an entry the history has deleted is never
// touched.

#include "app/HTMLView.h"
#include "app/PageHistory.h"
#include "document/Document.h"
#include "layout/InputValueItem.h"

ExtraPageData* HTMLView::ShownPageData()
{
    HTMLViewHooks hooks = GetHooks();
    return mShownPage && hooks.pageData ? hooks.pageData(this, mShownPage) : nullptr;
}

void HTMLView::ScrollTo(ZPoint where)
{
    PageView::ScrollTo(where);
    // A place still to be restored is not overwritten by the scrolls of the page's layout.
    if (!mRecordScroll || mRestorePoint.y >= 0)
        return;
    if (ExtraPageData* data = ShownPageData()) {
        ZRect bounds = Bounds();
        data->x = bounds.left;
        data->y = bounds.top;
    }
}

void HTMLView::TakeRestorePoint()
{
    HTMLViewHooks hooks = GetHooks();
    mShownPage = hooks.currentPage ? hooks.currentPage(this) : 0;
    mRestorePoint = ZPoint(-1, -1);
    ExtraPageData* data = ShownPageData();
    if (data && (data->x > 0 || data->y > 0))
        mRestorePoint = ZPoint(data->x, data->y);
}

void HTMLView::RestoreScrollPosition(bool laidOut)
{
    if (mRestorePoint.y < 0)
        return;
    if (!mDocument || !mFragment.IsEmpty()) {
        mRestorePoint = ZPoint(-1, -1);
        return;
    }
    // A page still loading or still being laid out may yet grow as far as the place.
    ZPoint limit = Limit();
    if ((mBusy || !laidOut) && (limit.y < mRestorePoint.y || limit.x < mRestorePoint.x))
        return;
    ZPoint place = mRestorePoint;
    mRestorePoint = ZPoint(-1, -1);
    ScrollTo(place);
}

void HTMLView::SavePageValues()
{
    ExtraPageData* data = ShownPageData();
    if (!data || !mDocument || !mDocument->Lock())
        return;
    std::unique_ptr<CLinkedList> values(mDocument->UserValues());
    mDocument->Unlock();
    if (values)
        data->values = std::move(values);
}

std::unique_ptr<CLinkedList> HTMLView::SavedPageValues()
{
    HTMLViewHooks hooks = GetHooks();
    uint64 current = hooks.currentPage ? hooks.currentPage(this) : 0;
    ExtraPageData* data = current && hooks.pageData ? hooks.pageData(this, current) : nullptr;
    return data ? InputValueItem::CopyList(data->values.get()) : nullptr;
}
