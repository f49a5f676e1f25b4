#pragma once
// The bookmark store: a watched folder of small attribute files, one per bookmark, with
// subfolders that group them. The store keeps one item per file and a snapshot of what the
// menus show; windows register the handler that shows a menu and are told (by a message)
// when the snapshot changed, so each window changes its own menu on its own thread.
//
// The loading thread and the folder notices hold the item lock; a window only ever takes
// the short snapshot and target locks, so it never waits on the folder's first load.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/FolderItem.h"
#include "foundation/FolderWatcher.h"
#include "zel/app/ZMessenger.h"
#include "zel/support/ZString.h"

class ZLooper;

// The names a store reads and writes; the texts live in the application's strings.
struct BookmarkSetup {
    const char* folderName = nullptr;  // below the user settings folder
    const char* fileType = nullptr;
    const char* appSignature = nullptr;
    const char* urlAttribute = nullptr;
    const char* titleAttribute = nullptr;
    const char* lastModifiedAttribute = nullptr;
    const char* lastVisitedAttribute = nullptr;
};

// 0 nothing to report, 1 the page changed after the last visit, 2 the page gave no
// modification time to compare. Times of -1 are absent.
int32 BookmarkVisitState(int32 lastModified, int32 lastVisited);

class BookmarkItem : public FolderItem {
public:
    explicit BookmarkItem(const BookmarkSetup& setup) : mSetup(setup) {}
    void ReadMessageAttributes(ZMessage* attributes) override;

    ZString url;
    ZString title;
    int32 lastModified = -1;
    int32 lastVisited = -1;
    bool isDirectory = false;
    // Cleared once the visit history has moved the item's file away.
    bool active = true;

private:
    const BookmarkSetup& mSetup;
};

// One line of a menu: a bookmark or a subfolder, by its path relative to the folder.
struct BookmarkEntry {
    std::string name;
    std::string url;
    std::string title;
    bool isDirectory = false;
    int32 visitState = 0;
};
using BookmarkSnapshot = std::shared_ptr<const std::vector<BookmarkEntry>>;

class BookmarkFolder : public FolderWatcher {
public:
    // `changed` is the message code posted to registered targets when the snapshot changes.
    BookmarkFolder(const ZEntry& folder, const BookmarkSetup& setup, ZLooper* looper, uint32 changed);
    ~BookmarkFolder() override;

    // The folder `setup.folderName` under the user settings folder; null when that cannot
    // be found.
    static std::shared_ptr<BookmarkFolder> Create(const BookmarkSetup& setup, ZLooper* looper, uint32 changed);
    // Lists the folder on the thread `threadName` (creating it when missing).
    void StartLoading(const char* threadName);
    // Blocks until the first listing has ended (tests, quit); false on time-out.
    bool WaitForLoad(bigtime_t timeout) const;
    bool IsLoaded() const { return mLoaded; }

    // What the menus show now, in item order. Never waits on the folder.
    BookmarkSnapshot Snapshot() const;
    // A handler told with the `changed` code whenever the snapshot changes. Never waits on
    // the folder. A target removed is never told again; one gone is skipped by its messenger.
    void AddTarget(const ZHandler* target);
    void RemoveTarget(const ZHandler* target);

    // Writes a bookmark file for the page; its menu entries come from the folder's notice.
    status_t AddEntry(const char* url, const char* title, ZString* fileNameOut = nullptr);
    // AddEntry from a window: never waits for the folder, and a bookmark added while the
    // folder is still loading is written once it has loaded.
    void AddEntryLater(const char* url, const char* title);

    // Records a page's times in every bookmark of that URL (their menu entries follow from
    // the files' change notices); true when one has that URL. A modified time of -1 and a
    // visited time of 0 or less leave that time as it is, so no bookmark is ever dated as
    // visited in 1970.
    bool SetItemTimes(const char* url, int32 visited, int32 modified);
    // SetItemTimes from a window: never waits for the folder.
    void SetItemTimesLater(const char* url, int32 visited, int32 modified);

    FolderItem* CreateFolderItem() override;
    void HandleFileAdded(const char* fileName, ZMessage* notice, bool initializing) override;
    void HandleFileRemoved(const char* fileName, ZMessage* notice) override;
    void HandleFileChanged(const char* fileName, ZMessage* notice) override;

protected:
    const BookmarkSetup& Setup() const { return mSetup; }
    // Rebuilds the snapshot from the items (called holding the item lock) and tells targets.
    void Publish();
    BookmarkItem* ItemNamed(const char* name);
    // Runs on the loading thread once the first listing has ended, before windows are told.
    virtual void LoadEnded() {}
    // Runs `work` holding the item lock once the folder is loaded: at once when it is
    // loaded and free, else on a thread of its own, so the caller (a window) never waits.
    void RunWhenLoaded(std::function<void()> work);
    // Waits (bounded) for work handed to threads; a store's destructor calls it first.
    void WaitForWriters();

private:
    static int32 LoadThreadEntry(void* store);
    void Load();

    const BookmarkSetup& mSetup;
    uint32 mChangedCode;
    std::atomic<bool> mLoaded{false};
    thread_id mLoader = -1;
    std::atomic<int32> mWriters{0};

    mutable std::mutex mSnapshotLock;
    BookmarkSnapshot mSnapshot;
    std::mutex mTargetLock;
    std::vector<std::pair<const ZHandler*, ZMessenger>> mTargets;
};
