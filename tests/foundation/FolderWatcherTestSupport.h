#pragma once
// Shared by the folder watcher tests: a store that keeps items, an application stand-in
// that logs every folder notice and hands it to the watchers (as the application does), and
// record files written from outside the watcher.

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/FolderWatcher.h"
#include "tests/support/MessageLog.h"
#include "tests/support/TempHome.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZNodeInfo.h"

constexpr char kRecordType[] = "application/x-vnd.Zel-KRVO-Test";
constexpr char kOtherType[] = "text/plain";
constexpr char kTestSignature[] = "application/x-vnd.Zel-KRVO";

// What a test compares of a notice.
struct SeenNotice {
    uint32 what = 0;
    std::string name;
    bool isDirectory = false;
    const void* watcher = nullptr;

    bool operator==(const SeenNotice& other) const = default;
};

inline void PrintTo(const SeenNotice& notice, std::ostream* out)
{
    const char code[5] = {char(notice.what >> 24), char(notice.what >> 16), char(notice.what >> 8),
                          char(notice.what), 0};
    *out << "'" << code << "' \"" << notice.name << "\"" << (notice.isDirectory ? " (folder)" : "");
}

inline SeenNotice Seen(const ZMessage& notice)
{
    return {notice.what, notice.GetString(kFolderNoticeFilename, ""), notice.GetBool(kFolderNoticeIsDirectory, false),
            notice.GetPointer(kFolderNoticeWatcher, nullptr)};
}

inline std::vector<SeenNotice> Seen(const std::vector<ZMessage>& notices)
{
    std::vector<SeenNotice> seen;
    for (const ZMessage& notice : notices)
        seen.push_back(Seen(notice));
    return seen;
}

inline SeenNotice Added(const std::string& name, const void* watcher, bool isDirectory = false)
{
    return {kFolderFileAdded, name, isDirectory, watcher};
}

inline SeenNotice Changed(const std::string& name, const void* watcher)
{
    return {kFolderFileChanged, name, false, watcher};
}

inline SeenNotice Removed(const std::string& name, const void* watcher, bool isDirectory = false)
{
    return {kFolderFileRemoved, name, isDirectory, watcher};
}

// An item that remembers its record's "title" and how often it read its attributes.
class RecordItem : public FolderItem {
public:
    void ReadMessageAttributes(ZMessage* attributes) override
    {
        mTitle = attributes->GetString("title", "");
        mReads++;
    }

    std::string mTitle;
    int mReads = 0;
};

class RecordStore : public FolderWatcher {
public:
    using FolderWatcher::FolderWatcher;

    FolderItem* CreateFolderItem() override { return new RecordItem; }

    // "name=title" for every item, in list order.
    std::vector<std::string> Items()
    {
        ZAutolock hold(mItemLocker);
        std::vector<std::string> items;
        for (int32 i = 0; i < mItems.CountItems(); i++) {
            RecordItem* item = static_cast<RecordItem*>(mItems.ItemAt(i));
            items.push_back(std::string(item->Name().String()) + "=" + item->mTitle);
        }
        return items;
    }
};

// Folder notices as the application received them.
using NoticeLog = MessageLog;

// Stands in for the application: logs each folder notice, then hands it to every watcher.
// 'Trun' runs the std::function its "job" points to on the looper's thread.
class FolderApp : public ZLooper {
public:
    explicit FolderApp(std::shared_ptr<NoticeLog> log) : ZLooper("folder app"), mLog(std::move(log)) {}

    void MessageReceived(ZMessage* message) override
    {
        switch (message->what) {
            case kFolderFileAdded:
            case kFolderFileChanged:
            case kFolderFileRemoved:
                if (mBeforeNotice)
                    mBeforeNotice();
                mLog->Add(*message);
                for (FolderWatcher* watcher : mWatchers)
                    watcher->MessageReceived(message);
                break;
            case 'Trun':
                (*static_cast<std::function<void()>*>(message->GetPointer("job", nullptr)))();
                break;
            default:
                ZLooper::MessageReceived(message);
        }
    }

    // Called with the looper locked.
    void AddWatcher(FolderWatcher* watcher) { mWatchers.push_back(watcher); }
    void RemoveWatcher(FolderWatcher* watcher) { std::erase(mWatchers, watcher); }
    // Runs before each folder notice is handled (to hold the application up).
    void SetBeforeNotice(std::function<void()> hook) { mBeforeNotice = std::move(hook); }

private:
    std::shared_ptr<NoticeLog> mLog;
    std::vector<FolderWatcher*> mWatchers;
    std::function<void()> mBeforeNotice;
};

// A record file made from outside the watcher: a "title" attribute and a MIME type.
inline void WriteRecord(const std::string& path, const char* title, const char* type = kRecordType)
{
    ZFile file(path.c_str(), Z_READ_WRITE | Z_CREATE_FILE);
    ASSERT_EQ(file.InitCheck(), Z_OK) << path;
    ASSERT_EQ(file.WriteAttr("title", Z_STRING_TYPE, 0, title, strlen(title) + 1), ssize_t(strlen(title) + 1));
    if (type) {
        ASSERT_EQ(ZNodeInfo(&file).SetType(type), Z_OK);
    }
}

inline void SetFileType(const std::string& path, const char* type)
{
    ZNode node(path.c_str());
    ASSERT_EQ(ZNodeInfo(&node).SetType(type), Z_OK) << path;
}

inline mode_t ModeOf(const std::string& path)
{
    struct stat st = {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A running application stand-in with watchers made for it. A plain watcher of the folder
// "marker" tells when every notice of earlier changes has arrived (Settle).
class FolderWatcherFixture : public testing::Test {
protected:
    void SetUp() override
    {
        mApp = new FolderApp(mLog);
        mApp->Run();
        ASSERT_EQ(mkdir(Path("marker").c_str(), 0700), 0);
        mMarker = Make<FolderWatcher>("marker");
        ASSERT_EQ(mMarker->Init(), Z_OK);
    }

    void TearDown() override
    {
        while (!mWatchers.empty())
            Delete(mWatchers.back());
        if (mApp->Lock())
            mApp->Quit();
    }

    std::string Path(const std::string& name) const { return mDir.File(name); }

    // A watcher of the folder `name` on the application, handed the application's notices.
    template <typename Watcher = RecordStore>
    Watcher* Make(const std::string& name, FolderScope scope = FolderScope::TopLevel,
                  FolderDelivery delivery = FolderDelivery::Notices,
                  FolderTypeFilter filter = FolderTypeFilter::AnyType, ZCreateFolder create = ZCreateFolder::No)
    {
        ZEntry folder(Path(name).c_str());
        Watcher* watcher = new Watcher(folder, kRecordType, kTestSignature, mApp, scope, create, delivery, filter);
        mApp->Lock();
        mApp->AddWatcher(watcher);
        mApp->Unlock();
        mWatchers.push_back(watcher);
        return watcher;
    }

    void Delete(FolderWatcher* watcher)
    {
        mApp->Lock();
        mApp->RemoveWatcher(watcher);
        mApp->Unlock();
        std::erase(mWatchers, watcher);
        delete watcher;
    }

    // Every notice that arrived before a marker made now, which shows that nothing else is
    // on its way.
    std::vector<ZMessage> Settle()
    {
        std::string name = "mark" + std::to_string(mMarks++);
        EXPECT_TRUE(WriteTestFile(Path("marker/" + name), ""));
        std::vector<ZMessage> notices;
        bool marked = mLog->TakeUntil(
            [&](const ZMessage& notice) {
                return notice.what == kFolderFileAdded && name == notice.GetString(kFolderNoticeFilename, "");
            },
            &notices);
        EXPECT_TRUE(marked) << "no marker notice within the time limit";
        return notices;
    }

    // Runs `job` on the application's thread and waits for it.
    void RunOnApp(std::function<void()> job)
    {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        std::function<void()> wrapped = [&] {
            job();
            std::lock_guard<std::mutex> hold(lock);
            finished = true;
            done.notify_all();
        };
        ZMessage run('Trun');
        run.AddPointer("job", &wrapped);
        ASSERT_EQ(mApp->PostMessage(&run), Z_OK);
        std::unique_lock<std::mutex> hold(lock);
        ASSERT_TRUE(done.wait_for(hold, std::chrono::seconds(60), [&] { return finished; }));
    }

    TempDir mDir;
    std::shared_ptr<NoticeLog> mLog = std::make_shared<NoticeLog>();
    FolderApp* mApp = nullptr;
    FolderWatcher* mMarker = nullptr;
    std::vector<FolderWatcher*> mWatchers;
    int mMarks = 0;
};
