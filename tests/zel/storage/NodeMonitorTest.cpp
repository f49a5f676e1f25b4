/*
 * Checks which notices the node monitor sends when folders, entries and attributes change. A
 * Collector looper puts each Z_NODE_MONITOR message into a log it shares with the test. Tests
 * start a watch, make changes mostly with plain system calls, and then call Settle(), which makes
 * a file in the watched "marker" folder and takes the notices that came before its own. Notices
 * arrive in order, so tests can state exact counts, even zero, without sleeping.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/MessageLog.h"
#include "tests/zel/storage/StorageTestSupport.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"
#include "zel/storage/NodeMonitor.h"
#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZNode.h"

namespace {

// What the looper received, shared with the test (the looper deletes itself when it quits).
using NoticeLog = MessageLog;

// A notice without a name does not match: the && stops before a null pointer could be compared.
bool Names(const ZMessage& notice, const std::string& name)
{
    const char* found = nullptr;
    return notice.FindString("name", &found) == Z_OK && name == found;
}

class Collector : public ZLooper {
public:
    explicit Collector(std::shared_ptr<NoticeLog> log) : ZLooper("node monitor test"), mLog(std::move(log)) {}

    void MessageReceived(ZMessage* message) override
    {
        // Only monitor notices are logged; other messages go to the base class, so they can't
        // upset the counts.
        if (message->what == Z_NODE_MONITOR)
            mLog->Add(*message);
        else
            ZLooper::MessageReceived(message);
    }

private:
    std::shared_ptr<NoticeLog> mLog;
};

node_ref NodeOf(const std::string& path)
{
    // lstat() gives the node of the entry itself, not of what a symbolic link points to. The path
    // must exist at the time of the call, so tests read the node before they remove or replace an
    // entry.
    struct stat st;
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return node_ref(st.st_dev, st.st_ino);
}

class NodeMonitorTest : public StorageTest {
protected:
    void SetUp() override
    {
        // There is no matching delete, because the looper deletes itself when it quits.
        mCollector = new Collector(mLog);
        mCollector->Run();
        mMessenger = ZMessenger(nullptr, mCollector);
        ASSERT_TRUE(mMessenger.IsValid());
        ASSERT_EQ(mkdir(Path("marker").c_str(), 0700), 0);
        // Settle() relies on this watch; without it no marker notice would ever come.
        ASSERT_EQ(WatchFolder("marker"), Z_OK);
    }

    void TearDown() override
    {
        // The watches end before the looper that receives their notices goes away.
        stop_watching(mMessenger);
        // Quit() is called with the looper locked, and mCollector must not be used after it.
        if (mCollector->Lock())
            mCollector->Quit();
    }

    // The name is relative to the test folder. The status is returned unchecked, so tests can also
    // use this to stop a watch or to pass flags that must be refused.
    status_t WatchFolder(const std::string& name, uint32 flags = Z_WATCH_DIRECTORY)
    {
        ZDirectory dir(Path(name).c_str());
        node_ref node;
        EXPECT_EQ(dir.GetNodeRef(&node), Z_OK);
        return watch_node(&node, flags, mMessenger);
    }

    // Every notice that arrived before a marker made now, which shows that nothing else
    // is on its way.
    std::vector<ZMessage> Settle()
    {
        // The number makes each marker name new (mark0, mark1 and so on), so a notice for an
        // earlier marker can't end a later wait.
        std::string name = "mark" + std::to_string(mMarks++);
        MakeFile("marker/" + name);
        std::vector<ZMessage> notices;
        // The notices are taken out of the log and the marker's own is not among them, so a second
        // Settle() returns only what happened since the first.
        EXPECT_TRUE(mLog->TakeUntil([&](const ZMessage& n) { return Names(n, name); }, &notices, 5)) << "no marker notice within the time limit";
        return notices;
    }

    int64 Int64(const ZMessage& message, const char* name)
    {
        // A missing field gives -1 besides failing the check, so comparisons with a real node fail
        // too.
        int64 value = -1;
        EXPECT_EQ(message.FindInt64(name, &value), Z_OK) << name;
        return value;
    }

    // The folder is looked up by path now and so must still be there under that name. The entry's
    // node is passed in instead, because the entry may be gone already.
    void ExpectEntryNotice(const ZMessage& notice, int32 opcode, const std::string& folder, const char* name,
                           const node_ref& node)
    {
        int32 code = 0, device = 0;
        const char* found = nullptr;
        EXPECT_EQ(notice.what, uint32(Z_NODE_MONITOR));
        EXPECT_EQ(notice.FindInt32("opcode", &code), Z_OK);
        EXPECT_EQ(code, opcode);
        EXPECT_EQ(notice.FindInt32("device", &device), Z_OK);
        EXPECT_EQ(device, int32(node.device));
        EXPECT_EQ(Int64(notice, "directory"), NodeOf(Path(folder)).node);
        EXPECT_EQ(Int64(notice, "node"), node.node);
        // A failed ASSERT here leaves only this helper, not the calling test; it keeps a null name
        // from being compared.
        ASSERT_EQ(notice.FindString("name", &found), Z_OK);
        EXPECT_STREQ(found, name);
    }

    // Takes both folders, also for a rename within one, where the same name is passed twice. Both
    // are looked up now, after the move, so they must still exist.
    void ExpectMove(const ZMessage& notice, const std::string& from, const std::string& to, const char* fromName,
                    const char* name, const node_ref& node)
    {
        int32 code = 0;
        const char* found = nullptr;
        EXPECT_EQ(notice.FindInt32("opcode", &code), Z_OK);
        EXPECT_EQ(code, Z_ENTRY_MOVED);
        EXPECT_EQ(Int64(notice, "from directory"), NodeOf(Path(from)).node);
        EXPECT_EQ(Int64(notice, "to directory"), NodeOf(Path(to)).node);
        EXPECT_EQ(Int64(notice, "node"), node.node);
        ASSERT_EQ(notice.FindString("name", &found), Z_OK);
        EXPECT_STREQ(found, name);
        ASSERT_EQ(notice.FindString("from name", &found), Z_OK);
        EXPECT_STREQ(found, fromName);
    }

    std::shared_ptr<NoticeLog> mLog = std::make_shared<NoticeLog>();
    Collector* mCollector = nullptr;
    ZMessenger mMessenger;
    int mMarks = 0;
};

TEST_F(NodeMonitorTest, EntryCreated)
{
    ASSERT_EQ(mkdir(Path("watched").c_str(), 0700), 0);
    ASSERT_EQ(WatchFolder("watched"), Z_OK);
    MakeFile("watched/new");
    std::vector<ZMessage> notices = Settle();
    // The count is asserted before notices[0] is used, since indexing an empty vector is
    // undefined.
    ASSERT_EQ(notices.size(), 1u);
    ExpectEntryNotice(notices[0], Z_ENTRY_CREATED, "watched", "new", NodeOf(Path("watched/new")));
}

TEST_F(NodeMonitorTest, EntryRemovedCarriesItsNode)
{
    ASSERT_EQ(mkdir(Path("watched").c_str(), 0700), 0);
    MakeFile("watched/doomed");
    // Read before the unlink; afterwards nothing on disk could tell which node the entry had.
    node_ref node = NodeOf(Path("watched/doomed"));
    ASSERT_EQ(WatchFolder("watched"), Z_OK);
    ASSERT_EQ(unlink(Path("watched/doomed").c_str()), 0);
    std::vector<ZMessage> notices = Settle();
    ASSERT_EQ(notices.size(), 1u);
    ExpectEntryNotice(notices[0], Z_ENTRY_REMOVED, "watched", "doomed", node);
}

TEST_F(NodeMonitorTest, RenameWithinAFolderIsOneMove)
{
    ASSERT_EQ(mkdir(Path("watched").c_str(), 0700), 0);
    MakeFile("watched/old");
    node_ref node = NodeOf(Path("watched/old"));
    ASSERT_EQ(WatchFolder("watched"), Z_OK);
    ASSERT_EQ(rename(Path("watched/old").c_str(), Path("watched/new").c_str()), 0);
    std::vector<ZMessage> notices = Settle();
    ASSERT_EQ(notices.size(), 1u);
    ExpectMove(notices[0], "watched", "watched", "old", "new", node);

    // The folder's map follows the rename: removing the new name reports the same node.
    ASSERT_EQ(unlink(Path("watched/new").c_str()), 0);
    notices = Settle();
    ASSERT_EQ(notices.size(), 1u);
    ExpectEntryNotice(notices[0], Z_ENTRY_REMOVED, "watched", "new", node);
}

TEST_F(NodeMonitorTest, MoveBetweenTwoWatchedFoldersArrivesOncePerWatch)
{
    ASSERT_EQ(mkdir(Path("a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("b").c_str(), 0700), 0);
    MakeFile("a/record");
    node_ref node = NodeOf(Path("a/record"));
    ASSERT_EQ(WatchFolder("a"), Z_OK);
    ASSERT_EQ(WatchFolder("b"), Z_OK);
    ASSERT_EQ(rename(Path("a/record").c_str(), Path("b/moved").c_str()), 0);
    std::vector<ZMessage> notices = Settle();
    // Both watches have the same target, yet the move is not merged into one notice. Each of the
    // two carries both folders and both names.
    ASSERT_EQ(notices.size(), 2u);
    for (const ZMessage& notice : notices)
        ExpectMove(notice, "a", "b", "record", "moved", node);
}

TEST_F(NodeMonitorTest, MovesToAndFromUnwatchedFolders)
{
    ASSERT_EQ(mkdir(Path("watched").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("outside").c_str(), 0700), 0);
    MakeFile("outside/incoming");
    node_ref node = NodeOf(Path("outside/incoming"));
    ASSERT_EQ(WatchFolder("watched"), Z_OK);

    // The other end of this move is not watched, so it can only look like a new entry. A rename
    // keeps the node, which is why the one read outside still fits.
    ASSERT_EQ(rename(Path("outside/incoming").c_str(), Path("watched/arrived").c_str()), 0);
    std::vector<ZMessage> notices = Settle();
    ASSERT_EQ(notices.size(), 1u);
    ExpectEntryNotice(notices[0], Z_ENTRY_CREATED, "watched", "arrived", node);

    ASSERT_EQ(rename(Path("watched/arrived").c_str(), Path("outside/left").c_str()), 0);
    notices = Settle();
    ASSERT_EQ(notices.size(), 1u);
    // The name is the one the entry had in the watched folder, "arrived", not the "left" it got
    // outside.
    ExpectEntryNotice(notices[0], Z_ENTRY_REMOVED, "watched", "arrived", node);
}

TEST_F(NodeMonitorTest, AnEntryReplacedByARenameIsReportedRemoved)
{
    ASSERT_EQ(mkdir(Path("watched").c_str(), 0700), 0);
    MakeFile("watched/index", "old");
    MakeFile("watched/index.new", "new");
    // Both nodes are read before the rename, which puts the second one in the place of the first.
    node_ref oldNode = NodeOf(Path("watched/index"));
    node_ref newNode = NodeOf(Path("watched/index.new"));
    ASSERT_EQ(WatchFolder("watched"), Z_OK);
    ASSERT_EQ(rename(Path("watched/index.new").c_str(), Path("watched/index").c_str()), 0);
    std::vector<ZMessage> notices = Settle();
    ASSERT_EQ(notices.size(), 2u);
    // The removal comes before the move, so a receiver that tracks entries by name drops the old
    // "index" before the new one takes its name.
    ExpectEntryNotice(notices[0], Z_ENTRY_REMOVED, "watched", "index", oldNode);
    ExpectMove(notices[1], "watched", "watched", "index.new", "index", newNode);
}

TEST_F(NodeMonitorTest, AttributeChangesOnBothBackEnds)
{
    for (AttrStoreMode mode : {AttrStoreMode::Automatic, AttrStoreMode::SidecarOnly}) {
        // Set before the node is opened, so that its attributes go through the back end of this
        // round.
        ScopedAttrStoreMode scoped(mode);
        std::string name = mode == AttrStoreMode::Automatic ? "xattr" : "sidecar";
        ZNode node(MakeFile(name).c_str());
        node_ref ref;
        ASSERT_EQ(node.GetNodeRef(&ref), Z_OK);
        ASSERT_EQ(watch_node(&ref, Z_WATCH_ATTR, mMessenger), Z_OK);
        // Two bytes: the letter and its NUL.
        ASSERT_EQ(node.WriteAttr("KRVO:title", 'CSTR', 0, "t", 2), 2);
        std::vector<ZMessage> notices = Settle();
        // One write may bring more than one notice, so only a minimum is asked for, but each that
        // comes must be an attribute change of this node.
        ASSERT_GE(notices.size(), 1u) << name;
        for (const ZMessage& notice : notices) {
            int32 opcode = 0;
            EXPECT_EQ(notice.FindInt32("opcode", &opcode), Z_OK);
            EXPECT_EQ(opcode, Z_ATTR_CHANGED) << name;
            EXPECT_EQ(Int64(notice, "node"), ref.node) << name;
        }
        // The watch ends with its round, so the next one hears only from its own node.
        ASSERT_EQ(watch_node(&ref, Z_STOP_WATCHING, mMessenger), Z_OK);
    }
}

TEST_F(NodeMonitorTest, StoppingEndsTheNotices)
{
    ASSERT_EQ(mkdir(Path("watched").c_str(), 0700), 0);
    ASSERT_EQ(WatchFolder("watched"), Z_OK);
    ASSERT_EQ(WatchFolder("watched", Z_STOP_WATCHING), Z_OK);
    // Stopping a watch that is no longer there is an error, not a silent success.
    EXPECT_EQ(WatchFolder("watched", Z_STOP_WATCHING), Z_BAD_VALUE);
    MakeFile("watched/unseen");
    EXPECT_TRUE(Settle().empty());

    ASSERT_EQ(WatchFolder("watched"), Z_OK);
    ASSERT_EQ(stop_watching(mMessenger), Z_OK);
    // stop_watching() ended every watch of this messenger, the marker's included, so that one has
    // to be started again before Settle() can work.
    ASSERT_EQ(WatchFolder("marker"), Z_OK);
    MakeFile("watched/unseen too");
    EXPECT_TRUE(Settle().empty());
}

TEST_F(NodeMonitorTest, FoldersMovedAfterwardsStayWatchedAndResolvable)
{
    ASSERT_EQ(mkdir(Path("before").c_str(), 0700), 0);
    // Kept to open the folder by its node after it has changed its name.
    node_ref folder = NodeOf(Path("before"));
    ASSERT_EQ(WatchFolder("before"), Z_OK);
    // Moved behind the storage kit's back: only the watch knows where the folder went.
    ASSERT_EQ(rename(Path("before").c_str(), Path("after").c_str()), 0);
    MakeFile("after/file");
    std::vector<ZMessage> notices = Settle();
    ASSERT_EQ(notices.size(), 1u);
    ExpectEntryNotice(notices[0], Z_ENTRY_CREATED, "after", "file", NodeOf(Path("after/file")));
    int32 device = 0;
    const char* name = nullptr;
    notices[0].FindInt32("device", &device);
    notices[0].FindString("name", &name);
    // The notice names the folder by node, not by path, so device, directory and name together
    // must lead to the file although the folder is now called "after".
    entry_ref ref(device, Int64(notices[0], "directory"), name);
    ZEntry entry(&ref);
    ASSERT_EQ(entry.InitCheck(), Z_OK);
    EXPECT_EQ(entry, ZEntry(Path("after/file").c_str()));
    // The node alone must also still open the folder.
    EXPECT_EQ(ZDirectory(&folder).InitCheck(), Z_OK);
}

TEST_F(NodeMonitorTest, RefusesWhatItCannotWatch)
{
    // Made-up numbers that no call has resolved to a folder before.
    node_ref unknown(77, 123456789);
    EXPECT_EQ(watch_node(&unknown, Z_WATCH_DIRECTORY, mMessenger), Z_ENTRY_NOT_FOUND);
    EXPECT_EQ(watch_node(nullptr, Z_WATCH_DIRECTORY, mMessenger), Z_BAD_VALUE);
    // Flags outside the known set are refused, even for a folder that can be watched.
    EXPECT_EQ(WatchFolder("marker", 0x100), Z_BAD_VALUE);
    ZDirectory dir(Path("marker").c_str());
    node_ref node;
    dir.GetNodeRef(&node);
    EXPECT_EQ(watch_node(&node, Z_WATCH_DIRECTORY, ZMessenger()), Z_BAD_HANDLER);
    ZNode file(MakeFile("plain").c_str());
    ASSERT_EQ(file.GetNodeRef(&node), Z_OK);
    // The node exists and was found, but a plain file has no entries to watch.
    EXPECT_EQ(watch_node(&node, Z_WATCH_DIRECTORY, mMessenger), Z_NOT_A_DIRECTORY);
    // The refused call above left no watch behind, so there is nothing to stop.
    EXPECT_EQ(watch_node(&node, Z_STOP_WATCHING, mMessenger), Z_BAD_VALUE);
}

TEST_F(NodeMonitorTest, ManyChangesArriveInOrder)
{
    // More notices than the looper's queue holds: delivery waits for room instead of
    // dropping them.
    ASSERT_EQ(mkdir(Path("busy").c_str(), 0700), 0);
    ASSERT_EQ(WatchFolder("busy"), Z_OK);
    const int count = 300;
    // The second round removes the files that the first one made, so the order of the two opcodes
    // matters. Each round settles before the next begins, which keeps its 300 notices apart.
    for (int32 opcode : {Z_ENTRY_CREATED, Z_ENTRY_REMOVED}) {
        for (int i = 0; i < count; i++) {
            std::string name = "busy/f" + std::to_string(i);
            if (opcode == Z_ENTRY_CREATED)
                MakeFile(name);
            else
                ASSERT_EQ(unlink(Path(name).c_str()), 0);
        }
        std::vector<ZMessage> notices = Settle();
        ASSERT_EQ(notices.size(), size_t(count));
        for (int i = 0; i < count; i++) {
            int32 found = 0;
            const char* name = nullptr;
            notices[size_t(i)].FindInt32("opcode", &found);
            notices[size_t(i)].FindString("name", &name);
            EXPECT_EQ(found, opcode);
            // The names must come as f0, f1, up to f299, in the order of the changes; a count
            // alone would miss two that changed places.
            EXPECT_EQ(std::string(name), "f" + std::to_string(i));
        }
    }
}

TEST_F(NodeMonitorTest, AnEntryGoneBeforeItWasSeenIsNotReported)
{
    // Its node can no longer be learnt; reporting it would name no node at all.
    ASSERT_EQ(mkdir(Path("brief").c_str(), 0700), 0);
    ASSERT_EQ(WatchFolder("brief"), Z_OK);
    // Whether the monitor sees a file before it is removed depends on timing, so the number of
    // notices can differ from run to run and is not checked.
    for (int i = 0; i < 50; i++) {
        MakeFile("brief/x");
        ASSERT_EQ(unlink(Path("brief/x").c_str()), 0);
    }
    std::vector<ZMessage> notices = Settle();
    int created = 0, removed = 0;
    for (const ZMessage& notice : notices) {
        int32 opcode = 0;
        notice.FindInt32("opcode", &opcode);
        // The comparison adds 1 or 0.
        created += opcode == Z_ENTRY_CREATED;
        removed += opcode == Z_ENTRY_REMOVED;
        // Int64() gives -1 for a missing field, so this also fails for a notice without a node.
        EXPECT_GE(Int64(notice, "node"), 0);
    }
    // What must hold whatever the timing: an entry reported as created is also reported as
    // removed, and one that was never reported as created is not.
    EXPECT_EQ(created, removed);
}

}  // namespace
