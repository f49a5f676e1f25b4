// The node-monitor filter driven by made-up 'NDMN' messages: each step changes the folder,
// hands the filter the message the node monitor would send (or a hostile one) and checks
// the exact notices that come out. The watchers' looper never runs, so the real node
// monitor's messages wait unread in its queue and only the made-up ones are filtered.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tests/foundation/FolderWatcherTestSupport.h"
#include "zel/storage/NodeMonitor.h"

namespace {

// Receives what the filter dispatches at once.
class Recorder : public ZHandler {
public:
    void MessageReceived(ZMessage* message) override { mNotices.push_back(*message); }

    std::vector<ZMessage> mNotices;
};

struct Step {
    const char* label;
    std::function<void()> change;
    std::function<ZMessage()> message;
    std::vector<SeenNotice> expected;  // empty: the message passes unchanged
};

class FolderFilterTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"records", "records/sub", "records/deep", "outside", "other"})
            ASSERT_EQ(mkdir(Path(folder).c_str(), 0700), 0);
        WriteRecord(Path("records/a"), "A");
        WriteRecord(Path("records/b"), "B", kOtherType);
        WriteRecord(Path("records/sub/c"), "C");
        WriteRecord(Path("outside/incoming"), "Incoming");
        mLooper = new ZLooper("unread");
        mStore = Watch("records", FolderScope::Recursive);
        mOther = Watch("other", FolderScope::TopLevel);
        ASSERT_TRUE(mLooper->Lock());
        ASSERT_EQ(mLooper->CommonFilterList().size(), 1u);
        mFilter = mLooper->CommonFilterList()[0];
    }

    void TearDown() override
    {
        delete mStore;
        delete mOther;
        mLooper->Quit();
    }

    RecordStore* Watch(const char* folder, FolderScope scope)
    {
        ZEntry entry(Path(folder).c_str());
        RecordStore* store = new RecordStore(entry, kRecordType, kTestSignature, mLooper, scope, ZCreateFolder::No,
                                             FolderDelivery::Synchronous, FolderTypeFilter::FileTypeOnly);
        EXPECT_EQ(store->Init(), Z_OK);
        return store;
    }

    std::string Path(const std::string& name) const { return mDir.File(name); }

    struct stat Stat(const std::string& name)
    {
        struct stat st = {};
        EXPECT_EQ(lstat(Path(name).c_str(), &st), 0) << name;
        return st;
    }

    ZMessage Notice(int32 opcode, const std::string& nodeOf)
    {
        ZMessage message(Z_NODE_MONITOR);
        message.AddInt32("opcode", opcode);
        message.AddInt32("device", int32(Stat(nodeOf).st_dev));
        message.AddInt64("node", int64(Stat(nodeOf).st_ino));
        return message;
    }

    ZMessage Created(const std::string& folder, const char* name)
    {
        ZMessage message = Notice(Z_ENTRY_CREATED, folder + "/" + name);
        message.AddInt64("directory", int64(Stat(folder).st_ino));
        message.AddString("name", name);
        return message;
    }

    ZMessage Removed(const std::string& folder, const char* name, ino_t node)
    {
        ZMessage message = Notice(Z_ENTRY_REMOVED, folder);
        message.ReplaceInt64("node", int64(node));
        message.AddInt64("directory", int64(Stat(folder).st_ino));
        message.AddString("name", name);
        return message;
    }

    ZMessage Moved(const std::string& from, const char* fromName, const std::string& to, const char* name)
    {
        ZMessage message = Notice(Z_ENTRY_MOVED, to + "/" + name);
        message.AddInt64("from directory", int64(Stat(from).st_ino));
        message.AddInt64("to directory", int64(Stat(to).st_ino));
        message.AddString("name", name);
        message.AddString("from name", fromName);
        return message;
    }

    void Run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            if (step.change)
                step.change();
            ZMessage message = step.message();
            ZMessage original = message;
            Recorder recorder;
            ZHandler* target = &recorder;
            EXPECT_EQ(mFilter->Filter(&message, &target), Z_DISPATCH_MESSAGE) << step.label;
            EXPECT_EQ(target, &recorder) << step.label;
            std::vector<SeenNotice> seen = Seen(recorder.mNotices);
            if (message.what != Z_NODE_MONITOR)
                seen.push_back(Seen(message));
            else
                EXPECT_EQ(message.GetInt32("opcode", -1), original.GetInt32("opcode", -1)) << step.label;
            EXPECT_EQ(seen, step.expected) << step.label;
        }
    }

    TempDir mDir;
    ZLooper* mLooper = nullptr;
    RecordStore* mStore = nullptr;
    RecordStore* mOther = nullptr;
    ZMessageFilter* mFilter = nullptr;
};

TEST_F(FolderFilterTest, NoticeSequences)
{
    const void* s = mStore;
    const void* o = mOther;
    ino_t removedNode = 0;
    auto remember = [&](const char* name) { removedNode = Stat(name).st_ino; };
    Run({
        {"an opcode the watchers do not use passes", nullptr, [&] { return Notice(4, "records/a"); }, {}},
        {"a creation in a folder nobody watches passes",
         [&] { WriteRecord(Path("outside/new"), "New"); }, [&] { return Created("outside", "new"); }, {}},
        {"a created record", [&] { WriteRecord(Path("records/new"), "New"); },
         [&] { return Created("records", "new"); }, {Added("new", s)}},
        {"the same creation again gives nothing", nullptr, [&] { return Created("records", "new"); }, {}},
        {"a created file of another type is watched but not announced",
         [&] { WriteRecord(Path("records/note"), "Note", kOtherType); },
         [&] { return Created("records", "note"); }, {}},
        {"its type turning to the watched one adds it",
         [&] { SetFileType(Path("records/note"), kRecordType); },
         [&] { return Notice(Z_ATTR_CHANGED, "records/note"); }, {Added("note", s)}},
        {"a listed file of another type is followed too",
         [&] { SetFileType(Path("records/b"), kRecordType); },
         [&] { return Notice(Z_ATTR_CHANGED, "records/b"); }, {Added("b", s)}},
        {"an attribute change of a record", nullptr, [&] { return Notice(Z_ATTR_CHANGED, "records/a"); },
         {Changed("a", s)}},
        {"its type turning away removes it", [&] { SetFileType(Path("records/a"), kOtherType); },
         [&] { return Notice(Z_ATTR_CHANGED, "records/a"); }, {::Removed("a", s)}},
        {"changes of a file that is not announced pass", nullptr,
         [&] { return Notice(Z_ATTR_CHANGED, "records/a"); }, {}},
        {"an attribute change of the folder itself passes", nullptr,
         [&] { return Notice(Z_ATTR_CHANGED, "records"); }, {}},
        {"a removed record",
         [&] {
             remember("records/new");
             ASSERT_EQ(unlink(Path("records/new").c_str()), 0);
         },
         [&] { return Removed("records", "new", removedNode); }, {::Removed("new", s)}},
        {"the removal of an unknown node passes", nullptr,
         [&] { return Removed("records", "ghost", ino_t(999999999)); }, {}},
        {"a rename within the folder",
         [&] { ASSERT_EQ(rename(Path("records/note").c_str(), Path("records/renamed").c_str()), 0); },
         [&] { return Moved("records", "note", "records", "renamed"); },
         {::Removed("note", s), Added("renamed", s)}},
        {"a move into a subfolder: the first delivery removes",
         [&] { ASSERT_EQ(rename(Path("records/renamed").c_str(), Path("records/deep/renamed").c_str()), 0); },
         [&] { return Moved("records", "renamed", "records/deep", "renamed"); }, {::Removed("renamed", s)}},
        {"and the second one adds", nullptr,
         [&] { return Moved("records", "renamed", "records/deep", "renamed"); }, {Added("deep/renamed", s)}},
        {"a move in from a folder nobody watches",
         [&] { ASSERT_EQ(rename(Path("outside/incoming").c_str(), Path("records/incoming").c_str()), 0); },
         [&] { return Moved("outside", "incoming", "records", "incoming"); }, {Added("incoming", s)}},
        {"a move to another watcher's folder",
         [&] { ASSERT_EQ(rename(Path("records/incoming").c_str(), Path("other/incoming").c_str()), 0); },
         [&] { return Moved("records", "incoming", "other", "incoming"); },
         {::Removed("incoming", s), Added("incoming", o)}},
        {"whose second delivery finds it in place", nullptr,
         [&] { return Moved("records", "incoming", "other", "incoming"); }, {}},
        {"a move out to a folder nobody watches",
         [&] { ASSERT_EQ(rename(Path("other/incoming").c_str(), Path("outside/gone").c_str()), 0); },
         [&] { return Moved("other", "incoming", "outside", "gone"); }, {::Removed("incoming", o)}},
        {"a renamed subfolder takes its records along",
         [&] { ASSERT_EQ(rename(Path("records/sub").c_str(), Path("records/moved").c_str()), 0); },
         [&] { return Moved("records", "sub", "records", "moved"); },
         {::Removed("sub/c", s), ::Removed("sub", s, true), Added("moved", s, true), Added("moved/c", s)}},
        {"a removed subfolder",
         [&] {
             ASSERT_EQ(unlink(Path("records/deep/renamed").c_str()), 0);
             remember("records/deep");
             ASSERT_EQ(rmdir(Path("records/deep").c_str()), 0);
         },
         [&] { return Removed("records", "deep", removedNode); },
         {::Removed("deep/renamed", s), ::Removed("deep", s, true)}},
        {"a folder of records moved in",
         [&] {
             ASSERT_EQ(mkdir(Path("outside/pack").c_str(), 0700), 0);
             WriteRecord(Path("outside/pack/x"), "X");
             ASSERT_EQ(rename(Path("outside/pack").c_str(), Path("records/pack").c_str()), 0);
         },
         [&] { return Created("records", "pack"); }, {Added("pack", s, true), Added("pack/x", s)}},
    });
}

TEST_F(FolderFilterTest, HostileMessagesPassUnchanged)
{
    WriteRecord(Path("escape"), "Escape");
    Run({
        {"a name that climbs out", nullptr, [&] { return Created("records", "../escape"); }, {}},
        {"a name with a slash", nullptr, [&] { return Created("records", "sub/c"); }, {}},
        {"no name", nullptr,
         [&] {
             ZMessage message = Created("records", "a");
             message.RemoveName("name");
             return message;
         },
         {}},
        {"no device", nullptr,
         [&] {
             ZMessage message = Notice(Z_ATTR_CHANGED, "records/a");
             message.RemoveName("device");
             return message;
         },
         {}},
        {"a move without its folders", nullptr,
         [&] {
             ZMessage message = Notice(Z_ENTRY_MOVED, "records/a");
             message.AddString("name", "x");
             return message;
         },
         {}},
        {"fields of the wrong type", nullptr,
         [&] {
             ZMessage message(Z_NODE_MONITOR);
             message.AddString("opcode", "1");
             message.AddString("device", "x");
             return message;
         },
         {}},
        {"no opcode at all", nullptr, [&] { return ZMessage(Z_NODE_MONITOR); }, {}},
    });
}

TEST_F(FolderFilterTest, AddedNoticesCarryTheirFields)
{
    WriteRecord(Path("records/full"), "Full");
    ZMessage message = Created("records", "full");
    Recorder recorder;
    ZHandler* target = &recorder;
    mFilter->Filter(&message, &target);
    ASSERT_EQ(message.what, uint32(kFolderFileAdded));
    EXPECT_STREQ(message.GetString(kFolderNoticeFilename, ""), "full");
    EXPECT_EQ(message.GetPointer(kFolderNoticeWatcher, nullptr), mStore);
    EXPECT_TRUE(message.HasBool(kFolderNoticeIsDirectory));
    EXPECT_FALSE(message.GetBool(kFolderNoticeIsInitializing, true));
    ZMessage attributes;
    ASSERT_EQ(message.FindMessage(kFolderNoticeAttrData, &attributes), Z_OK);
    EXPECT_STREQ(attributes.GetString("title", ""), "Full");

    // The store itself acts on it when the application hands it over.
    mStore->MessageReceived(&message);
    mOther->MessageReceived(&message);
    std::vector<std::string> items = mStore->Items();
    EXPECT_NE(std::find(items.begin(), items.end(), "full=Full"), items.end());
    EXPECT_TRUE(mOther->Items().empty());
}

}  // namespace
