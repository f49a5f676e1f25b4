// Watching a folder's nodes, and turning node-monitor messages about them into folder
// notices.

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "foundation/FolderFileNames.h"
#include "foundation/FolderWatcher.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"
#include "zel/storage/NodeMonitor.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZNode.h"
#include "zel/storage/ZNodeInfo.h"

namespace {

// Node-monitor messages carry the device as an int32, so devices are compared in that width.
bool SameNode(const node_ref& a, const node_ref& b)
{
    return a.node == b.node && int32(a.device) == int32(b.device);
}

// Whether `name` is `root` or lies below it ("" is the root of everything).
bool IsWithin(const ZString& name, const ZString& root)
{
    // The slash check keeps siblings with a common prefix apart: for root "a", the name "a/b" has
    // '/' at index 1 and is within, while "ab" has 'b' there and is not.
    return root.IsEmpty() || name == root ||
           (name.Length() > root.Length() && name.StartsWith(root.String()) && name[root.Length()] == '/');
}

ZString JoinName(const ZString& dirName, const char* leaf)
{
    // An empty dirName is the watched folder itself, so "x" in it stays "x" with no leading slash,
    // while "x" in "sub" becomes "sub/x". The result has the same form as the names from
    // GetRelativePathname, which it is compared with.
    ZString name = dirName;
    if (!name.IsEmpty())
        name << "/";
    return name << leaf;
}

void Dispatch(ZMessage& notice, ZHandler* target)
{
    if (target->Looper())
        target->Looper()->DispatchMessage(&notice, target);
    else
        target->MessageReceived(&notice);
}

}  // namespace

// A null reporter means silence, so the folder and its children can be reported independently
// while the same nodes are watched either way.
status_t FolderWatcher::WatchDirectory(const ZEntry& dir, Report self, Report children, bool initializing)
{
    Reporter send = [this, initializing](const char* name, bool isDirectory) {
        ZMessage notice;
        return SendEntryAddedMessage(notice, name, isDirectory, Delivery::Send, initializing);
    };
    return WatchEntry(dir, self == Report::Yes ? &send : nullptr, children == Report::Yes ? &send : nullptr);
}

// Registers one entry, starts its node watch, reports it and then, for a folder, goes on to its
// children, which come back here through WatchChildren. The empty relative name stands for the
// watched folder itself: it is watched but not reported, and only there is a node that is not
// found an error.
status_t FolderWatcher::WatchEntry(const ZEntry& entry, const Reporter* self, const Reporter* children)
{
    ZString name;
    node_ref node;
    if (GetRelativePathname(entry, name) != Z_OK)
        return Z_ERROR;
    status_t status = entry.GetNodeRef(&node);
    if (status == Z_ENTRY_NOT_FOUND && !name.IsEmpty())
        return Z_OK;  // gone again before it could be watched: nothing to follow
    if (status != Z_OK)
        return status;
    bool isDirectory = entry.IsDirectory();
    // A watcher that is not recursive stops at subfolders: they are neither watched, listed nor
    // reported.
    if (isDirectory && !mRecursive && !name.IsEmpty())
        return Z_OK;
    bool announce = false;
    bool announceSelf = self && !name.IsEmpty() && MatchFileType(entry);
    // AddNode sets `announce` only when announceSelf is true, which needs a non-null `self`, so
    // the calls through `self` here and below need no check of their own. A known node is not
    // watched or listed a second time.
    if (!AddNode(node, name, isDirectory, announceSelf, &announce))
        return announce ? (*self)(name.String(), isDirectory) : Z_OK;
    // The node is in the list before its watch starts, so a message from that watch can be matched
    // to it at once. Files are watched for attribute changes because that is how a change of type
    // is noticed.
    status = watch_node(&node, isDirectory ? Z_WATCH_DIRECTORY : Z_WATCH_ATTR, mMessenger);
    if (status != Z_OK) {
        // No notice list is passed, because the entry has not been reported yet. For the folder
        // itself the name is empty, which drops every node of this watcher.
        ForgetTree(name, nullptr);
        return status;
    }
    if (announce)
        status = (*self)(name.String(), isDirectory);
    // Children are listed only after the folder's watch is running, so an entry created meanwhile
    // can turn up both in the listing and in a message; AddNode recognises the second sighting.
    return (status == Z_OK && isDirectory) ? WatchChildren(entry, children) : status;
}

status_t FolderWatcher::WatchChildren(const ZEntry& dirEntry, const Reporter* report)
{
    ZDirectory dir(&dirEntry);
    // The first child that fails ends the listing and gives the result, while a failing
    // GetNextEntry just ends the loop with the status still Z_OK. A child that has vanished does
    // not stop the rest, since WatchEntry returns Z_OK for it.
    status_t status = dir.InitCheck();
    ZEntry child;
    while (status == Z_OK && dir.GetNextEntry(&child) == Z_OK)
        status = WatchEntry(child, report, report);
    return status;
}

// Returns true only for a node new to this watcher, which the caller must then start to watch. For
// a known node `matches` can only go from false to true here: the first sighting with `announce`
// set gives *announceNow true, and a repeat gives false.
bool FolderWatcher::AddNode(const node_ref& node, const ZString& name, bool isDirectory, bool announce,
                            bool* announceNow)
{
    ZAutolock hold(sListLocker);
    int32 index = SearchFileList(node, nullptr);
    if (index >= 0) {
        NodeEntry& known = *mNodes[size_t(index)];
        *announceNow = announce && !known.matches;
        known.matches = known.matches || announce;
        return false;
    }
    mNodes.push_back(std::make_unique<NodeEntry>(NodeEntry{node, name, announce, isDirectory}));
    *announceNow = announce;
    return true;
}

status_t FolderWatcher::StopWatching(const char* name)
{
    {
        // The lock is let go before ForgetTree, which takes it itself. Stopping a folder also
        // stops everything recorded below it.
        ZAutolock hold(sListLocker);
        if (!SearchFileList(name))
            return Z_ERROR;
    }
    ForgetTree(name, nullptr);
    return Z_OK;
}

// Removed entries are announced below-first, so that a folder goes after what it held.
void FolderWatcher::ForgetTree(const ZString& name, NoticeList* removed)
{
    std::vector<std::unique_ptr<NodeEntry>> gone;
    {
        ZAutolock hold(sListLocker);
        // The partition is stable because the order matters: WatchEntry records a folder before
        // its children, so walking `gone` from the back meets "a/b" before "a". The entries are
        // moved out so that watches are stopped and notices filled without holding the lock.
        auto firstGone = std::stable_partition(mNodes.begin(), mNodes.end(), [&](const auto& entry) {
            return !IsWithin(entry->name, name);
        });
        std::move(firstGone, mNodes.end(), std::back_inserter(gone));
        mNodes.erase(firstGone, mNodes.end());
    }
    for (auto entry = gone.rbegin(); entry != gone.rend(); ++entry) {
        watch_node(&(*entry)->node, Z_STOP_WATCHING, mMessenger);
        // Entries whose `matches` is false go silently, and so does the watched folder itself.
        if (removed && (*entry)->matches && !(*entry)->name.IsEmpty()) {
            removed->emplace_back();
            SendEntryRemovedMessage(removed->back(), (*entry)->name.String(), (*entry)->isDirectory,
                                    Delivery::FillOnly, false);
        }
    }
}

// Folders pass only in a recursive watcher, whatever the type filter says. A file whose node or
// type cannot be read passes even when a filter is set.
bool FolderWatcher::MatchFileType(const ZEntry& entry) const
{
    if (entry.IsDirectory())
        return mRecursive;
    ZNode node(&entry);
    char type[Z_MIME_TYPE_LENGTH];
    if (node.InitCheck() != Z_OK || ZNodeInfo(&node).GetType(type) != Z_OK)
        return true;
    return !mTypeFilter || mFileType.ICompare(type) == 0;
}

status_t FolderWatcher::GetRelativePathname(const ZEntry& entry, ZString& out) const
{
    ZPath path(&entry);
    if (path.InitCheck() != Z_OK || mFolderPath.InitCheck() != Z_OK)
        return Z_ERROR;
    ZString full(path.Path());
    ZString folder(mFolderPath.Path());
    if (full == folder) {
        out = "";
        return Z_OK;
    }
    // The added slash makes the prefix end at a name boundary: with folder "/a/b", the path
    // "/a/b/c/d" gives "c/d" and "/a/bc" is refused. The root already ends in a slash, so there
    // "/x" gives "x".
    if (folder != "/")
        folder << "/";
    if (!full.StartsWith(folder.String()))
        return Z_ERROR;
    out.SetTo(full.String() + folder.Length());
    return Z_OK;
}

bool FolderWatcher::Holds(const node_ref& node) const
{
    ZAutolock hold(sListLocker);
    return SearchFileList(node, nullptr) >= 0;
}

// Called with sListLocker locked, like the one below.
NodeEntry* FolderWatcher::SearchFileList(const char* name) const
{
    for (const std::unique_ptr<NodeEntry>& entry : mNodes) {
        if (entry->name == name)
            return entry.get();
    }
    return nullptr;
}

// The index holds only while the lock is held, since ForgetTree closes gaps in the list. On a miss
// nameOut is left untouched.
int32 FolderWatcher::SearchFileList(const node_ref& node, ZString* nameOut) const
{
    for (size_t i = 0; i < mNodes.size(); i++) {
        if (SameNode(mNodes[i]->node, node)) {
            if (nameOut)
                *nameOut = mNodes[i]->name;
            return int32(i);
        }
    }
    return -1;
}

// When several watchers know the node, the first in the list wins. The name is copied out under
// the lock, so it stays usable after the entry is forgotten.
FolderWatcher* FolderWatcher::FindFolderWatcher(const node_ref& node, ZString* nameOut)
{
    ZAutolock hold(sListLocker);
    for (FolderWatcher* watcher : sFolderWatcherList) {
        if (watcher->SearchFileList(node, nameOut) >= 0)
            return watcher;
    }
    return nullptr;
}

FolderWatcher* FolderWatcher::FindFolderWatcher(const ZDirectory& dir)
{
    node_ref node;
    return dir.GetNodeRef(&node) == Z_OK ? FindDirectoryWatcher(node, nullptr) : nullptr;
}

FolderWatcher* FolderWatcher::FindDirectoryWatcher(const node_ref& dir, ZString* dirName)
{
    ZAutolock hold(sListLocker);
    for (FolderWatcher* watcher : sFolderWatcherList) {
        int32 index = watcher->SearchFileList(dir, dirName);
        if (index >= 0 && watcher->mNodes[size_t(index)]->isDirectory)
            return watcher;
    }
    return nullptr;
}

filter_result FolderWatcher::MessageFilter(ZMessage* message, ZHandler** target, ZMessageFilter*)
{
    NoticeList notices;
    switch (message->GetInt32("opcode", 0)) {
        case Z_ENTRY_CREATED:
            EntryCreated(*message, notices);
            break;
        case Z_ENTRY_REMOVED:
            EntryRemoved(*message, notices);
            break;
        case Z_ENTRY_MOVED:
            EntryMoved(*message, notices);
            break;
        case Z_ATTR_CHANGED:
            AttrChanged(*message, notices);
            break;
    }
    if (notices.empty())
        return Z_DISPATCH_MESSAGE;
    // With three notices, the first two are dispatched here and the third replaces the message,
    // which then goes on in the normal way, so the target gets them in order. A message that
    // yields no notice passes on unchanged.
    for (size_t i = 0; i + 1 < notices.size(); i++)
        Dispatch(notices[i], *target);
    *message = std::move(notices.back());
    return Z_DISPATCH_MESSAGE;
}

void FolderWatcher::EntryCreated(const ZMessage& message, NoticeList& notices)
{
    int32 device = 0;
    int64 directory = 0;
    const char* leaf = nullptr;
    if (message.FindInt32("device", &device) != Z_OK || message.FindInt64("directory", &directory) != Z_OK ||
        message.FindString("name", &leaf) != Z_OK)
        return;
    ZString dirName;
    // A new node is in no list yet, so the watcher is found through the parent folder, whose
    // recorded name also gives the new entry's relative name.
    FolderWatcher* watcher = FindDirectoryWatcher(node_ref(device, directory), &dirName);
    if (watcher)
        watcher->WatchNewEntry(dirName, leaf, notices);
}

void FolderWatcher::EntryRemoved(const ZMessage& message, NoticeList& notices)
{
    int32 device = 0;
    int64 node = 0;
    if (message.FindInt32("device", &device) != Z_OK || message.FindInt64("node", &node) != Z_OK)
        return;
    ZString name;
    // The lookup goes by node, and the list supplies the name the entry was recorded under. For a
    // folder, ForgetTree also reports the matching entries below it.
    FolderWatcher* watcher = FindFolderWatcher(node_ref(device, node), &name);
    if (watcher)
        watcher->ForgetTree(name, &notices);
}

// A move reaches the filter once for every watch of its source or destination folder; see
// NodeMonitor.h. The watcher holding the node lets it go when it watches the source folder;
// a watcher of the destination takes it up unless it is the same watcher seeing a move
// between two of its folders, whose second notice (the node then held by nobody) does it.
void FolderWatcher::EntryMoved(const ZMessage& message, NoticeList& notices)
{
    int32 device = 0;
    int64 fromDirectory = 0, toDirectory = 0, node = 0;
    const char* leaf = nullptr;
    if (message.FindInt32("device", &device) != Z_OK || message.FindInt64("from directory", &fromDirectory) != Z_OK ||
        message.FindInt64("to directory", &toDirectory) != Z_OK || message.FindInt64("node", &node) != Z_OK ||
        message.FindString("name", &leaf) != Z_OK)
        return;
    node_ref moved(device, node);
    ZString oldName, toDirName;
    FolderWatcher* holder = FindFolderWatcher(moved, &oldName);
    FolderWatcher* destination = FindDirectoryWatcher(node_ref(device, toDirectory), &toDirName);
    if (holder && holder == destination && oldName == JoinName(toDirName, leaf))
        return;  // a listing of the new folder found it there first
    // When "s/a" moves to "t/a" within one watcher, the first notice drops "s/a" here and adds
    // nothing; the second finds no holder and adds "t/a". A rename inside one folder has equal
    // directories, so one notice does both.
    if (holder && FindDirectoryWatcher(node_ref(device, fromDirectory), nullptr) == holder)
        holder->ForgetTree(oldName, &notices);
    bool betweenOwnFolders = holder == destination && fromDirectory != toDirectory;
    if (destination && !(holder && betweenOwnFolders) && !destination->Holds(moved))
        destination->WatchNewEntry(toDirName, leaf, notices);
}

void FolderWatcher::AttrChanged(const ZMessage& message, NoticeList& notices)
{
    int32 device = 0;
    int64 node = 0;
    if (message.FindInt32("device", &device) != Z_OK || message.FindInt64("node", &node) != Z_OK)
        return;
    ZString name;
    FolderWatcher* watcher = FindFolderWatcher(node_ref(device, node), &name);
    // The empty name is the watched folder itself, which has no notices of its own.
    if (watcher && !name.IsEmpty())
        watcher->FollowTypeChange(node_ref(device, node), name, notices);
}

// The entry is taken as it is now: a name reused quickly may hold another node than the
// notice says (the monitor learns nodes from names). A node this or another watcher knows
// under another name has moved there, so it is let go under the old name first.
void FolderWatcher::WatchNewEntry(const ZString& dirName, const char* leaf, NoticeList& notices)
{
    ZString name = JoinName(dirName, leaf);
    ZString path;
    if (strchr(leaf, '/') || !IsInsideFolder(name.String()) || PathFor(name.String(), &path) != Z_OK)
        return;
    // Each notice is appended first and then filled in place, so a new folder is followed in the
    // list by what was found below it.
    Reporter collect = [this, &notices](const char* entryName, bool isDirectory) {
        notices.emplace_back();
        return SendEntryAddedMessage(notices.back(), entryName, isDirectory, Delivery::FillOnly, false);
    };
    ZEntry entry(path.String());
    node_ref node;
    ZString heldName;
    if (entry.GetNodeRef(&node) != Z_OK)
        return;
    FolderWatcher* holder = FindFolderWatcher(node, &heldName);
    // An entry this watcher already holds under the same name is kept, and WatchEntry then finds
    // it known and does not announce it twice.
    if (holder && (holder != this || heldName != name))
        holder->ForgetTree(heldName, &notices);
    WatchEntry(entry, &collect, &collect);
}

// An attribute change may be the file's type changing to or from the watched one.
void FolderWatcher::FollowTypeChange(const node_ref& node, const ZString& name, NoticeList& notices)
{
    ZString path;
    ZEntry entry;
    struct stat st;
    if (PathFor(name.String(), &path) != Z_OK || entry.SetTo(path.String()) != Z_OK || entry.GetStat(&st) != Z_OK)
        return;
    // Removing a file's last link changes its attributes too, just before the name goes.
    if (st.st_nlink == 0 || !SameNode(node_ref(st.st_dev, st.st_ino), node))
        return;
    bool passes = MatchFileType(entry);
    bool matched = false, isDirectory = false;
    {
        // The type was read without the lock, so the node is looked up again, as it may have been
        // forgotten meanwhile. The old answer is read and the new one stored under one lock.
        ZAutolock hold(sListLocker);
        int32 index = SearchFileList(node, nullptr);
        if (index < 0)
            return;
        NodeEntry& known = *mNodes[size_t(index)];
        matched = known.matches;
        isDirectory = known.isDirectory;
        known.matches = passes;
    }
    // The old and new answers choose the notice: no then yes is an addition, yes then no a
    // removal, yes twice a change, and no twice nothing.
    if (!matched && !passes)
        return;
    notices.emplace_back();
    if (!matched)
        SendEntryAddedMessage(notices.back(), name.String(), isDirectory, Delivery::FillOnly, false);
    else if (!passes)
        SendEntryRemovedMessage(notices.back(), name.String(), isDirectory, Delivery::FillOnly, false);
    else
        SendEntryChangedMessage(notices.back(), name.String(), isDirectory, Delivery::FillOnly, false);
}
