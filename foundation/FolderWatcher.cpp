/*
 * Runs a watcher from registration to teardown and carries its notices to the handlers that keep
 * the item list. Init installs the looper's shared filter, makes the folder if asked and starts
 * the listing. Each notice is filled in by FillNotice and then either given straight to a handler
 * or delivered to the looper, from where MessageReceived picks the handler. Two locks split the
 * state: sListLocker guards the registry and the shared filters, mItemLocker the items. Where the
 * looper's lock is needed as well, it is taken before sListLocker.
 */
#include "foundation/FolderWatcher.h"

#include <vector>

#include "foundation/MessageFilterEntry.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"
#include "zel/kernel/OS.h"
#include "zel/storage/NodeMonitor.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZEntry.h"

namespace {

// How long one delivery to the looper may wait for room in its queue.
constexpr bigtime_t kDeliveryTimeout = 1'000'000;
// Deliveries that may time out one after another before a listing gives up: a looper
// that takes nothing for this many seconds is stuck, and the listing must not hang with it.
constexpr int32 kMaxStalledDeliveries = 30;

}  // namespace

ZLocker FolderWatcher::sListLocker("folder watchers");
std::vector<FolderWatcher*> FolderWatcher::sFolderWatcherList;
std::vector<MessageFilterEntry*> FolderWatcher::sMessageFilterList;

FolderWatcher::FolderWatcher(const ZEntry& folder, const char* fileType, const char* appSignature, ZLooper* looper,
                             FolderScope scope, ZCreateFolder createIfMissing, FolderDelivery delivery,
                             FolderTypeFilter typeFilter)
    : mItemLocker("folder items"),
      mFolderPath(&folder),
      mFileType(fileType),
      mAppSignature(appSignature),
      mLooper(looper),
      mMessenger(nullptr, looper),
      mCreateIfMissing(createIfMissing == ZCreateFolder::Yes),
      mRecursive(scope == FolderScope::Recursive),
      mSynchronous(delivery == FolderDelivery::Synchronous),
      mTypeFilter(typeFilter == FolderTypeFilter::FileTypeOnly)
{
    ZAutolock hold(sListLocker);
    sFolderWatcherList.push_back(this);
}

FolderWatcher::~FolderWatcher()
{
    // The filter runs with the looper locked, so holding the lock keeps it from meeting
    // this watcher half gone.
    bool locked = mMessenger.LockTarget();
    {
        // The looper is locked first and sListLocker second, as in Init and InstallFilter; taking
        // them in the opposite order elsewhere could deadlock.
        ZAutolock hold(sListLocker);
        std::erase(sFolderWatcherList, this);
        // ReleaseFilter may change the looper's filter list, so it runs only with the looper
        // locked, and only if this watcher counted itself as a user.
        if (locked && mFilterInstalled)
            ReleaseFilter();
    }
    if (locked)
        mLooper->Unlock();
    // Done after leaving the registry and with sListLocker released, because that lock is not held
    // while calling out.
    for (const std::unique_ptr<NodeEntry>& entry : mNodes)
        watch_node(&entry->node, Z_STOP_WATCHING, mMessenger);
    // The list holds plain pointers and the watcher owns the items, so they are deleted one by
    // one.
    ZAutolock hold(mItemLocker);
    for (int32 i = 0; i < mItems.CountItems(); i++)
        delete static_cast<FolderItem*>(mItems.ItemAt(i));
}

status_t FolderWatcher::Init(bool* created)
{
    if (created)
        *created = false;
    if (mFolderPath.InitCheck() != Z_OK)
        return mFolderPath.InitCheck();
    if (!mMessenger.LockTarget())
        return Z_ERROR;
    // The filter goes in before any node is watched, so that changes made during the listing
    // already pass through it. The looper is unlocked again before the listing, because delivery
    // from another thread waits for the looper to take messages.
    InstallFilter();
    mLooper->Unlock();
    ZEntry folder(mFolderPath.Path());
    if (mCreateIfMissing && !folder.Exists()) {
        status_t status = create_directory(mFolderPath.Path(), 0700);
        if (status != Z_OK)
            return status;
        // Tells only that the folder was made: it stays true when the listing below fails.
        if (created)
            *created = true;
    }
    return WatchDirectory(folder, Report::Yes, Report::Yes, true);
}

// Called with the looper locked.
void FolderWatcher::InstallFilter()
{
    ZAutolock hold(sListLocker);
    // A second Init must not count this watcher twice, since the destructor gives back one use
    // only.
    if (mFilterInstalled)
        return;
    // One filter serves all watchers of a looper and counts them. With three watchers the first
    // creates it and the count reaches 3; the release that brings it to 0 removes it.
    MessageFilterEntry* filter = FilterFor(mMessenger.LooperId());
    if (!filter) {
        filter = new MessageFilterEntry(mMessenger.LooperId(), MessageFilter);
        sMessageFilterList.push_back(filter);
        mLooper->AddCommonFilter(filter);
    }
    filter->AddUses(1);
    mFilterInstalled = true;
}

// Called with the looper and sListLocker locked.
void FolderWatcher::ReleaseFilter()
{
    MessageFilterEntry* filter = FilterFor(mMessenger.LooperId());
    if (!filter || filter->AddUses(-1) > 0)
        return;
    // Taken off the looper before it is deleted, so that the looper keeps no pointer to a dead
    // filter.
    mLooper->RemoveCommonFilter(filter);
    delete filter;
}

void FolderWatcher::FilterDeleted(MessageFilterEntry* filter)
{
    ZAutolock hold(sListLocker);
    std::erase(sMessageFilterList, filter);
}

// Callers hold sListLocker, and keep it while they use the filter they get.
MessageFilterEntry* FolderWatcher::FilterFor(int32 looperId)
{
    for (MessageFilterEntry* filter : sMessageFilterList) {
        if (filter->LooperId() == looperId)
            return filter;
    }
    return nullptr;
}

void FolderWatcher::MessageReceived(ZMessage* notice)
{
    const char* name = nullptr;
    // Every watcher of the looper is handed the same notice, so one that names another watcher, or
    // no file, is passed over.
    if (notice->GetPointer(kFolderNoticeWatcher, nullptr) != this ||
        notice->FindString(kFolderNoticeFilename, &name) != Z_OK)
        return;
    switch (notice->what) {
        case kFolderFileAdded:
            // Always false on this path, even for a notice sent by the start-up listing; a handler
            // that must know reads "IsInitializing" from the notice.
            HandleFileAdded(name, notice, false);
            break;
        case kFolderFileChanged:
            HandleFileChanged(name, notice);
            break;
        case kFolderFileRemoved:
            HandleFileRemoved(name, notice);
            break;
    }
}

FolderItem* FolderWatcher::FindItem(const char* fileName)
{
    for (int32 i = 0; i < mItems.CountItems(); i++) {
        FolderItem* item = static_cast<FolderItem*>(mItems.ItemAt(i));
        if (item->Name() == fileName)
            return item;
    }
    return nullptr;
}

FolderItem* FolderWatcher::FindItem(const ZMessage&)
{
    return nullptr;
}

FolderItem* FolderWatcher::CreateFolderItem()
{
    return nullptr;
}

// No pause while a folder is listed: a synchronous listing floods no queue, and notices
// reach this handler on the looper's thread, which must not sleep once per file.
void FolderWatcher::HandleFileAdded(const char* fileName, ZMessage* notice, bool)
{
    ZMessage attributes;
    // The result is not needed: without "AttrData" the message stays empty, and the lookup and the
    // new item work with no fields.
    notice->FindMessage(kFolderNoticeAttrData, &attributes);
    ZAutolock hold(mItemLocker);
    // The writer may already have named its item, and may have removed the file again
    // before this notice came: such a file adds nothing.
    FolderItem* item = FindItem(fileName);
    // The name is tried first, so a repeated notice for a known file adds no second item; the
    // attributes then catch an item the store made before its file had a name.
    if (!item)
        item = FindItem(attributes);
    if (!item) {
        ZString path;
        if (PathFor(fileName, &path) != Z_OK || !ZEntry(path.String()).Exists())
            return;
        item = CreateFolderItem();
        if (!item)
            return;
        item->ReadMessageAttributes(&attributes);
        // The list takes the item over only when AddItem succeeds; until then it must be deleted
        // here.
        if (!mItems.AddItem(item)) {
            delete item;
            return;
        }
    }
    // Also done for an item found by its attributes, so that later change and removal notices find
    // it by name. Its fields are not read again.
    item->SetName(fileName);
}

void FolderWatcher::HandleFileRemoved(const char* fileName, ZMessage*)
{
    // The item is deleted under the lock, so a pointer from FindItem is good only while the caller
    // holds mItemLocker. An unknown name is ignored.
    ZAutolock hold(mItemLocker);
    FolderItem* item = FindItem(fileName);
    if (item) {
        mItems.RemoveItem(item);
        delete item;
    }
}

void FolderWatcher::HandleFileChanged(const char* fileName, ZMessage* notice)
{
    ZMessage attributes;
    notice->FindMessage(kFolderNoticeAttrData, &attributes);
    ZAutolock hold(mItemLocker);
    FolderItem* item = FindItem(fileName);
    // A change never creates an item; a file without one waits for an added notice.
    if (item)
        item->ReadMessageAttributes(&attributes);
}

void FolderWatcher::FillNotice(ZMessage& notice, uint32 what, const char* name, bool isDirectory,
                               bool initializing)
{
    // Emptied first, so a notice reused for several entries carries no fields over from the one
    // before.
    notice.MakeEmpty();
    notice.what = what;
    notice.AddString(kFolderNoticeFilename, name);
    notice.AddPointer(kFolderNoticeWatcher, this);
    notice.AddBool(kFolderNoticeIsDirectory, isDirectory);
    notice.AddBool(kFolderNoticeIsInitializing, initializing);
    ZMessage attributes;
    // A removed file has nothing left to read. For the other codes a failed read only leaves
    // "AttrData" out, and the notice still goes.
    if (what != kFolderFileRemoved && ReadAttributes(name, attributes) == Z_OK)
        notice.AddMessage(kFolderNoticeAttrData, attributes);
}

status_t FolderWatcher::SendEntryAddedMessage(ZMessage& notice, const char* name, bool isDirectory,
                                              Delivery delivery, bool initializing)
{
    FillNotice(notice, kFolderFileAdded, name, isDirectory, initializing);
    if (delivery == Delivery::FillOnly)
        return Z_OK;
    if (!mSynchronous)
        return DeliverToLooper(notice);
    // Runs on the calling thread, and Z_OK here says nothing about whether the handler added an
    // item.
    HandleFileAdded(name, &notice, initializing);
    return Z_OK;
}

status_t FolderWatcher::SendEntryChangedMessage(ZMessage& notice, const char* name, bool isDirectory,
                                                Delivery delivery, bool initializing)
{
    FillNotice(notice, kFolderFileChanged, name, isDirectory, initializing);
    if (delivery == Delivery::FillOnly)
        return Z_OK;
    if (!mSynchronous)
        return DeliverToLooper(notice);
    HandleFileChanged(name, &notice);
    return Z_OK;
}

status_t FolderWatcher::SendEntryRemovedMessage(ZMessage& notice, const char* name, bool isDirectory,
                                                Delivery delivery, bool initializing)
{
    FillNotice(notice, kFolderFileRemoved, name, isDirectory, initializing);
    if (delivery == Delivery::FillOnly)
        return Z_OK;
    if (!mSynchronous)
        return DeliverToLooper(notice);
    HandleFileRemoved(name, &notice);
    return Z_OK;
}

status_t FolderWatcher::DeliverToLooper(ZMessage& notice)
{
    // Looks up the looper, if any, that runs on the current thread; comparing IDs tells whether it
    // is the one the notice is meant for.
    ZLooper* own = ZLooper::LooperForThread(find_thread(nullptr));
    if (own && own->ID() == mMessenger.LooperId()) {
        // Listing on the looper's own thread: its queue drains only once this thread is
        // back in its loop, so the notice is handed over at once instead.
        own->DispatchMessage(&notice, own->PreferredHandler() ? own->PreferredHandler() : own);
        return Z_OK;
    }
    // The count starts anew for each notice. A timeout raises it and tries again, and the 30th in
    // a row returns its status, after about 30 seconds at one second each; success or any other
    // error returns at once.
    for (int32 stalled = 0;;) {
        status_t status = mMessenger.SendMessage(&notice, static_cast<ZHandler*>(nullptr), kDeliveryTimeout);
        if ((status != Z_TIMED_OUT && status != Z_WOULD_BLOCK) || ++stalled >= kMaxStalledDeliveries)
            return status;
    }
}
