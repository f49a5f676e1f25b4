// Changes made to watched folders from outside, followed through real node monitoring.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tests/foundation/FolderWatcherTestSupport.h"

namespace {

class FolderLiveTest : public FolderWatcherFixture {
protected:
    void SetUp() override
    {
        FolderWatcherFixture::SetUp();
        for (const char* folder : {"records", "outside"})
            ASSERT_EQ(mkdir(Path(folder).c_str(), 0700), 0);
    }

    // Writes a record out of sight and moves it in, so that it arrives whole.
    void Arrive(const std::string& name, const char* title, const char* type = kRecordType)
    {
        std::string staged = Path("outside/staged");
        WriteRecord(staged, title, type);
        ASSERT_EQ(rename(staged.c_str(), Path(name).c_str()), 0);
    }

    RecordStore* Start(FolderScope scope = FolderScope::TopLevel, FolderTypeFilter filter = FolderTypeFilter::AnyType)
    {
        RecordStore* store = Make("records", scope, FolderDelivery::Notices, filter);
        EXPECT_EQ(store->Init(), Z_OK);
        EXPECT_TRUE(Settle().empty());
        return store;
    }
};

TEST_F(FolderLiveTest, ARecordCreatedFromOutsideArrivesWithItsAttributes)
{
    RecordStore* store = Start();
    Arrive("records/news", "News");
    std::vector<ZMessage> notices = Settle();
    ASSERT_EQ(Seen(notices), std::vector<SeenNotice>{Added("news", store)});
    ZMessage attributes;
    ASSERT_EQ(notices[0].FindMessage(kFolderNoticeAttrData, &attributes), Z_OK);
    EXPECT_STREQ(attributes.GetString("title", ""), "News");
    EXPECT_EQ(store->Items(), std::vector<std::string>{"news=News"});

    ASSERT_EQ(unlink(Path("records/news").c_str()), 0);
    EXPECT_EQ(Seen(Settle()), std::vector<SeenNotice>{Removed("news", store)});
    EXPECT_TRUE(store->Items().empty());
}

TEST_F(FolderLiveTest, ARenameIsARemovalThenAnAddition)
{
    RecordStore* store = Start();
    Arrive("records/old", "Title");
    Settle();
    ASSERT_EQ(rename(Path("records/old").c_str(), Path("records/new").c_str()), 0);
    EXPECT_EQ(Seen(Settle()), (std::vector<SeenNotice>{Removed("old", store), Added("new", store)}));
    EXPECT_EQ(store->Items(), std::vector<std::string>{"new=Title"});
}

TEST_F(FolderLiveTest, AMoveBetweenTwoWatchedFolders)
{
    RecordStore* records = Start();
    ASSERT_EQ(mkdir(Path("archive").c_str(), 0700), 0);
    RecordStore* archive = Make("archive");
    ASSERT_EQ(archive->Init(), Z_OK);
    Arrive("records/item", "Item");
    Settle();
    ASSERT_EQ(rename(Path("records/item").c_str(), Path("archive/kept").c_str()), 0);
    EXPECT_EQ(Seen(Settle()), (std::vector<SeenNotice>{Removed("item", records), Added("kept", archive)}));
    EXPECT_TRUE(records->Items().empty());
    EXPECT_EQ(archive->Items(), std::vector<std::string>{"kept=Item"});

    // The archive follows the record from now on.
    ASSERT_EQ(unlink(Path("archive/kept").c_str()), 0);
    EXPECT_EQ(Seen(Settle()), std::vector<SeenNotice>{Removed("kept", archive)});
}

TEST_F(FolderLiveTest, MovesIntoSubfoldersAndInAndOutOfTheFolder)
{
    ASSERT_EQ(mkdir(Path("records/day").c_str(), 0700), 0);
    RecordStore* store = Make("records", FolderScope::Recursive);
    ASSERT_EQ(store->Init(), Z_OK);
    EXPECT_EQ(Seen(Settle()), std::vector<SeenNotice>{Added("day", store, true)});
    Arrive("records/link", "Link");
    EXPECT_EQ(Seen(Settle()), std::vector<SeenNotice>{Added("link", store)});
    ASSERT_EQ(rename(Path("records/link").c_str(), Path("records/day/link").c_str()), 0);
    EXPECT_EQ(Seen(Settle()), (std::vector<SeenNotice>{Removed("link", store), Added("day/link", store)}));
    ASSERT_EQ(rename(Path("records/day/link").c_str(), Path("outside/link").c_str()), 0);
    EXPECT_EQ(Seen(Settle()), std::vector<SeenNotice>{Removed("day/link", store)});
    ASSERT_EQ(rename(Path("outside/link").c_str(), Path("records/back").c_str()), 0);
    EXPECT_EQ(Seen(Settle()), std::vector<SeenNotice>{Added("back", store)});
    EXPECT_EQ(store->Items(), (std::vector<std::string>{"day=", "back=Link"}));
}

TEST_F(FolderLiveTest, AttributeChangesAndTypeChanges)
{
    RecordStore* store = Start(FolderScope::TopLevel, FolderTypeFilter::FileTypeOnly);
    Arrive("records/page", "Before");
    Arrive("records/note", "A note", kOtherType);
    EXPECT_EQ(Seen(Settle()), std::vector<SeenNotice>{Added("page", store)});

    ZMessage update;
    update.AddString("title", "After");
    ASSERT_EQ(store->ChangeFile("page", update), Z_OK);
    std::vector<SeenNotice> seen = Seen(Settle());
    ASSERT_FALSE(seen.empty());
    for (const SeenNotice& notice : seen)
        EXPECT_EQ(notice, Changed("page", store));
    EXPECT_EQ(store->Items(), std::vector<std::string>{"page=After"});

    // A file of another type counts once its type becomes the watched one, and stops
    // counting when it changes away.
    SetFileType(Path("records/note"), kRecordType);
    EXPECT_EQ(Seen(Settle()), std::vector<SeenNotice>{Added("note", store)});
    SetFileType(Path("records/page"), kOtherType);
    EXPECT_EQ(Seen(Settle()), std::vector<SeenNotice>{Removed("page", store)});
    EXPECT_EQ(store->Items(), std::vector<std::string>{"note=A note"});
    ASSERT_EQ(unlink(Path("records/page").c_str()), 0);
    EXPECT_TRUE(Seen(Settle()).empty());
}

TEST_F(FolderLiveTest, AFolderOfRecordsMovedInAndRenamed)
{
    RecordStore* store = Start(FolderScope::Recursive);
    ASSERT_EQ(mkdir(Path("outside/pack").c_str(), 0700), 0);
    WriteRecord(Path("outside/pack/only"), "Only");
    ASSERT_EQ(rename(Path("outside/pack").c_str(), Path("records/pack").c_str()), 0);
    EXPECT_EQ(Seen(Settle()), (std::vector<SeenNotice>{Added("pack", store, true), Added("pack/only", store)}));

    // Everything inside follows the folder's new name.
    ASSERT_EQ(rename(Path("records/pack").c_str(), Path("records/renamed").c_str()), 0);
    EXPECT_EQ(Seen(Settle()), (std::vector<SeenNotice>{Removed("pack/only", store), Removed("pack", store, true),
                                                       Added("renamed", store, true),
                                                       Added("renamed/only", store)}));
    ASSERT_EQ(unlink(Path("records/renamed/only").c_str()), 0);
    EXPECT_EQ(Seen(Settle()), std::vector<SeenNotice>{Removed("renamed/only", store)});
    std::vector<std::string> items = store->Items();
    EXPECT_EQ(items, std::vector<std::string>{"renamed="});
}

TEST_F(FolderLiveTest, FoldersMadeByTheStoreAndFilesWrittenIntoThem)
{
    RecordStore* store = Start(FolderScope::Recursive);
    ZMessage record;
    record.AddString("title", "Visited");
    ASSERT_EQ(store->AddDirectory("today"), Z_OK);
    EXPECT_EQ(Seen(Settle()), std::vector<SeenNotice>{Added("today", store, true)});
    ASSERT_EQ(store->AddFile("visit", record), Z_OK);
    EXPECT_EQ(Seen(Settle()), std::vector<SeenNotice>{Added("visit", store)});
    ZString moved;
    ASSERT_EQ(store->MoveFile("visit", "today", FolderWatcher::MoveName::MakeUnique, &moved), Z_OK);
    EXPECT_EQ(Seen(Settle()), (std::vector<SeenNotice>{Removed("visit", store), Added("today/visit", store)}));
    EXPECT_EQ(store->Items(), (std::vector<std::string>{"today=", "today/visit=Visited"}));
}

TEST_F(FolderLiveTest, QuickSuccessionsEndInTheRightItems)
{
    // The notices race the listing of each new folder; whichever sees a record first, the
    // store ends up knowing each record once, under its final name.
    RecordStore* store = Start(FolderScope::Recursive);
    ZMessage record;
    record.AddString("title", "Visited");
    for (int round = 0; round < 20; round++) {
        std::string day = "day" + std::to_string(round);
        ASSERT_EQ(store->AddDirectory(day.c_str()), Z_OK);
        ASSERT_EQ(store->AddFile("visit", record), Z_OK);
        ASSERT_EQ(store->MoveFile("visit", day.c_str(), FolderWatcher::MoveName::Keep, nullptr), Z_OK);
    }
    Settle();
    std::vector<std::string> items = store->Items();
    std::sort(items.begin(), items.end());
    std::vector<std::string> expected;
    for (int round = 0; round < 20; round++) {
        expected.push_back("day" + std::to_string(round) + "/visit=Visited");
        expected.push_back("day" + std::to_string(round) + "=");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(items, expected);
}

TEST_F(FolderLiveTest, AWatcherGoneStopsItsNotices)
{
    RecordStore* store = Start();
    Delete(store);
    Arrive("records/late", "Late");
    EXPECT_TRUE(Settle().empty());
}

}  // namespace
