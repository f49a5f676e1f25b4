/*
 * Holds the process's one bookmark store and builds window menus from its snapshots.
 * StartBookmarks creates the store, starts its loading and hooks it up to receive page times;
 * StopBookmarks lets it go. The functions between take their own shared reference through
 * BookmarkStore, so a store in use survives a stop on another thread, and without a store they do
 * nothing or report failure.
 */
#include "app/BookmarkMenus.h"

#include <cstring>
#include <string>

#include "app/FolderShow.h"
#include "app/HTMLView.h"
#include "app/Strings.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/Menu.h"
#include "zel/interface/MenuItem.h"

namespace {

std::mutex sStoreLock;
std::shared_ptr<BookmarkFolder> sStore;

// The store, held for the caller's work without holding the lock.
std::shared_ptr<BookmarkFolder> BookmarkStore()
{
    std::lock_guard<std::mutex> hold(sStoreLock);
    return sStore;
}

const BookmarkSetup& Setup()
{
    // Static because the store and its items keep references to it. The values follow the field
    // order of BookmarkSetup.
    static const BookmarkSetup setup = {kBookmarkFolderName,       kBookmarkMimeType,       kApplicationSig,
                                        kBookmarkURLAttr,          kBookmarkTitleAttr,      kBookmarkLastModifiedAttr,
                                        kBookmarkLastVisitedAttr};
    return setup;
}

std::string ParentOf(const std::string& name)
{
    // "Work/News/a" gives "Work/News"; a name without a slash gives the empty string, which stands
    // for the top level.
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

void FillLevel(ZMenu* menu, const std::string& parent, const std::vector<BookmarkEntry>& entries, ZHandler* target)
{
    // Each level scans the whole list for entries whose parent matches, so a subfolder may come
    // after its contents in the list. An entry whose parent folder is not listed is left out.
    for (const BookmarkEntry& entry : entries) {
        if (entry.isDirectory || ParentOf(entry.name) != parent)
            continue;
        auto* open = new ZMessage(kOpenBookmarkMessage);
        open->AddString("url", entry.url.c_str());
        auto* item = new ZMenuItem(entry.title.c_str(), open);
        // Set on each item as it is made, at every depth, since the target is passed down to the
        // submenus.
        if (target)
            item->SetTarget(target);
        menu->AddItem(item);
    }
    bool separated = false;
    for (const BookmarkEntry& entry : entries) {
        if (!entry.isDirectory || ParentOf(entry.name) != parent)
            continue;
        if (!separated) {
            // One separator between the bookmarks and the subfolders, none doubled after
            // the menu's own commands.
            int32 count = menu->CountItems();
            if (count > 0 && !dynamic_cast<ZSeparatorItem*>(menu->ItemAt(count - 1)))
                menu->AddSeparatorItem();
            separated = true;
        }
        auto* submenu = new ZMenu(entry.title.c_str());
        FillLevel(submenu, entry.name, entries, target);
        menu->AddItem(submenu);
    }
}

}  // namespace

void FillBookmarkMenu(ZMenu* menu, int32 fixedItems, const std::vector<BookmarkEntry>& entries, ZHandler* target)
{
    if (!menu)
        return;
    // With 3 fixed items and 10 in all, the 7 from index 3 on are removed and deleted before the
    // new ones are added.
    if (menu->CountItems() > fixedItems)
        menu->RemoveItems(fixedItems, menu->CountItems() - fixedItems, true);
    FillLevel(menu, std::string(), entries, target);
}

void StartBookmarks(ZLooper* looper)
{
    std::shared_ptr<BookmarkFolder> store = BookmarkFolder::Create(Setup(), looper, kBookmarksChangedMessage);
    if (!store)
        return;
    {
        std::lock_guard<std::mutex> hold(sStoreLock);
        // Stored before loading starts, so that notices and windows arriving during the first
        // listing already find it.
        sStore = store;
    }
    store->StartLoading("BookmarkMenu init");
    // The hooks are read, changed in one place and written back, which keeps those set elsewhere,
    // such as the song hooks.
    HTMLViewHooks hooks = HTMLView::GetHooks();
    hooks.setBookmarkTimes = RecordBookmarkTimes;
    HTMLView::SetHooks(hooks);
}

void StopBookmarks()
{
    std::shared_ptr<BookmarkFolder> store;
    {
        std::lock_guard<std::mutex> hold(sStoreLock);
        // Moved out under the lock but released after it: the store's destructor may wait for
        // seconds, and callers of BookmarkStore should not wait with it.
        store = std::move(sStore);
    }
}

void HandBookmarkNotice(ZMessage* notice)
{
    if (std::shared_ptr<BookmarkFolder> store = BookmarkStore())
        store->MessageReceived(notice);
}

BookmarkSnapshot CurrentBookmarks()
{
    std::shared_ptr<BookmarkFolder> store = BookmarkStore();
    // Null only without a store; an empty or still loading one gives a list, so callers must check
    // for null.
    return store ? store->Snapshot() : nullptr;
}

bool AddBookmark(const char* url, const char* title)
{
    std::shared_ptr<BookmarkFolder> store = BookmarkStore();
    if (!store || !url || !*url)
        return false;
    // True means the request was handed on; the file may be written later, and a failed write is
    // not reported here.
    store->AddEntryLater(url, title);
    return true;
}

void RegisterBookmarkTarget(const ZHandler* target)
{
    if (std::shared_ptr<BookmarkFolder> store = BookmarkStore())
        store->AddTarget(target);
}

void UnregisterBookmarkTarget(const ZHandler* target)
{
    if (std::shared_ptr<BookmarkFolder> store = BookmarkStore())
        store->RemoveTarget(target);
}

status_t ShowBookmarks(const char* opener)
{
    std::shared_ptr<BookmarkFolder> store = BookmarkStore();
    if (!store)
        return Z_NO_INIT;
    return ShowFolderInFileManager(store->FolderPath().Path(), opener);
}

void RecordBookmarkTimes(const char* url, int32 visited, int32 modified)
{
    // The hook stays installed after StopBookmarks, so the store is looked up on each call and may
    // be gone.
    if (std::shared_ptr<BookmarkFolder> store = BookmarkStore())
        store->SetItemTimesLater(url, visited, modified);
}
