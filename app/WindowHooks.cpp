/*
 * Plain functions that lead from a document view to the content view around it, looked up anew on
 * each call with KVBaseView::Enclosing, and from there to its link history or controls.
 * InstallWindowHooks enters them in the hook table of HTMLView. For a view outside a content view
 * they do nothing or answer 0, null or an empty string.
 */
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
    // A subview's entry carries the subview's name; a main view passes null instead.
    content->GetLinkHistory()->AddToHistory(url, view->IsSubview() ? view->Name() : nullptr, nullptr);
}

void UpdateControls(HTMLView* view)
{
    if (KVBaseView* content = KVBaseView::Enclosing(view))
        content->UpdateControls();
}

// A main view's entries of its window's back/forward history.
LinkHistory* MainViewHistory(HTMLView* view)
{
    // Subviews are turned away here, so CurrentPage gives 0 and PageData null for them, although
    // AddLinkHistory does record their addresses.
    KVBaseView* content = view->IsSubview() ? nullptr : KVBaseView::Enclosing(view);
    return content ? content->GetLinkHistory() : nullptr;
}

uint64 CurrentPage(HTMLView* view)
{
    LinkHistory* history = MainViewHistory(view);
    PageHistory* entry = history ? history->Current() : nullptr;
    // 0 tells the caller that there is no current entry.
    return entry ? entry->Id() : 0;
}

// The scroll position and form values kept with the entry of that id, or null when the
// history no longer holds it.
ExtraPageData* PageData(HTMLView* view, uint64 id)
{
    LinkHistory* history = MainViewHistory(view);
    for (int32 i = 0; history && i < history->CountItems(); i++) {
        if (PageHistory* entry = history->ItemAt(i); entry->Id() == id)
            return entry->GetExtra();
    }
    return nullptr;
}

// Page scripts see the window's back/forward history through these three.
int32 HistoryLength(HTMLView* view)
{
    // There is no subview test here or in the next two functions, so a script in a subview sees
    // and moves the whole window's history.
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
    hooks.currentPage = CurrentPage;
    hooks.pageData = PageData;
    hooks.historyLength = HistoryLength;
    hooks.historyItem = HistoryItem;
    hooks.historyGo = HistoryGo;
    HTMLView::SetHooks(hooks);
}
