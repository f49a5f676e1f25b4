#pragma once
// The node monitor of NodeMonitor.h over Linux inotify. Every watched node is held by an
// O_PATH descriptor, so that its folder's entries can be examined, and its current path
// read back, however it has been moved since; every watched folder keeps a map of its
// entries' nodes, so that a removal can say which node went.

#include <sys/inotify.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"
#include "zel/storage/EntryRef.h"

class InotifyMonitor {
public:
    static InotifyMonitor& Default();
    // The current path of a node some watch holds; false for any other node (and never
    // starts the monitor).
    static bool LivePathOf(const node_ref& node, std::string* path);

    ~InotifyMonitor();
    InotifyMonitor(const InotifyMonitor&) = delete;
    InotifyMonitor& operator=(const InotifyMonitor&) = delete;

    status_t Watch(const node_ref& node, const std::string& path, uint32 flags, const ZMessenger& target);
    status_t StopWatching(const ZMessenger& target);

private:
    using Clock = std::chrono::steady_clock;

    struct Watcher {
        ZMessenger target;
        uint32 flags;
    };
    struct WatchedNode {
        node_ref node;
        int pathFd = -1;
        bool isDirectory = false;
        bool listed = false;
        std::map<std::string, node_ref> entries;
        std::vector<Watcher> watchers;
    };
    // The first half of a rename, waiting for its second half.
    struct PendingMove {
        uint32 cookie;
        int fromWd;
        std::string name;
        node_ref node;
        Clock::time_point deadline;
    };
    struct Notice {
        ZMessage message;
        std::vector<ZMessenger> targets;
    };

    InotifyMonitor() = default;

    status_t Start();
    void Run();
    int PollTimeout();
    void ReadEvents(std::vector<Notice>* notices);
    void Handle(const inotify_event& event, std::vector<Notice>* notices);
    void Deliver(const std::vector<Notice>& notices);

    status_t AddWatch(const node_ref& node, const std::string& path, int* wd);
    status_t UpdateMask(int wd);
    void DropWatch(int wd, bool removeFromKernel);
    void ListEntries(WatchedNode& folder);
    bool StatEntry(const WatchedNode& folder, const std::string& name, node_ref* node);

    void EntryAppeared(WatchedNode& folder, const std::string& name, std::vector<Notice>* notices);
    void EntryGone(WatchedNode& folder, const std::string& name, std::vector<Notice>* notices);
    void MovedFrom(int wd, WatchedNode& folder, const std::string& name, uint32 cookie);
    void MovedTo(WatchedNode& folder, const std::string& name, uint32 cookie, std::vector<Notice>* notices);
    void FlushPendingMove(std::vector<Notice>* notices);
    void Rescan(std::vector<Notice>* notices);
    void SetEntry(WatchedNode& folder, const std::string& name, const node_ref& node,
                  std::vector<Notice>* notices);

    Notice EntryNotice(int32 opcode, const WatchedNode& folder, const std::string& name, const node_ref& node);
    Notice AttrNotice(const WatchedNode& watched);
    static std::vector<ZMessenger> Targets(const WatchedNode& watched, uint32 flag);

    std::mutex mLock;
    int mInotify = -1;
    int mWake = -1;
    bool mQuit = false;
    std::thread mThread;
    std::map<int, WatchedNode> mByWd;
    std::map<node_ref, int> mWdByNode;
    std::optional<PendingMove> mPending;
};
