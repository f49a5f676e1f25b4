// A page's place in its window's back/forward history: every scroll of the page is recorded
// with the current entry, and a page shown again (back, forward, reload) goes back to the
// recorded place once it has been laid out that far, or as far as it goes once it has
// loaded. A fragment in the address wins over the recorded place.

#include "app/HTMLView.h"
#include "app/PageHistory.h"

void HTMLView::ScrollTo(ZPoint where)
{
    PageView::ScrollTo(where);
    // A place still to be restored is not overwritten by the scrolls of the page's layout.
    if (!mRecordScroll || mRestorePoint.y >= 0)
        return;
    HTMLViewHooks hooks = GetHooks();
    if (ExtraPageData* data = hooks.pageData ? hooks.pageData(this) : nullptr) {
        ZRect bounds = Bounds();
        data->x = bounds.left;
        data->y = bounds.top;
    }
}

void HTMLView::TakeRestorePoint()
{
    mRestorePoint = ZPoint(-1, -1);
    HTMLViewHooks hooks = GetHooks();
    ExtraPageData* data = hooks.pageData ? hooks.pageData(this) : nullptr;
    if (data && (data->x > 0 || data->y > 0))
        mRestorePoint = ZPoint(data->x, data->y);
}

void HTMLView::RestoreScrollPosition()
{
    if (mRestorePoint.y < 0)
        return;
    if (!mDocument || !mFragment.IsEmpty()) {
        mRestorePoint = ZPoint(-1, -1);
        return;
    }
    ZPoint limit = Limit();
    if (mBusy && (limit.y < mRestorePoint.y || limit.x < mRestorePoint.x))
        return;
    ZPoint place = mRestorePoint;
    mRestorePoint = ZPoint(-1, -1);
    ScrollTo(place);
}
