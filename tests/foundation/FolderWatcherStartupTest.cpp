// The start-up listing of a folder holding more records than a looper's queue: no record
// may be dropped, and the application's thread may not be held up once per record.

#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <thread>

#include "tests/foundation/FolderWatcherTestSupport.h"
#include "zel/kernel/Clock.h"

namespace {

// More than a looper's queue holds.
constexpr int kRecordCount = Z_LOOPER_PORT_DEFAULT_CAPACITY + 100;

class FolderStartupTest : public FolderWatcherFixture {
protected:
    void SetUp() override
    {
        if (UseVirtualClock())
            ZSetClock(&mClock);
        FolderWatcherFixture::SetUp();
        ASSERT_EQ(mkdir(Path("big").c_str(), 0700), 0);
        for (int i = 0; i < kRecordCount; i++)
            WriteRecord(Path("big/r" + std::to_string(i)), ("title " + std::to_string(i)).c_str());
    }

    void TearDown() override
    {
        FolderWatcherFixture::TearDown();
        if (UseVirtualClock())
            ZSetClock(nullptr);
    }

    virtual bool UseVirtualClock() const { return false; }

    // Advances the virtual clock once a thread sits in a timed wait.
    void AdvanceWhenWaiting(bigtime_t microseconds)
    {
        ASSERT_TRUE(mClock.WaitForTimedWaiters(1));
        mClock.Advance(microseconds);
    }

    // Every record was announced once, in the listing, and became an item.
    void ExpectAllRecords(RecordStore* store, const std::vector<ZMessage>& notices)
    {
        std::vector<std::string> names;
        for (const ZMessage& notice : notices) {
            EXPECT_EQ(notice.what, uint32(kFolderFileAdded));
            EXPECT_TRUE(notice.GetBool(kFolderNoticeIsInitializing, false));
            names.push_back(notice.GetString(kFolderNoticeFilename, ""));
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
        EXPECT_EQ(names.size(), size_t(kRecordCount));
        EXPECT_EQ(store->Items().size(), size_t(kRecordCount));
    }

    ZVirtualClock mClock;
};

TEST_F(FolderStartupTest, ListingOnTheApplicationsOwnThread)
{
    RecordStore* store = Make("big");
    status_t status = Z_ERROR;
    RunOnApp([&] { status = store->Init(); });
    EXPECT_EQ(status, Z_OK);
    ExpectAllRecords(store, Settle());
}

class FolderStartupOnVirtualTimeTest : public FolderStartupTest {
protected:
    bool UseVirtualClock() const override { return true; }
};

TEST_F(FolderStartupOnVirtualTimeTest, ListingWhileTheApplicationIsBusy)
{
    RecordStore* store = Make("big");
    // The application is held up by the first notice while the store goes on listing.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    mApp->Lock();
    mApp->SetBeforeNotice([opened] { opened.wait_for(std::chrono::seconds(60)); });
    mApp->Unlock();

    std::future<status_t> listing = std::async(std::launch::async, [store] { return store->Init(); });
    // Each delivery waits a second for room; let two of them run out.
    AdvanceWhenWaiting(1'000'001);
    AdvanceWhenWaiting(1'000'001);
    gate.set_value();
    ASSERT_EQ(listing.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(listing.get(), Z_OK);
    ExpectAllRecords(store, Settle());
}

TEST_F(FolderStartupOnVirtualTimeTest, ASynchronousListingNeverPauses)
{
    // Time stands still: a listing that slept once per record would never end.
    RecordStore* store = Make("big", FolderScope::TopLevel, FolderDelivery::Synchronous);
    std::future<status_t> listing = std::async(std::launch::async, [store] { return store->Init(); });
    bool finished = listing.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    while (listing.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        mClock.Advance(1'000'000);
    EXPECT_TRUE(finished) << "the listing waited on the clock";
    EXPECT_EQ(listing.get(), Z_OK);
    EXPECT_EQ(store->Items().size(), size_t(kRecordCount));
    EXPECT_TRUE(Settle().empty());
}

}  // namespace
