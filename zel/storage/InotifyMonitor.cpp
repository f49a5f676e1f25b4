/*
 * Turns the kernel's inotify events into node-monitor messages. Watch opens a node, gives it one
 * kernel watch shared by all its watchers, and starts a thread on first use. That thread polls,
 * updates the maps under mLock, collects notices, and sends them after letting the lock go. For
 * folders it keeps a map from entry name to node, because an event names an entry but not its
 * node, and a deleted one can no longer be asked. The two halves of a rename are joined through
 * mPending.
 */
#include "zel/storage/InotifyMonitor.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "zel/storage/NodeMonitor.h"

namespace {

// How long the first half of a rename, read last, waits for its second half.
constexpr auto kMovePairingWindow = std::chrono::milliseconds(20);
// How long a full message queue may hold up the delivery of one notice.
constexpr bigtime_t kDeliveryTimeout = 1'000'000;
constexpr uint32 kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// Lets LivePathOf look for a monitor without creating one; null before the first Default() and
// after destruction.
std::atomic<InotifyMonitor*> sInstance{nullptr};

std::string DescriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

InotifyMonitor& InotifyMonitor::Default()
{
    static InotifyMonitor monitor;
    sInstance.store(&monitor);
    return monitor;
}

// The watched node's descriptor follows it through renames, so its link under /proc gives the
// present path, not the one passed to Watch.
bool InotifyMonitor::LivePathOf(const node_ref& node, std::string* path)
{
    InotifyMonitor* monitor = sInstance.load();
    if (!monitor)
        return false;
    std::lock_guard<std::mutex> hold(monitor->mLock);
    auto found = monitor->mWdByNode.find(node);
    if (found == monitor->mWdByNode.end())
        return false;
    char buffer[4096];
    int fd = monitor->mByWd.at(found->second).pathFd;
    ssize_t length = readlink(DescriptorPath(fd).c_str(), buffer, sizeof(buffer));
    // readlink cuts a long path without saying so; a result that fills the buffer may be
    // incomplete and is refused.
    if (length <= 0 || size_t(length) >= sizeof(buffer) || buffer[0] != '/')
        return false;
    *path = std::string(buffer, size_t(length));
    return true;
}

// The flag is set under the lock, then the eventfd ends a poll that may have no time limit. The
// join happens without mLock, which Run needs in order to see the flag, and before the descriptors
// it polls are closed.
InotifyMonitor::~InotifyMonitor()
{
    {
        std::lock_guard<std::mutex> hold(mLock);
        mQuit = true;
    }
    if (mWake >= 0) {
        uint64 one = 1;
        (void)!write(mWake, &one, sizeof(one));
    }
    if (mThread.joinable())
        mThread.join();
    sInstance.store(nullptr);
    for (auto& [wd, watched] : mByWd)
        close(watched.pathFd);
    if (mInotify >= 0)
        close(mInotify);
    if (mWake >= 0)
        close(mWake);
}

// Watch calls this with mLock held, which keeps two callers from starting two threads. A
// descriptor opened by an attempt that failed later is reused by the next.
status_t InotifyMonitor::Start()
{
    if (mThread.joinable())
        return Z_OK;
    if (mInotify < 0 && (mInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) < 0)
        return ZStatusFromErrno(errno);
    if (mWake < 0 && (mWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) < 0)
        return ZStatusFromErrno(errno);
    mThread = std::thread([this] { Run(); });
    return Z_OK;
}

// A target is listed once per node: watching again replaces its flags instead of adding them.
// Stopping gives Z_BAD_VALUE if the node or the target is not known here.
status_t InotifyMonitor::Watch(const node_ref& node, const std::string& path, uint32 flags,
                               const ZMessenger& target)
{
    std::lock_guard<std::mutex> hold(mLock);
    auto known = mWdByNode.find(node);
    if (flags == Z_STOP_WATCHING) {
        if (known == mWdByNode.end())
            return Z_BAD_VALUE;
        std::vector<Watcher>& watchers = mByWd[known->second].watchers;
        auto found = std::find_if(watchers.begin(), watchers.end(),
                                  [&](const Watcher& watcher) { return watcher.target == target; });
        if (found == watchers.end())
            return Z_BAD_VALUE;
        watchers.erase(found);
        return UpdateMask(known->second);
    }
    status_t status = Start();
    int wd = known == mWdByNode.end() ? -1 : known->second;
    if (status == Z_OK && wd < 0)
        status = AddWatch(node, path, &wd);
    if (status != Z_OK)
        return status;
    if ((flags & Z_WATCH_DIRECTORY) && !mByWd[wd].isDirectory) {
        // No watchers means AddWatch has just made this record, so it is taken back; a node that
        // others watch stays.
        if (mByWd[wd].watchers.empty())
            DropWatch(wd, true);
        return Z_NOT_A_DIRECTORY;
    }
    std::vector<Watcher>& watchers = mByWd[wd].watchers;
    auto found = std::find_if(watchers.begin(), watchers.end(),
                              [&](const Watcher& watcher) { return watcher.target == target; });
    bool added = found == watchers.end();
    if (added)
        watchers.push_back({target, flags});
    else
        found->flags = flags;
    status = UpdateMask(wd);
    if (status != Z_OK && added) {
        mByWd[wd].watchers.pop_back();
        UpdateMask(wd);
    }
    return status;
}

// Removes the target from all nodes and succeeds even if it watched none.
status_t InotifyMonitor::StopWatching(const ZMessenger& target)
{
    std::lock_guard<std::mutex> hold(mLock);
    std::vector<int> touched;
    for (auto& [wd, watched] : mByWd) {
        auto& watchers = watched.watchers;
        auto end = std::remove_if(watchers.begin(), watchers.end(),
                                  [&](const Watcher& watcher) { return watcher.target == target; });
        if (end != watchers.end()) {
            watchers.erase(end, watchers.end());
            touched.push_back(wd);
        }
    }
    // A second pass, because UpdateMask may erase a record from mByWd, which would break the loop
    // above.
    for (int wd : touched)
        UpdateMask(wd);
    return Z_OK;
}

// Opens the node by its path, checks that the path still leads to it, and adds an empty
// kernel watch for it (UpdateMask sets the events).
status_t InotifyMonitor::AddWatch(const node_ref& node, const std::string& path, int* wd)
{
    struct stat st;
    int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
    // The first open follows a symbolic link. If that leads to another node, the caller may mean
    // the link itself, so the path is opened again without following.
    if (fd >= 0 && (fstat(fd, &st) != 0 || node_ref(st.st_dev, st.st_ino) != node)) {
        close(fd);
        fd = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && (fstat(fd, &st) != 0 || node_ref(st.st_dev, st.st_ino) != node)) {
            close(fd);
            return Z_ENTRY_NOT_FOUND;
        }
    }
    if (fd < 0)
        return ZStatusFromErrno(errno);
    // Going through the descriptor ties the watch to the node just checked, even if the path is
    // renamed meanwhile. The kernel refuses an empty mask, so IN_ATTRIB holds the place until
    // UpdateMask runs.
    int added = inotify_add_watch(mInotify, DescriptorPath(fd).c_str(), IN_ATTRIB);
    if (added < 0) {
        status_t status = ZStatusFromErrno(errno);
        close(fd);
        return status;
    }
    // A record may still stand under this number. It is dropped here alone, since removing it from
    // the kernel would end the watch just added.
    if (mByWd.count(added))
        DropWatch(added, false);
    WatchedNode& watched = mByWd[added];
    watched.node = node;
    watched.pathFd = fd;
    watched.isDirectory = S_ISDIR(st.st_mode);
    mWdByNode[node] = added;
    *wd = added;
    return Z_OK;
}

// Sets the kernel's events to what the node's watchers ask for, and ends the watch when
// none is left.
status_t InotifyMonitor::UpdateMask(int wd)
{
    // One watcher asking for attributes and another for a folder's entries give IN_ATTRIB together
    // with kFolderEvents. The folder flag adds nothing for a node that is no folder.
    WatchedNode& watched = mByWd[wd];
    uint32 mask = 0;
    for (const Watcher& watcher : watched.watchers) {
        if (watcher.flags & Z_WATCH_ATTR)
            mask |= IN_ATTRIB;
        if ((watcher.flags & Z_WATCH_DIRECTORY) && watched.isDirectory)
            mask |= kFolderEvents;
    }
    if (mask == 0) {
        // This erases the record, so neither this reference nor a caller's may be used afterwards.
        DropWatch(wd, true);
        return Z_OK;
    }
    // Adding a watch for a node already watched replaces its mask and keeps its number.
    if (inotify_add_watch(mInotify, DescriptorPath(watched.pathFd).c_str(), mask) < 0)
        return ZStatusFromErrno(errno);
    // The map of entries is only kept up to date while the folder's entries are watched.
    if (!(mask & kFolderEvents)) {
        watched.entries.clear();
        watched.listed = false;
    } else if (!watched.listed) {
        // Listed after the kernel watch is in place: a change made during the listing is queued as
        // an event, where the other order could miss it.
        ListEntries(watched);
    }
    return Z_OK;
}

// Pass false when the kernel has already ended the watch or the number now belongs to a new one.
// After a true call the kernel still queues IN_IGNORED, which Handle skips because the record is
// gone.
void InotifyMonitor::DropWatch(int wd, bool removeFromKernel)
{
    auto found = mByWd.find(wd);
    if (found == mByWd.end())
        return;
    if (removeFromKernel)
        inotify_rm_watch(mInotify, wd);
    close(found->second.pathFd);
    mWdByNode.erase(found->second.node);
    mByWd.erase(found);
    if (mPending && mPending->fromWd == wd)
        mPending.reset();
}

void InotifyMonitor::ListEntries(WatchedNode& folder)
{
    folder.entries.clear();
    folder.listed = true;
    // An O_PATH descriptor cannot be read, so the folder is opened anew relative to it, which
    // works after a rename too. Once fdopendir succeeds, closedir closes this descriptor; if it
    // fails, it must be closed by hand.
    int fd = openat(folder.pathFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!listing) {
        if (fd >= 0)
            close(fd);
        return;
    }
    while (struct dirent* item = readdir(listing)) {
        node_ref node;
        if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0 && StatEntry(folder, item->d_name, &node))
            folder.entries[item->d_name] = node;
    }
    closedir(listing);
}

bool InotifyMonitor::StatEntry(const WatchedNode& folder, const std::string& name, node_ref* node)
{
    struct stat st;
    // A symbolic link is recorded as itself, not as the node it points to.
    if (fstatat(folder.pathFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    *node = node_ref(st.st_dev, st.st_ino);
    return true;
}

// mLock is free during poll, so that Watch can go on, and during Deliver, which may block on a
// full queue and calls StopWatching, which takes the lock itself.
void InotifyMonitor::Run()
{
    for (;;) {
        int timeout;
        {
            std::lock_guard<std::mutex> hold(mLock);
            if (mQuit)
                return;
            timeout = PollTimeout();
        }
        struct pollfd fds[2] = {{mInotify, POLLIN, 0}, {mWake, POLLIN, 0}};
        if (poll(fds, 2, timeout) < 0 && errno != EINTR)
            return;
        std::vector<Notice> notices;
        {
            std::lock_guard<std::mutex> hold(mLock);
            if (mQuit)
                return;
            if (fds[0].revents & POLLIN)
                ReadEvents(&notices);
            // Checked after reading, so a second half that arrived just in time is still paired.
            if (mPending && Clock::now() >= mPending->deadline)
                FlushPendingMove(&notices);
        }
        Deliver(notices);
    }
}

int InotifyMonitor::PollTimeout()
{
    if (!mPending)
        return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(mPending->deadline - Clock::now());
    // The cast drops fractions, so one is added: 19.6 ms left gives 19, then 20. Without it poll
    // could wake just before the deadline and spin.
    return int(std::max<int64>(0, left.count()) + 1);
}

// The descriptor does not block, so reading goes on until the queue is empty.
void InotifyMonitor::ReadEvents(std::vector<Notice>* notices)
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t length = read(mInotify, buffer, sizeof(buffer));
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            Handle(*event, notices);
            // Events vary in length: a 16-byte header with a 16-byte name field moves the offset
            // by 32.
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

void InotifyMonitor::Handle(const inotify_event& event, std::vector<Notice>* notices)
{
    // The halves of a rename are queued together: anything else between them means the
    // entry went somewhere nobody watches.
    if (mPending && !((event.mask & IN_MOVED_TO) && event.cookie == mPending->cookie))
        FlushPendingMove(notices);
    // Tested before the lookup, because an overflow event carries no valid watch number.
    if (event.mask & IN_Q_OVERFLOW) {
        Rescan(notices);
        return;
    }
    auto found = mByWd.find(event.wd);
    if (found == mByWd.end())
        return;
    WatchedNode& watched = found->second;
    if (event.mask & IN_IGNORED) {
        DropWatch(event.wd, false);
        return;
    }
    // The name field is padded with zero bytes, so its length is not the name's length.
    std::string name = event.len > 0 ? std::string(event.name, strnlen(event.name, event.len)) : std::string();
    // An event without a name concerns the watched node itself. A named IN_ATTRIB is about an
    // entry inside a folder and matches no branch, so it gives no notice.
    if (name.empty()) {
        if (event.mask & IN_ATTRIB)
            notices->push_back(AttrNotice(watched));
    } else if (event.mask & IN_CREATE) {
        EntryAppeared(watched, name, notices);
    } else if (event.mask & IN_DELETE) {
        EntryGone(watched, name, notices);
    } else if (event.mask & IN_MOVED_FROM) {
        MovedFrom(event.wd, watched, name, event.cookie);
    } else if (event.mask & IN_MOVED_TO) {
        MovedTo(watched, name, event.cookie, notices);
    }
}

// Records `node` under `name`, first reporting the removal of a different node that the
// name held (an entry replaced by a rename).
void InotifyMonitor::SetEntry(WatchedNode& folder, const std::string& name, const node_ref& node,
                              std::vector<Notice>* notices)
{
    auto old = folder.entries.find(name);
    // With a=5 and b=6, renaming a to b reports b (6) as removed before b becomes 5.
    if (old != folder.entries.end() && old->second != node)
        notices->push_back(EntryNotice(Z_ENTRY_REMOVED, folder, name, old->second));
    folder.entries[name] = node;
}

// The node is looked up now, not when the event arose. If the entry is already gone nothing is
// recorded, and for a new name the later IN_DELETE stays silent too.
void InotifyMonitor::EntryAppeared(WatchedNode& folder, const std::string& name, std::vector<Notice>* notices)
{
    node_ref node;
    if (!StatEntry(folder, name, &node))
        return;
    SetEntry(folder, name, node, notices);
    notices->push_back(EntryNotice(Z_ENTRY_CREATED, folder, name, node));
}

void InotifyMonitor::EntryGone(WatchedNode& folder, const std::string& name, std::vector<Notice>* notices)
{
    auto found = folder.entries.find(name);
    if (found == folder.entries.end())
        return;
    // Copied before the erase, which destroys the map's own value.
    node_ref node = found->second;
    folder.entries.erase(found);
    notices->push_back(EntryNotice(Z_ENTRY_REMOVED, folder, name, node));
}

// Holds the removal back until MovedTo pairs it or FlushPendingMove reports it. A name missing
// from the map leaves nothing pending, so its second half is reported as a creation.
void InotifyMonitor::MovedFrom(int wd, WatchedNode& folder, const std::string& name, uint32 cookie)
{
    auto found = folder.entries.find(name);
    if (found == folder.entries.end())
        return;
    mPending = PendingMove{cookie, wd, name, found->second, Clock::now() + kMovePairingWindow};
    folder.entries.erase(found);
}

void InotifyMonitor::MovedTo(WatchedNode& folder, const std::string& name, uint32 cookie,
                             std::vector<Notice>* notices)
{
    // Without a matching first half, the entry came from a folder nobody watches here and counts
    // as new.
    auto source = mPending && mPending->cookie == cookie ? mByWd.find(mPending->fromWd) : mByWd.end();
    if (source == mByWd.end()) {
        mPending.reset();
        EntryAppeared(folder, name, notices);
        return;
    }
    PendingMove move = *mPending;
    mPending.reset();
    SetEntry(folder, name, move.node, notices);
    Notice notice;
    notice.message.what = Z_NODE_MONITOR;
    notice.message.AddInt32("opcode", Z_ENTRY_MOVED);
    // A rename cannot cross file systems, so one device number serves both folders.
    notice.message.AddInt32("device", int32(folder.node.device));
    notice.message.AddInt64("from directory", source->second.node.node);
    notice.message.AddInt64("to directory", folder.node.node);
    notice.message.AddInt64("node", move.node.node);
    notice.message.AddString("name", name.c_str());
    notice.message.AddString("from name", move.name.c_str());
    notice.targets = Targets(source->second, Z_WATCH_DIRECTORY);
    // Within one folder the watchers are taken once; between two, those of both are told.
    if (&source->second != &folder) {
        std::vector<ZMessenger> more = Targets(folder, Z_WATCH_DIRECTORY);
        notice.targets.insert(notice.targets.end(), more.begin(), more.end());
    }
    notices->push_back(std::move(notice));
}

// The entry left for an unwatched place, so a plain removal is reported. Handle calls this when
// another event comes first, Run when the deadline has passed.
void InotifyMonitor::FlushPendingMove(std::vector<Notice>* notices)
{
    if (!mPending)
        return;
    PendingMove move = *mPending;
    mPending.reset();
    auto source = mByWd.find(move.fromWd);
    if (source != mByWd.end())
        notices->push_back(EntryNotice(Z_ENTRY_REMOVED, source->second, move.name, move.node));
}

// After lost events: every watched folder is listed again and compared with its map.
void InotifyMonitor::Rescan(std::vector<Notice>* notices)
{
    for (auto& [wd, watched] : mByWd) {
        if (watched.listed) {
            // Before a=5, b=6 and now a=7 gives a (5) and b (6) removed, then a (7) created. A
            // rename among the lost events thus appears as a removal and a creation.
            std::map<std::string, node_ref> before = std::move(watched.entries);
            ListEntries(watched);
            for (const auto& [name, node] : before) {
                auto now = watched.entries.find(name);
                if (now == watched.entries.end() || now->second != node)
                    notices->push_back(EntryNotice(Z_ENTRY_REMOVED, watched, name, node));
            }
            for (const auto& [name, node] : watched.entries) {
                auto then = before.find(name);
                if (then == before.end() || then->second != node)
                    notices->push_back(EntryNotice(Z_ENTRY_CREATED, watched, name, node));
            }
        }
        // Attributes have no earlier state to compare with, so a change is reported for each node;
        // Targets leaves out watchers that did not ask for it.
        notices->push_back(AttrNotice(watched));
    }
}

InotifyMonitor::Notice InotifyMonitor::EntryNotice(int32 opcode, const WatchedNode& folder, const std::string& name,
                                                   const node_ref& node)
{
    Notice notice;
    notice.message.what = Z_NODE_MONITOR;
    notice.message.AddInt32("opcode", opcode);
    notice.message.AddInt32("device", int32(folder.node.device));
    notice.message.AddInt64("directory", folder.node.node);
    notice.message.AddInt64("node", node.node);
    notice.message.AddString("name", name.c_str());
    notice.targets = Targets(folder, Z_WATCH_DIRECTORY);
    return notice;
}

InotifyMonitor::Notice InotifyMonitor::AttrNotice(const WatchedNode& watched)
{
    Notice notice;
    notice.message.what = Z_NODE_MONITOR;
    notice.message.AddInt32("opcode", Z_ATTR_CHANGED);
    notice.message.AddInt32("device", int32(watched.node.device));
    notice.message.AddInt64("node", watched.node.node);
    notice.targets = Targets(watched, Z_WATCH_ATTR);
    return notice;
}

// Returns copies, so that Deliver can send without holding mLock while the watcher lists change.
std::vector<ZMessenger> InotifyMonitor::Targets(const WatchedNode& watched, uint32 flag)
{
    std::vector<ZMessenger> targets;
    for (const Watcher& watcher : watched.watchers) {
        if (watcher.flags & flag)
            targets.push_back(watcher.target);
    }
    return targets;
}

// Must be called without mLock, which StopWatching takes. A target that fails but is still valid,
// such as one with a full queue, misses that notice and keeps its watches; an invalid one is
// skipped for the rest of the batch and then removed.
void InotifyMonitor::Deliver(const std::vector<Notice>& notices)
{
    std::vector<ZMessenger> gone;
    for (const Notice& notice : notices) {
        for (const ZMessenger& target : notice.targets) {
            if (std::find(gone.begin(), gone.end(), target) != gone.end())
                continue;
            status_t status = target.SendMessage(&notice.message, static_cast<ZHandler*>(nullptr), kDeliveryTimeout);
            if (status != Z_OK && !target.IsValid())
                gone.push_back(target);
        }
    }
    for (const ZMessenger& target : gone)
        StopWatching(target);
}
