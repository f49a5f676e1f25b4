#pragma once
// The bookmark and history menus of the browser windows, filled from a store's snapshot.
// Each window changes its own menus on its own thread when a store tells it (by message)
// that its snapshot changed.

#include <vector>

#include "app/BookmarkFolder.h"

class ZHandler;
class ZMenu;

enum : uint32 {
    kBookmarksChangedMessage = 'BKch',
    kOpenBookmarkMessage = 'ohbm',  // "url"
};

// Replaces every entry of `menu` after its first `fixedItems` with the entries: at each
// level the bookmarks in order, then (after a separator) the subfolders as submenus.
// Entries send kOpenBookmarkMessage with "url" to `target`.
void FillBookmarkMenu(ZMenu* menu, int32 fixedItems, const std::vector<BookmarkEntry>& entries, ZHandler* target);

// The process's bookmark store (null before start-up and after quit).
void StartBookmarks(ZLooper* looper);
void StopBookmarks();
// Hands a folder notice to the store; notices for other stores are ignored.
void HandBookmarkNotice(ZMessage* notice);
BookmarkSnapshot CurrentBookmarks();
// Adds a bookmark for the page; false without a store or a URL.
bool AddBookmark(const char* url, const char* title);
// A page has loaded: its times go to the bookmarks of its URL.
void RecordBookmarkTimes(const char* url, int32 visited, int32 modified);
// Shows the bookmark folder in the file manager (the window's "Show Bookmarks").
status_t ShowBookmarks(const char* opener = "xdg-open");
// A window's menu: registered with the store (filled at once from what it holds) and
// unregistered before the window goes.
void RegisterBookmarkTarget(const ZHandler* target);
void UnregisterBookmarkTarget(const ZHandler* target);
