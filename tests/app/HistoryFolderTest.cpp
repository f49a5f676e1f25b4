// The visit history on a real folder with real folder monitoring, on an injected clock in
// UTC: links grouped by day, old ones deleted, today's list bounded, a revisit bringing a
// link back, and a clock set back that never deletes the history.

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/BookmarkMenus.h"
#include "app/HistoryFolder.h"
#include "app/Strings.h"
#include "tests/foundation/FolderWatcherTestSupport.h"
#include "tests/support/WaitUntil.h"
#include "zel/storage/ZDirectory.h"

namespace {

const BookmarkSetup& TestSetup()
{
    static const BookmarkSetup setup = {"unused",         kBookmarkMimeType,         kApplicationSig,
                                        kBookmarkURLAttr, kBookmarkTitleAttr,        kBookmarkLastModifiedAttr,
                                        kBookmarkLastVisitedAttr};
    return setup;
}

constexpr time_t kDay = 24 * 60 * 60;

time_t Noon(int year, int month, int day)
{
    struct tm date = {};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = 12;
    return timegm(&date);
}

const time_t kToday = Noon(2026, 12, 18);  // a Friday

TEST(HistoryDays, DayNumbersAndFolderNamesFollowTheLocalDate)
{
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(HistoryFolder::DayFolderName(kToday), "Fri, 18 Dec");
    EXPECT_EQ(HistoryFolder::DayFolderName(kToday - kDay), "Thu, 17 Dec");
    EXPECT_EQ(HistoryFolder::DayNumber(kToday) - HistoryFolder::DayNumber(kToday - kDay), 1);
    // Midnight starts a day: the day's first and last second share its number.
    EXPECT_EQ(HistoryFolder::DayNumber(kToday - 12 * 3600), HistoryFolder::DayNumber(kToday + 12 * 3600 - 1));
    EXPECT_EQ(HistoryFolder::DayNumber(kToday + 12 * 3600) - HistoryFolder::DayNumber(kToday), 1);
    // The last day of a leap year and the first of the next share a number.
    EXPECT_EQ(HistoryFolder::DayNumber(Noon(2024, 12, 31)), HistoryFolder::DayNumber(Noon(2025, 1, 1)));
}

class HistoryFolderTest : public FolderWatcherFixture {
protected:
    static void SetUpTestSuite()
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }

    void TearDown() override
    {
        if (mStore) {
            mApp->Lock();
            mApp->RemoveWatcher(mStore);
            mApp->Unlock();
            delete mStore;
            mStore = nullptr;
        }
        FolderWatcherFixture::TearDown();
    }

    void Start()
    {
        HistoryRules rules = {[this] { return mNow.load(); }, [this] { return mDaysKept.load(); },
                              [this] { return mTodaysLinks.load(); }};
        mStore = new HistoryFolder(ZEntry(Path("History").c_str()), TestSetup(), mApp, 'HIch', rules);
        mApp->Lock();
        mApp->AddWatcher(mStore);
        mApp->Unlock();
        mStore->StartLoading("HistoryMenu init");
        ASSERT_TRUE(mStore->WaitForLoad(30'000'000)) << "the history never finished loading";
    }

    void WriteLink(const std::string& name, const char* url, time_t when)
    {
        std::string path = Path("History/" + name);
        {
            ZFile file(path.c_str(), Z_READ_WRITE | Z_CREATE_FILE);
            ASSERT_EQ(file.InitCheck(), Z_OK) << name;
            ASSERT_EQ(file.WriteAttr(kBookmarkURLAttr, Z_STRING_TYPE, 0, url, strlen(url) + 1),
                      ssize_t(strlen(url) + 1));
            ASSERT_EQ(ZNodeInfo(&file).SetType(kBookmarkMimeType), Z_OK);
        }
        struct timeval times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    }

    // Every file and folder below the history folder, sorted, folders ending in '/'.
    std::vector<std::string> OnDisk(const std::string& below = "")
    {
        std::vector<std::string> names;
        ZDirectory folder(Path("History" + (below.empty() ? "" : "/" + below)).c_str());
        ZEntry entry;
        while (folder.GetNextEntry(&entry) == Z_OK) {
            char leaf[256] = "";
            entry.GetName(leaf);
            std::string name = (below.empty() ? "" : below + "/") + leaf;
            if (entry.IsDirectory()) {
                names.push_back(name + "/");
                for (const std::string& inner : OnDisk(name))
                    names.push_back(inner);
            } else {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // "name" of every entry the menus show, sorted.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> names;
        BookmarkSnapshot snapshot = mStore->Snapshot();
        for (const BookmarkEntry& entry : *snapshot)
            names.push_back(entry.name + (entry.isDirectory ? "/" : ""));
        std::sort(names.begin(), names.end());
        return names;
    }

    bool Holds(const std::vector<std::string>& expected)
    {
        bool held = WaitUntil([&] { return OnDisk() == expected && Shown() == expected; }, std::chrono::seconds(30));
        if (!held) {
            std::string disk;
            std::string shown;
            for (const std::string& name : OnDisk())
                disk += name + "; ";
            for (const std::string& name : Shown())
                shown += name + "; ";
            ADD_FAILURE() << "on disk: " << disk << " shown: " << shown;
        }
        return held;
    }

    HistoryFolder* mStore = nullptr;
    std::atomic<time_t> mNow{kToday};
    std::atomic<int32> mDaysKept{3};
    std::atomic<int32> mTodaysLinks{10};
};

TEST_F(HistoryFolderTest, LinksFoundAtStartAreKeptMovedOrDeletedByTheirDay)
{
    ASSERT_EQ(mkdir(Path("History").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("History/Mon, 14 Dec").c_str(), 0700), 0);  // empty: deleted
    WriteLink("today", "http://today/", kToday - 3600);
    WriteLink("yesterday", "http://yesterday/", kToday - kDay);
    WriteLink("two days", "http://two/", kToday - 2 * kDay);
    WriteLink("three days", "http://three/", kToday - 3 * kDay);
    // Dated after today: the clock was set back. Kept as today's, never deleted.
    WriteLink("future", "http://future/", kToday + 40 * kDay);
    Start();
    ASSERT_TRUE(Holds({"Thu, 17 Dec/", "Thu, 17 Dec/yesterday", "Wed, 16 Dec/", "Wed, 16 Dec/two days", "future",
                       "today"}));
    Settle();

    // Two days later, yesterday's and older links age out and today's move into its folder.
    Delete(mStore);
    mStore = nullptr;
    mNow = kToday + 2 * kDay;
    Start();
    ASSERT_TRUE(Holds({"Fri, 18 Dec/", "Fri, 18 Dec/today", "future"}));
}

TEST_F(HistoryFolderTest, NoDaysKeptDeletesEverythingAndRecordsNothing)
{
    ASSERT_EQ(mkdir(Path("History").c_str(), 0700), 0);
    WriteLink("today", "http://today/", kToday);
    WriteLink("future", "http://future/", kToday + kDay);
    mDaysKept = 0;
    Start();
    ASSERT_TRUE(Holds({}));
    mStore->AddVisit("http://new/", "New");
    Settle();
    EXPECT_TRUE(Holds({}));
}

TEST_F(HistoryFolderTest, TodaysListIsBoundedAndARevisitBringsALinkBack)
{
    mTodaysLinks = 2;
    Start();
    mStore->AddVisit("http://a/", "A/1");
    ASSERT_TRUE(Holds({"A_1"}));
    mStore->AddVisit("http://b/", "");
    ASSERT_TRUE(Holds({"A_1", "http:__b_"}));
    mStore->AddVisit("http://c/", "C");
    // The third of today's links moves the earliest into today's folder.
    ASSERT_TRUE(Holds({"C", "Fri, 18 Dec/", "Fri, 18 Dec/A_1", "http:__b_"}));

    // A visit brings it back to the top with the time of now; the earliest top link makes
    // room.
    mStore->AddVisit("http://a/", "A/1");
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<std::string> disk = OnDisk();
        return std::find(disk.begin(), disk.end(), "A_1") != disk.end();
    })) << "the revisited link stayed in its day folder";
    EXPECT_TRUE(Holds({"A_1", "C", "Fri, 18 Dec/", "Fri, 18 Dec/http:__b_"}));
}

TEST_F(HistoryFolderTest, AVisitWhoseFileCannotBeWrittenLeavesNoItem)
{
    Start();
    // The folder is taken away and a plain file stands in its place: no file can be made.
    ASSERT_EQ(rename(Path("History").c_str(), Path("History.away").c_str()), 0);
    ASSERT_TRUE(WriteTestFile(Path("History"), "not a folder"));
    mStore->AddVisit("http://lost/", "Lost");
    Settle();
    BookmarkSnapshot snapshot = mStore->Snapshot();
    for (const BookmarkEntry& entry : *snapshot)
        EXPECT_FALSE(entry.name.empty()) << "an item without a file";
    EXPECT_TRUE(mStore->Snapshot()->empty());
}

}  // namespace
