#include "app/WindowHooks.h"

#include "app/HTMLView.h"
#include "app/KVBaseView.h"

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

}  // namespace

void InstallWindowHooks()
{
    HTMLViewHooks hooks = HTMLView::GetHooks();
    hooks.addLinkHistory = AddLinkHistory;
    hooks.updateControls = UpdateControls;
    HTMLView::SetHooks(hooks);
}
