// The bookmark store on a real folder with real folder monitoring: names made from page
// titles, the visit state, the menus' order, files changed from outside, and windows that
// never wait on the folder.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/BookmarkFolder.h"
#include "app/BookmarkMenus.h"
#include "app/BookmarkNames.h"
#include "app/Strings.h"
#include "tests/foundation/FolderWatcherTestSupport.h"
#include "tests/support/WaitUntil.h"
#include "zel/interface/Menu.h"
#include "zel/interface/MenuItem.h"
#include "zel/storage/ZDirectory.h"

namespace {

// Tests the plain functions for titles, file names, visit states and menu filling on values in
// memory, then a whole store working on a folder. The fixture's Start creates the store, registers
// it with mApp under mApp's lock and only then begins loading; TearDown unregisters it before
// deleting it. Changes reach the store with a delay, so the tests poll its snapshot up to a time
// limit instead of reading it once. HeldStore stops the first listing halfway, which lets one test
// make a window's calls while the load is still going on.
const BookmarkSetup& TestSetup()
{
    static const BookmarkSetup setup = {"unused",         kBookmarkMimeType,         kApplicationSig,
                                        kBookmarkURLAttr, kBookmarkTitleAttr,        kBookmarkLastModifiedAttr,
                                        kBookmarkLastVisitedAttr};
    return setup;
}

TEST(BookmarkNames, TitlesAndFileNamesAreCleanedAndCutAtACharacter)
{
    const std::string e = "\xC3\xA9";  // two bytes
    // A title loses its control characters but keeps its slash, which only the file name turns
    // into an underscore. File names are cut at 32 bytes without splitting a character: 31 x and
    // the two-byte letter make 33, so the letter goes and 31 remain, while 30 z and the letter
    // make exactly 32 and stay. Shown titles have a longer limit, which 63 y and the letter, 65
    // bytes, exceed. The names "." and ".." give an empty file name, so the caller has to find
    // another.
    struct Case {
        std::string url;
        std::string title;
        std::string shown;
        std::string file;
    } cases[] = {
        {"http://a/", "Plain", "Plain", "Plain"},
        {"http://a/b", "", "http://a/b", "http:__a_b"},
        {"http://a/", "a/b\x01\tc\x7f", "a/bc", "a_bc"},
        {"http://a/", ".", ".", ""},
        {"http://a/", "..", "..", ""},
        {"http://a/", std::string(31, 'x') + e + "tail", std::string(31, 'x') + e + "tail", std::string(31, 'x')},
        {"http://a/", std::string(63, 'y') + e, std::string(63, 'y'), std::string(32, 'y')},
        {"http://a/", std::string(30, 'z') + e + "!", std::string(30, 'z') + e + "!", std::string(30, 'z') + e},
    };
    for (const Case& c : cases) {
        ZString shown = BookmarkTitle(c.url.c_str(), c.title.c_str());
        EXPECT_EQ(std::string(shown.String()), c.shown) << c.title;
        EXPECT_EQ(std::string(BookmarkFileName(shown.String()).String()), c.file) << c.title;
    }
}

TEST(BookmarkVisitState, ComesFromTheTimes)
{
    // State 1 means changed after the last visit, as with 300 against 200; equal times still count
    // as seen. A modification time of 0 gives 2, but a time of -1 on either side gives 0, and that
    // wins over the 0 in the last case.
    struct Case {
        int32 modified, visited, state;
    } cases[] = {
        {100, 200, 0}, {200, 200, 0}, {300, 200, 1}, {0, 200, 2}, {300, -1, 0}, {-1, 200, 0}, {0, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BookmarkVisitState(c.modified, c.visited), c.state) << c.modified << " " << c.visited;
}

// Flattens one menu level to text for comparing: a submenu becomes its name in brackets, and an
// item without a label, such as a separator, becomes two dashes.
std::vector<std::string> Labels(ZMenu* menu)
{
    std::vector<std::string> labels;
    for (int32 i = 0; i < menu->CountItems(); i++) {
        ZMenuItem* item = menu->ItemAt(i);
        if (ZMenu* submenu = menu->SubmenuAt(i))
            labels.push_back(std::string("[") + submenu->Name() + "]");
        else
            labels.push_back(item->Label() && *item->Label() ? item->Label() : "--");
    }
    return labels;
}

TEST(BookmarkMenu, BookmarksComeFirstAndSubfoldersAfterASeparatorAtEveryLevel)
{
    ZMenu menu("Bookmarks");
    menu.AddItem(new ZMenuItem("Add to Bookmarks", new ZMessage('adbk')));
    menu.AddSeparatorItem();
    // The entries are a flat list whose names carry the path, so "A/B/deep" belongs in the submenu
    // of "A/B" within that of "A". Folder A stands first here, yet has to come after One and Two
    // in the menu.
    std::vector<BookmarkEntry> entries = {
        {"A", "", "A", true, 0},
        {"one", "http://one/", "One", false, 0},
        {"A/inner", "http://inner/", "Inner", false, 0},
        {"A/B", "", "Titled B", true, 0},
        {"two", "http://two/", "Two", false, 1},
        {"A/B/deep", "http://deep/", "Deep", false, 0},
    };
    // The 2 is the number of leading items that belong to the menu itself, here the command and
    // its separator.
    FillBookmarkMenu(&menu, 2, entries, nullptr);
    EXPECT_EQ(Labels(&menu), (std::vector<std::string>{"Add to Bookmarks", "--", "One", "Two", "--", "[A]"}));
    ZMenu* a = menu.SubmenuAt(5);
    ASSERT_NE(a, nullptr);
    // The submenu is labelled with the folder's title, not with the last part of its path.
    EXPECT_EQ(Labels(a), (std::vector<std::string>{"Inner", "--", "[Titled B]"}));
    ASSERT_NE(a->SubmenuAt(2), nullptr);
    EXPECT_EQ(Labels(a->SubmenuAt(2)), (std::vector<std::string>{"Deep"}));
    ZMessage* open = menu.ItemAt(3)->Message();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->what, uint32(kOpenBookmarkMessage));
    EXPECT_STREQ(open->GetString("url", ""), "http://two/");

    // Filling again replaces the bookmarks and keeps the menu's own commands; subfolders
    // alone follow those commands' separator without a second one.
    FillBookmarkMenu(&menu, 2, {{"two", "http://two/", "Two", false, 0}}, nullptr);
    EXPECT_EQ(Labels(&menu), (std::vector<std::string>{"Add to Bookmarks", "--", "Two"}));
    FillBookmarkMenu(&menu, 2, {{"A", "", "A", true, 0}}, nullptr);
    EXPECT_EQ(Labels(&menu), (std::vector<std::string>{"Add to Bookmarks", "--", "[A]"}));
    // An empty subfolder is an empty submenu.
    ASSERT_NE(menu.SubmenuAt(2), nullptr);
    EXPECT_EQ(menu.SubmenuAt(2)->CountItems(), 0);
}

// A store that can hold its first listing at the first file, to show what waits on it.
class HeldStore : public BookmarkFolder {
public:
    using BookmarkFolder::BookmarkFolder;

    void HandleFileAdded(const char* name, ZMessage* notice, bool initializing) override
    {
        // Files reported after the first listing, or after Release, go straight to the store's own
        // handler.
        if (initializing && mHold) {
            // Held with the folder's item lock taken, as a slow listing holds it.
            ZAutolock items(mItemLocker);
            // The wait gives up mLock, so WaitHeld and Release can get in, but the item lock stays
            // taken until this block ends. The store's handler runs after that, with both locks
            // released.
            std::unique_lock<std::mutex> hold(mLock);
            mHeld = true;
            mChanged.notify_all();
            mChanged.wait(hold, [&] { return !mHold; });
        }
        BookmarkFolder::HandleFileAdded(name, notice, initializing);
    }

    void Release()
    {
        std::lock_guard<std::mutex> hold(mLock);
        mHold = false;
        mChanged.notify_all();
    }

    bool WaitHeld()
    {
        std::unique_lock<std::mutex> hold(mLock);
        // The condition is tested before waiting, so a listing held earlier is noticed at once; a
        // listing that never gets here gives false after 30 seconds instead of hanging the test.
        return mChanged.wait_for(hold, std::chrono::seconds(30), [&] { return mHeld; });
    }

    std::mutex mLock;
    std::condition_variable mChanged;
    bool mHold = false;
    bool mHeld = false;
};

// Counts the store's change messages, as a window would receive them.
class CountingTarget : public ZLooper {
public:
    CountingTarget() : ZLooper("bookmark target") {}
    void MessageReceived(ZMessage* message) override
    {
        if (message->what == kBookmarksChangedMessage)
            mChanges++;
        else
            ZLooper::MessageReceived(message);
    }
    // Atomic because the looper's own thread counts while the test's thread reads.
    std::atomic<int> mChanges{0};
};

class BookmarkFolderTest : public FolderWatcherFixture {
protected:
    void TearDown() override
    {
        if (mStore) {
            mApp->Lock();
            // The store is taken off the watcher list under the lock before it is deleted, so mApp
            // is not left with a pointer to a dead store.
            mApp->RemoveWatcher(mStore);
            mApp->Unlock();
            delete mStore;
            mStore = nullptr;
        }
        FolderWatcherFixture::TearDown();
    }

    template <typename Store = BookmarkFolder>
    Store* Start(bool hold = false)
    {
        auto* store = new Store(ZEntry(Path("Bookmarks").c_str()), TestSetup(), mApp, kBookmarksChangedMessage);
        // Only HeldStore has this member. It has to be set before StartLoading, or the listing
        // could pass its first file without stopping.
        if constexpr (std::is_same_v<Store, HeldStore>)
            store->mHold = hold;
        mApp->Lock();
        mApp->AddWatcher(store);
        mApp->Unlock();
        mStore = store;
        store->StartLoading("BookmarkMenu init");
        return store;
    }

    // "name=title" of every entry, in order.
    std::vector<std::string> Entries()
    {
        std::vector<std::string> out;
        // The local keeps the snapshot's list in existence for the whole loop, even if the store
        // publishes a newer one meanwhile.
        BookmarkSnapshot snapshot = mStore->Snapshot();
        for (const BookmarkEntry& entry : *snapshot)
            out.push_back(entry.name + "=" + entry.title + (entry.isDirectory ? "/" : ""));
        return out;
    }

    bool Shows(const std::vector<std::string>& expected)
    {
        // The order of the entries has to match as well. On a time-out the entries are read once
        // more for the message, so it can show a slightly later state.
        bool shown = WaitUntil([&] { return Entries() == expected; }, std::chrono::seconds(30));
        if (!shown) {
            std::string seen;
            for (const std::string& entry : Entries())
                seen += entry + "; ";
            ADD_FAILURE() << "the store shows: " << seen;
        }
        return shown;
    }

    void WriteBookmark(const std::string& name, const char* url, const char* title)
    {
        ZFile file(Path("Bookmarks/" + name).c_str(), Z_READ_WRITE | Z_CREATE_FILE);
        ASSERT_EQ(file.InitCheck(), Z_OK) << name;
        if (url) {
            ASSERT_EQ(file.WriteAttr(kBookmarkURLAttr, Z_STRING_TYPE, 0, url, strlen(url) + 1),
                      ssize_t(strlen(url) + 1));
        }
        if (title) {
            ASSERT_EQ(file.WriteAttr(kBookmarkTitleAttr, Z_STRING_TYPE, 0, title, strlen(title) + 1),
                      ssize_t(strlen(title) + 1));
        }
        // The type is set last, so a file that has the bookmark type already carries its URL and
        // title.
        ASSERT_EQ(ZNodeInfo(&file).SetType(kBookmarkMimeType), Z_OK);
    }

    BookmarkFolder* mStore = nullptr;
};

TEST_F(BookmarkFolderTest, AddedBookmarksAreNamedFromTheirTitles)
{
    Start();
    ASSERT_TRUE(mStore->WaitForLoad(30'000'000)) << "the folder never finished loading";
    ZString first;
    ZString second;
    ZString dots;
    // The last argument receives the file name the store chose. The control character is dropped
    // and the slash replaced, so both titles come to "News_Today" and the second file gets a
    // number.
    ASSERT_EQ(mStore->AddEntry("http://a.test/x", "News/Today\x01", &first), Z_OK);
    ASSERT_EQ(mStore->AddEntry("http://b.test/", "News/Today", &second), Z_OK);
    ASSERT_EQ(mStore->AddEntry("http://c.test/", "..", &dots), Z_OK);
    EXPECT_STREQ(first.String(), "News_Today");
    EXPECT_STREQ(second.String(), "News_Today 1");
    // The title ".." yields no usable file name. The test asks only that the store picks some
    // other name, while the entry still shows ".." as its title.
    EXPECT_FALSE(dots.IsEmpty());
    EXPECT_NE(dots, "..");
    EXPECT_EQ(mStore->AddEntry("", "no address"), Z_BAD_VALUE);
    std::string dotsEntry = std::string(dots.String()) + "=..";
    ASSERT_TRUE(Shows({"News_Today=News/Today", "News_Today 1=News/Today", dotsEntry}));

    ZMessage attributes;
    ASSERT_EQ(FolderWatcher::ReadFileAttributes(Path("Bookmarks/News_Today").c_str(), attributes), Z_OK);
    EXPECT_STREQ(attributes.GetString(kBookmarkURLAttr, ""), "http://a.test/x");
    EXPECT_STREQ(attributes.GetString(kBookmarkTitleAttr, ""), "News/Today");
}

TEST_F(BookmarkFolderTest, FilesChangedFromOutsideShowInTheMenus)
{
    ASSERT_EQ(mkdir(Path("Bookmarks").c_str(), 0700), 0);
    WriteBookmark("kept", "http://kept/", "Kept");
    WriteBookmark("no address", nullptr, "Nothing");  // no URL: no bookmark
    Start();
    ASSERT_TRUE(Shows({"kept=Kept"}));

    WriteBookmark("plain", "http://plain/", nullptr);  // untitled: shown by its name
    ASSERT_TRUE(Shows({"kept=Kept", "plain=plain"}));
    // An untitled bookmark is shown by its file name, so the rename has to change its title along
    // with its name.
    ASSERT_EQ(rename(Path("Bookmarks/plain").c_str(), Path("Bookmarks/renamed").c_str()), 0);
    ASSERT_TRUE(Shows({"kept=Kept", "renamed=renamed"}));

    // A subfolder of the user's and a bookmark in it; the folder stays when its last
    // bookmark goes.
    ASSERT_EQ(mkdir(Path("Bookmarks/Work").c_str(), 0700), 0);
    WriteBookmark("Work/wiki", "http://wiki/", "Wiki");
    ASSERT_TRUE(Shows({"kept=Kept", "renamed=renamed", "Work=Work/", "Work/wiki=Wiki"}));
    ASSERT_EQ(unlink(Path("Bookmarks/Work/wiki").c_str()), 0);
    ASSERT_TRUE(Shows({"kept=Kept", "renamed=renamed", "Work=Work/"}));
    Settle();
    struct stat st = {};
    EXPECT_EQ(stat(Path("Bookmarks/Work").c_str(), &st), 0) << "the user's own folder was deleted";

    // A new title from outside, then the file removed.
    {
        ZFile file(Path("Bookmarks/kept").c_str(), Z_READ_WRITE);
        // The 11 bytes are the ten of the text and its terminating null.
        ASSERT_EQ(file.WriteAttr(kBookmarkTitleAttr, Z_STRING_TYPE, 0, "Kept again", 11), 11);
    }
    ASSERT_TRUE(Shows({"kept=Kept again", "renamed=renamed", "Work=Work/"}));
    ASSERT_EQ(unlink(Path("Bookmarks/kept").c_str()), 0);
    ASSERT_TRUE(Shows({"renamed=renamed", "Work=Work/"}));
}

TEST_F(BookmarkFolderTest, RecordedTimesGiveTheVisitStateAndNeverAVisitAtZero)
{
    ASSERT_EQ(mkdir(Path("Bookmarks").c_str(), 0700), 0);
    WriteBookmark("page", "http://page/", "Page");
    WriteBookmark("twin", "http://page/", "Twin");  // the same URL: both record
    WriteBookmark("other", "http://other/", "Other");
    Start();
    ASSERT_TRUE(Shows({"page=Page", "twin=Twin", "other=Other"}));
    auto states = [&] {
        std::vector<int32> out;
        BookmarkSnapshot snapshot = mStore->Snapshot();
        for (const BookmarkEntry& entry : *snapshot)
            out.push_back(entry.visitState);
        return out;
    };
    // The steps build on one another because the times stay in the files. In the second, -1 leaves
    // the visit at 200, and a change at 300 is later, giving 1. In the third, the visit at 0 is
    // ignored and 200 stays, while the modification time of 0 gives 2. The last visit at 500 is
    // after the change at 400 and brings the state back to 0.
    struct Step {
        int32 visited, modified;
        int32 state;        // of both bookmarks of the page
        int32 fileVisited;  // the file's last-visited time afterwards
    } steps[] = {
        {200, 100, 0, 200},
        {-1, 300, 1, 200},   // changed after the last visit
        {0, 0, 2, 200},      // no modification time; a visit at 0 is never recorded
        {500, 400, 0, 500},
    };
    for (const Step& step : steps) {
        // The visit comes first here, whereas BookmarkVisitState takes the modification time
        // first.
        EXPECT_TRUE(mStore->SetItemTimes("http://page/", step.visited, step.modified));
        EXPECT_TRUE(WaitUntil([&] { return states() == std::vector<int32>{step.state, step.state, 0}; }))
            << "after " << step.visited << "/" << step.modified;
        for (const char* name : {"Bookmarks/page", "Bookmarks/twin"}) {
            ZMessage attributes;
            ASSERT_EQ(FolderWatcher::ReadFileAttributes(Path(name).c_str(), attributes), Z_OK);
            EXPECT_EQ(attributes.GetInt32(kBookmarkLastVisitedAttr, -1), step.fileVisited) << name;
            // Index 10 is the first letter after "Bookmarks/", which tells page from twin.
            // Recording times must leave the title as it was.
            EXPECT_STREQ(attributes.GetString(kBookmarkTitleAttr, ""), name[10] == 'p' ? "Page" : "Twin");
        }
    }
    EXPECT_FALSE(mStore->SetItemTimes("http://unknown/", 1, 1));

    // A page never visited: its modification alone leaves it with nothing to report.
    EXPECT_TRUE(mStore->SetItemTimes("http://other/", 0, 300));
    Settle();
    ZMessage attributes;
    ASSERT_EQ(FolderWatcher::ReadFileAttributes(Path("Bookmarks/other").c_str(), attributes), Z_OK);
    // Asks whether the attribute exists at all, since reading it with a default could hide a
    // stored value equal to that default.
    EXPECT_FALSE(attributes.HasData(kBookmarkLastVisitedAttr, Z_INT32_TYPE)) << "a visit at 0 was written";
    EXPECT_EQ(states().back(), 0);
}

TEST_F(BookmarkFolderTest, AWindowNeverWaitsWhileTheFolderIsLoading)
{
    ASSERT_EQ(mkdir(Path("Bookmarks").c_str(), 0700), 0);
    WriteBookmark("first", "http://first/", "First");
    HeldStore* store = Start<HeldStore>(true);
    ASSERT_TRUE(store->WaitHeld()) << "the first listing never reached its first file";

    // The listing is held inside the folder's handler: what a window does still ends.
    CountingTarget* target = new CountingTarget;
    target->Run();
    std::atomic<bool> done{false};
    // The window's calls run on a thread of their own, so one that blocks shows as a time-out
    // instead of stopping the test.
    std::thread window([&] {
        store->AddTarget(target);
        store->AddEntryLater("http://early/", "Early");
        BookmarkSnapshot snapshot = store->Snapshot();
        // Before the load ends there is already a snapshot, but an empty one: the bookmark just
        // added is not in it yet.
        EXPECT_TRUE(snapshot && snapshot->empty());
        done = true;
    });
    bool ended = WaitUntil([&] { return done.load(); }, std::chrono::seconds(30));
    // The listing is let go before the join, because a window thread waiting on the folder could
    // not end otherwise. The result is checked only after the join, when no thread is left
    // running.
    store->Release();
    window.join();
    EXPECT_TRUE(ended) << "a window waited on the folder's first load";

    // Once loaded the window is told, and sees the file and the bookmark added meanwhile.
    ASSERT_TRUE(Shows({"first=First", "Early=Early"}));
    EXPECT_TRUE(WaitUntil([&] { return target->mChanges.load() > 0; }, std::chrono::seconds(30)));

    // A target removed is never told again.
    store->RemoveTarget(target);
    // A round trip: every message sent before the removal has been handled.
    ZMessage reply;
    ASSERT_EQ(ZMessenger(target).SendMessage('ping', &reply), Z_OK);
    int before = target->mChanges.load();
    WriteBookmark("second", "http://second/", "Second");
    // The store has to show the new file first; otherwise an unchanged count could just mean that
    // the change had not been noticed yet.
    ASSERT_TRUE(Shows({"first=First", "Early=Early", "second=Second"}));
    Settle();
    EXPECT_EQ(target->mChanges.load(), before);
    if (target->Lock())
        target->Quit();
}

}  // namespace
