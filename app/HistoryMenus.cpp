/*
 * Holds the process's one visit history and passes requests on to it. StartHistory builds the
 * store, publishes it under sStoreLock, starts its loading and then installs RecordVisit as the
 * document views' hook. Callers fetch their own reference through HistoryStore and use it with the
 * lock released, so before a start or after StopHistory they do nothing.
 */
#include "app/HistoryMenus.h"

#include <mutex>

#include "app/HTMLView.h"
#include "app/HistoryFolder.h"
#include "app/Preferences.h"
#include "app/Strings.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZPath.h"

namespace {

std::mutex sStoreLock;
std::shared_ptr<HistoryFolder> sStore;

// Hands out a counted copy, so a store that StopHistory drops on another thread lives until this
// caller has finished with it.
std::shared_ptr<HistoryFolder> HistoryStore()
{
    std::lock_guard<std::mutex> hold(sStoreLock);
    return sStore;
}

const BookmarkSetup& Setup()
{
    static const BookmarkSetup setup = {kHistoryFolderName, kBookmarkMimeType,  kApplicationSig,
                                        kBookmarkURLAttr,   kBookmarkTitleAttr, kBookmarkLastModifiedAttr,
                                        kBookmarkLastVisitedAttr};
    return setup;
}

HistoryRules PreferenceRules()
{
    // The rules read the preferences when they are called, so a changed setting counts from the
    // next call.
    return {[] { return time(nullptr); }, [] { return gPreferences.GetInt32("HistoryLength", 0); },
            [] { return gPreferences.GetInt32("NumTodaysLinks", 0); }};
}

}  // namespace

void StartHistory(ZLooper* looper)
{
    ZPath settings;
    ZPath folder;
    if (find_directory(Z_USER_SETTINGS_DIRECTORY, &settings) != Z_OK ||
        folder.SetTo(settings.Path(), kHistoryFolderName) != Z_OK)
        return;
    auto store = std::make_shared<HistoryFolder>(ZEntry(folder.Path()), Setup(), looper, kHistoryChangedMessage,
                                                 PreferenceRules());
    {
        std::lock_guard<std::mutex> hold(sStoreLock);
        sStore = store;
    }
    store->StartLoading("HistoryMenu init");
    // The current hooks are read and written back with one changed, which keeps the others as they
    // were.
    HTMLViewHooks hooks = HTMLView::GetHooks();
    hooks.addHistoryEntry = RecordVisit;
    HTMLView::SetHooks(hooks);
}

void StopHistory()
{
    std::shared_ptr<HistoryFolder> store;
    {
        std::lock_guard<std::mutex> hold(sStoreLock);
        // The move empties sStore under the lock, but the store itself ends after the lock is
        // released, or later if another caller still holds it.
        store = std::move(sStore);
    }
}

void HandHistoryNotice(ZMessage* notice)
{
    if (std::shared_ptr<HistoryFolder> store = HistoryStore())
        store->MessageReceived(notice);
}

BookmarkSnapshot CurrentHistory()
{
    std::shared_ptr<HistoryFolder> store = HistoryStore();
    return store ? store->Snapshot() : nullptr;
}

void RecordVisit(const char* url, const char* title)
{
    if (std::shared_ptr<HistoryFolder> store = HistoryStore())
        store->AddVisit(url, title);
}

void RegisterHistoryTarget(const ZHandler* target)
{
    if (std::shared_ptr<HistoryFolder> store = HistoryStore())
        store->AddTarget(target);
}

void UnregisterHistoryTarget(const ZHandler* target)
{
    if (std::shared_ptr<HistoryFolder> store = HistoryStore())
        store->RemoveTarget(target);
}
