#include "app/WindowHooks.h"

#include "app/HTMLView.h"
#include "app/KVBaseView.h"
#include "app/LinkHistory.h"
#include "app/PageHistory.h"

namespace {

void AddLinkHistory(HTMLView* view, const char* url)
{
    KVBaseView* content = KVBaseView::Enclosing(view);
    if (!content)
        return;
    content->GetLinkHistory()->AddToHistory(url, view->IsSubview() ? view->Name() : nullptr, nullptr);
}

void UpdateControls(HTMLView* view)
{
    if (KVBaseView* content = KVBaseView::Enclosing(view))
        content->UpdateControls();
}

// The scroll position and form values kept with the page a main view shows.
ExtraPageData* PageData(HTMLView* view)
{
    KVBaseView* content = view->IsSubview() ? nullptr : KVBaseView::Enclosing(view);
    PageHistory* entry = content ? content->GetLinkHistory()->Current() : nullptr;
    return entry ? entry->GetExtra() : nullptr;
}

// Page scripts see the window's back/forward history through these three.
int32 HistoryLength(HTMLView* view)
{
    KVBaseView* content = KVBaseView::Enclosing(view);
    return content ? content->GetLinkHistory()->CountItems() : 0;
}

ZString HistoryItem(HTMLView* view, int32 index)
{
    KVBaseView* content = KVBaseView::Enclosing(view);
    PageHistory* entry = content ? content->GetLinkHistory()->ItemAt(index) : nullptr;
    return ZString(entry ? entry->URL() : "");
}

void HistoryGo(HTMLView* view, int32 steps)
{
    if (KVBaseView* content = KVBaseView::Enclosing(view))
        content->GetLinkHistory()->Go(steps);
}

}  // namespace

void InstallWindowHooks()
{
    HTMLViewHooks hooks = HTMLView::GetHooks();
    hooks.addLinkHistory = AddLinkHistory;
    hooks.updateControls = UpdateControls;
    hooks.pageData = PageData;
    hooks.historyLength = HistoryLength;
    hooks.historyItem = HistoryItem;
    hooks.historyGo = HistoryGo;
    HTMLView::SetHooks(hooks);
}
