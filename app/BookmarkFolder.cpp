/*
 * Keeps a list of items in step with a folder of files and turns it into read-only snapshots for
 * other threads. Folder notices reach the HandleFile methods, which change the items under
 * mItemLocker and call Publish; that swaps in a new snapshot, then messages the targets. Writes go
 * the other way: AddEntry and SetItemTimes alter files, and the menus catch up through the
 * notices. The Later forms pass such writes to RunWhenLoaded. The setup is held by reference, so
 * it must outlive the store and its items.
 */
#include "app/BookmarkFolder.h"

#include <cstring>
#include <thread>

#include "app/BookmarkNames.h"
#include "foundation/ThreadHooks.h"
#include "zel/app/ZMessage.h"
#include "zel/kernel/OS.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZPath.h"
#include "zel/support/ZLocker.h"

namespace {

constexpr int32 kLoadPriority = 14;
constexpr bigtime_t kLoadPoll = 2'000;
// Five seconds in microseconds; writers are given six times as long, 30 seconds.
constexpr bigtime_t kQuitLoadWait = 5'000'000;

const char* LeafOf(const char* name)
{
    const char* slash = strrchr(name, '/');
    return slash ? slash + 1 : name;
}

}  // namespace

int32 BookmarkVisitState(int32 lastModified, int32 lastVisited)
{
    // Absent times are sorted out first, since -1 would otherwise compare as a very old date. With
    // a visit at 200, a modification at 100 gives 0, one at 300 gives 1, and one of 0 gives 2.
    if (lastVisited == -1 || lastModified == -1)
        return 0;
    if (lastModified != 0 && lastModified <= lastVisited)
        return 0;
    return lastModified == 0 ? 2 : 1;
}

void BookmarkItem::ReadMessageAttributes(ZMessage* attributes)
{
    const char* url = attributes->GetString(mSetup.urlAttribute, "");
    this->url = *url ? url : attributes->GetString("url", "");
    const char* shown = attributes->GetString(mSetup.titleAttribute, "");
    // The fallback is the item's name, so SetName has to come before this call.
    title = *shown ? ZString(shown) : Name();
    lastModified = attributes->GetInt32(mSetup.lastModifiedAttribute, -1);
    lastVisited = attributes->GetInt32(mSetup.lastVisitedAttribute, -1);
}

BookmarkFolder::BookmarkFolder(const ZEntry& folder, const BookmarkSetup& setup, ZLooper* looper, uint32 changed)
    : FolderWatcher(folder, setup.fileType, setup.appSignature, looper, FolderScope::Recursive, ZCreateFolder::Yes,
                    FolderDelivery::Synchronous, FolderTypeFilter::AnyType),
      mSetup(setup),
      mChangedCode(changed),
      mSnapshot(std::make_shared<const std::vector<BookmarkEntry>>())
{
}

BookmarkFolder::~BookmarkFolder()
{
    // Writers and the loading thread use this object through a bare pointer, so both are waited
    // for before the targets and items go. Each wait is bounded, so that quitting cannot hang on a
    // stuck folder.
    WaitForWriters();
    if (mLoader >= 0) {
        WaitForLoad(kQuitLoadWait);
        status_t ignored = Z_OK;
        wait_for_thread_etc(mLoader, Z_RELATIVE_TIMEOUT, kQuitLoadWait, &ignored);
    }
    {
        std::lock_guard<std::mutex> hold(mTargetLock);
        mTargets.clear();
    }
    ZAutolock hold(mItemLocker);
    for (int32 i = 0; i < mItems.CountItems(); i++)
        delete static_cast<FolderItem*>(mItems.ItemAt(i));
    mItems.MakeEmpty();
}

std::shared_ptr<BookmarkFolder> BookmarkFolder::Create(const BookmarkSetup& setup, ZLooper* looper, uint32 changed)
{
    ZPath settings;
    ZPath folder;
    if (find_directory(Z_USER_SETTINGS_DIRECTORY, &settings) != Z_OK ||
        folder.SetTo(settings.Path(), setup.folderName) != Z_OK)
        return nullptr;
    return std::make_shared<BookmarkFolder>(ZEntry(folder.Path()), setup, looper, changed);
}

void BookmarkFolder::StartLoading(const char* threadName)
{
    mLoader = spawn_thread(LoadThreadEntry, threadName, kLoadPriority, this);
    if (mLoader < 0) {
        // Without a thread the listing runs on the caller's, which then blocks until it is done.
        Load();
        return;
    }
    // Registered before resuming, because LoadThreadEntry unregisters the thread when it ends.
    RegisterThread(mLoader);
    resume_thread(mLoader);
}

int32 BookmarkFolder::LoadThreadEntry(void* store)
{
    static_cast<BookmarkFolder*>(store)->Load();
    UnregisterThread(find_thread(nullptr));
    return 0;
}

void BookmarkFolder::Load()
{
    Init();
    LoadEnded();
    // Set before Publish, which messages no targets while this is false; set afterwards, the
    // windows would not hear that the first listing ended.
    mLoaded = true;
    ZAutolock hold(mItemLocker);
    Publish();
}

bool BookmarkFolder::WaitForLoad(bigtime_t timeout) const
{
    bigtime_t end = system_time() + timeout;
    while (!mLoaded) {
        if (system_time() >= end)
            return false;
        snooze(kLoadPoll);
    }
    return true;
}

void BookmarkFolder::RunWhenLoaded(std::function<void()> work)
{
    // A timeout of 0 makes this a try: if another thread holds the items, the work goes to a
    // thread instead of blocking the caller.
    if (mLoaded && mItemLocker.LockWithTimeout(0) == Z_OK) {
        work();
        mItemLocker.Unlock();
        return;
    }
    // Counted before the thread exists, so WaitForWriters cannot miss one that has not started
    // yet.
    mWriters++;
    std::thread([this, work = std::move(work)] {
        // A folder that never loads still ends the wait; the write then fails on its own.
        WaitForLoad(kQuitLoadWait * 6);
        {
            ZAutolock hold(mItemLocker);
            work();
        }
        // Last of all, after the lock is released: once the count reaches 0 the destructor may go
        // on and destroy the members.
        mWriters--;
    }).detach();
}

void BookmarkFolder::WaitForWriters()
{
    for (bigtime_t waited = 0; mWriters > 0 && waited < kQuitLoadWait * 6; waited += kLoadPoll)
        snooze(kLoadPoll);
}

void BookmarkFolder::AddEntryLater(const char* url, const char* title)
{
    if (!url || !*url)
        return;
    // The strings are copied because the work may run after the caller's pointers have gone.
    RunWhenLoaded([this, link = std::string(url), shown = std::string(title ? title : "")] {
        AddEntry(link.c_str(), shown.c_str());
    });
}

bool BookmarkFolder::SetItemTimes(const char* url, int32 visited, int32 modified)
{
    if (!url || !*url)
        return false;
    ZAutolock hold(mItemLocker);
    bool found = false;
    for (int32 i = 0; i < mItems.CountItems(); i++) {
        auto* item = static_cast<BookmarkItem*>(mItems.ItemAt(i));
        // The loop goes on after a match, as several files may hold the same URL.
        if (item->isDirectory || item->url != url)
            continue;
        found = true;
        if (visited > 0)
            item->lastVisited = visited;
        if (modified != -1)
            item->lastModified = modified;
        // Only the times: the file's other attributes stay as they are.
        ZMessage record;
        // Both known times are written, not just the new one: with a stored modification time of
        // 300, a call with visited 500 and modified -1 records 300 and 500.
        if (item->lastModified != -1)
            record.AddInt32(mSetup.lastModifiedAttribute, item->lastModified);
        if (item->lastVisited != -1)
            record.AddInt32(mSetup.lastVisitedAttribute, item->lastVisited);
        if (!record.IsEmpty())
            ChangeFile(item->Name().String(), record);
    }
    return found;
}

void BookmarkFolder::SetItemTimesLater(const char* url, int32 visited, int32 modified)
{
    if (!url || !*url)
        return;
    RunWhenLoaded([this, link = std::string(url), visited, modified] {
        SetItemTimes(link.c_str(), visited, modified);
    });
}

BookmarkSnapshot BookmarkFolder::Snapshot() const
{
    std::lock_guard<std::mutex> hold(mSnapshotLock);
    // Only the pointer is copied under the lock. A published list is not changed again, so a
    // reader may keep using it while Publish swaps in the next.
    return mSnapshot;
}

void BookmarkFolder::AddTarget(const ZHandler* target)
{
    std::lock_guard<std::mutex> hold(mTargetLock);
    // The handler's address serves only as the key for removal; messages go through the messenger.
    // A handler added twice is told twice, and one removal drops both entries.
    mTargets.emplace_back(target, ZMessenger(target));
}

void BookmarkFolder::RemoveTarget(const ZHandler* target)
{
    std::lock_guard<std::mutex> hold(mTargetLock);
    std::erase_if(mTargets, [target](const auto& entry) { return entry.first == target; });
}

void BookmarkFolder::Publish()
{
    // Built aside and swapped in before the targets are told, so a window that reacts to the
    // message finds the new list.
    auto entries = std::make_shared<std::vector<BookmarkEntry>>();
    for (int32 i = 0; i < mItems.CountItems(); i++) {
        auto* item = static_cast<BookmarkItem*>(mItems.ItemAt(i));
        entries->push_back({item->Name().String(), item->url.String(), item->title.String(), item->isDirectory,
                            BookmarkVisitState(item->lastModified, item->lastVisited)});
    }
    {
        std::lock_guard<std::mutex> hold(mSnapshotLock);
        mSnapshot = std::move(entries);
    }
    // While the first listing runs the windows are told once, at its end.
    if (!mLoaded)
        return;
    std::lock_guard<std::mutex> hold(mTargetLock);
    for (const auto& target : mTargets) {
        ZMessage changed(mChangedCode);
        target.second.SendMessage(&changed, static_cast<ZHandler*>(nullptr), 0);
    }
}

BookmarkItem* BookmarkFolder::ItemNamed(const char* name)
{
    return static_cast<BookmarkItem*>(FindItem(name));
}

FolderItem* BookmarkFolder::CreateFolderItem()
{
    // The casts to BookmarkItem in this file rely on the folder's items being made here.
    return new BookmarkItem(mSetup);
}

status_t BookmarkFolder::AddEntry(const char* url, const char* title, ZString* fileNameOut)
{
    if (!url || !*url)
        return Z_BAD_VALUE;
    ZString shown = BookmarkTitle(url, title);
    ZMessage record;
    record.AddString(mSetup.urlAttribute, url);
    record.AddString(mSetup.titleAttribute, shown.String());
    // The title attribute keeps what the file name cannot: "a/b" is stored as the title while the
    // file is named "a_b". A plain title of 80 letters is cut to 64 for the attribute and 32 for
    // the name.
    ZString name = BookmarkFileName(shown.String());
    return AddFile(name.String(), record, fileNameOut);
}

void BookmarkFolder::HandleFileAdded(const char* fileName, ZMessage* notice, bool /*initializing*/)
{
    if (!fileName || !*fileName)
        return;
    ZMessage attributes;
    notice->FindMessage(kFolderNoticeAttrData, &attributes);
    bool isDirectory = notice->GetBool(kFolderNoticeIsDirectory, false);
    ZAutolock hold(mItemLocker);
    BookmarkItem* item = ItemNamed(fileName);
    // A known name has its item read again in place, so a repeated notice makes no second entry.
    bool isNew = item == nullptr;
    if (isNew) {
        // A file removed again before its notice came adds nothing.
        ZString path(FolderPath().Path());
        path << "/" << fileName;
        if (!ZEntry(path.String()).Exists())
            return;
        item = static_cast<BookmarkItem*>(CreateFolderItem());
    }
    item->SetName(fileName);
    item->ReadMessageAttributes(&attributes);
    item->isDirectory = isDirectory;
    if (isDirectory) {
        const char* shown = attributes.GetString(mSetup.titleAttribute, "");
        // Names are relative to the store's folder, so an untitled subfolder "Work/News" is shown
        // as "News".
        item->title = *shown ? shown : LeafOf(fileName);
        item->url = "";
    } else if (item->url.IsEmpty()) {
        // A file without a URL is no bookmark.
        if (!isNew) {
            // Taken out of the list before it is deleted, so Publish does not read a freed item. A
            // new item was never in the list and needs only the delete.
            mItems.RemoveItem(item);
            Publish();
        }
        delete item;
        return;
    }
    if (isNew)
        mItems.AddItem(item);
    Publish();
}

void BookmarkFolder::HandleFileChanged(const char* fileName, ZMessage* notice)
{
    // A change that leaves a file without a URL changes nothing: a file being written may
    // show its attributes one at a time.
    ZMessage attributes;
    notice->FindMessage(kFolderNoticeAttrData, &attributes);
    bool isDirectory = notice->GetBool(kFolderNoticeIsDirectory, false);
    if (!isDirectory && !*attributes.GetString(mSetup.urlAttribute, "") && !*attributes.GetString("url", ""))
        return;
    // This also adds a file that was dropped earlier because its URL had not been written yet.
    HandleFileAdded(fileName, notice, false);
}

void BookmarkFolder::HandleFileRemoved(const char* fileName, ZMessage* /*notice*/)
{
    if (!fileName || !*fileName)
        return;
    std::string gone(fileName);
    // The slash keeps similar names apart: removing "News" takes "News/a" but leaves "Newsletter".
    std::string below = gone + "/";
    ZAutolock hold(mItemLocker);
    bool removed = false;
    // A removed subfolder takes everything below it along. The user's own subfolders are
    // never deleted here, not even when their last bookmark goes.
    for (int32 i = mItems.CountItems() - 1; i >= 0; i--) {
        auto* item = static_cast<BookmarkItem*>(mItems.ItemAt(i));
        std::string name(item->Name().String());
        if (name == gone || name.compare(0, below.size(), below) == 0) {
            mItems.RemoveItem(i);
            delete item;
            removed = true;
        }
    }
    if (removed)
        Publish();
}
