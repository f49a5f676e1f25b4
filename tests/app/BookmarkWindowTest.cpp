// The Bookmarks menu of real browser windows (offscreen display) over the process's
// bookmark and history stores in the test run's settings folder: Add to Bookmarks, files
// changed from outside in every window, choosing a bookmark, and the visit in the Go menu.

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/BookmarkMenus.h"
#include "app/HistoryMenus.h"
#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/KVApp.h"
#include "app/NetworkSetup.h"
#include "app/Preferences.h"
#include "app/Strings.h"
#include "app/WindowHooks.h"
#include "document/DocumentServices.h"
#include "document/GlyphFactories.h"
#include "foundation/ResourceServices.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitUntil.h"
#include "zel/app/ZLooper.h"
#include "zel/interface/Menu.h"
#include "zel/interface/MenuBar.h"
#include "zel/interface/MenuItem.h"
#include "zel/interface/WindowRoster.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZNodeInfo.h"
#include "zel/storage/ZPath.h"

namespace {

// Hands folder notices to the bookmark store, as the application does.
class NoticeRouter : public ZLooper {
public:
    NoticeRouter() : ZLooper("notice router") {}
    void MessageReceived(ZMessage* message) override
    {
        // One router serves both stores, so each folder notice is offered to the history and to
        // the bookmarks in turn.
        if (message->what == 'FWfa' || message->what == 'FWfc' || message->what == 'FWfr')
        {
            HandHistoryNotice(message);
            HandBookmarkNotice(message);
        } else
            ZLooper::MessageReceived(message);
    }
};

class BookmarkWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitPrefs();
        StartNetwork();
        DocumentServices services;
        SetGlyphFactories(services);
        InstallDocumentServices(services);
        // Alerts are swallowed, so none can stop a test by waiting for an answer.
        SetSimpleAlertHook([](const char*) {});
        HTMLView::SetHooks(HTMLViewHooks());
        InstallWindowHooks();
    }

    void SetUp() override
    {
        ZPath settings;
        ASSERT_EQ(find_directory(Z_USER_SETTINGS_DIRECTORY, &settings), Z_OK);
        mFolder = std::string(settings.Path()) + "/" + kBookmarkFolderName;
        mRouter = new NoticeRouter;
        // The router has to be running before the stores start, since they get their folder
        // notices through it.
        mRouter->Run();
        StartHistory(mRouter);
        StartBookmarks(mRouter);
        // Starting returns before the store is ready, so the windows are made only once the store
        // and its folder both exist.
        ASSERT_TRUE(WaitUntil([this] { return CurrentBookmarks() != nullptr && access(Folder().c_str(), F_OK) == 0; }))
            << "the bookmark folder never appeared";
        ASSERT_TRUE(WriteTestFile(mSite.File("page.html"), "<TITLE>A/Page\x01 title</TITLE><P>text"));
        // Two windows, so that a change made through the first also has to reach one that took no
        // part in it.
        for (int i = 0; i < 2; i++) {
            auto* window =
                new HTMLWindow(ZRect(20, 20, 659, 499), nullptr, false, kEncodingFromPrefs, false, true, true);
            window->Show();
            mWindows.push_back(window);
        }
    }

    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp: the windows that show the stores'
        // entries, then the stores, then the router that feeds them.
        for (HTMLWindow* window : mWindows) {
            if (window->Lock())
                window->Quit();
        }
        StopBookmarks();
        StopHistory();
        if (mRouter->Lock())
            mRouter->Quit();
    }

    std::string Folder() const { return mFolder; }

    // The labels after the menu's own commands: the Bookmarks menu's, or the Go menu's
    // visited links.
    std::vector<std::string> Bookmarks(HTMLWindow* window, bool go = false)
    {
        std::vector<std::string> labels;
        // The menu may be read only while its window is locked, because the window's thread can
        // refill it at any time. A window that cannot be locked gives an empty list, just like a
        // menu without bookmarks.
        if (!window->Lock())
            return labels;
        ZMenu* menu = window->MenuBar()->SubmenuAt(go ? 2 : 3);
        // Add to Bookmarks, Show Bookmarks, a separator; Back, Forward, Home, Search, a separator
        int32 fixed = go ? 5 : 3;
        for (int32 i = fixed; menu && i < menu->CountItems(); i++)
            labels.push_back(menu->ItemAt(i)->Label() ? menu->ItemAt(i)->Label() : "");
        window->Unlock();
        return labels;
    }

    bool EveryWindowShows(const std::vector<std::string>& expected)
    {
        for (HTMLWindow* window : mWindows) {
            // Each window gets a wait of its own, as the windows refill their menus independently.
            // The first one that fails ends the check.
            if (!WaitUntil([&] { return Bookmarks(window) == expected; })) {
                std::string seen;
                for (const std::string& label : Bookmarks(window))
                    seen += label + "; ";
                ADD_FAILURE() << "a window's Bookmarks menu shows: " << seen;
                return false;
            }
        }
        return true;
    }

    void WriteBookmark(const std::string& name, const char* url, const char* title)
    {
        ZFile file((Folder() + "/" + name).c_str(), Z_READ_WRITE | Z_CREATE_FILE);
        ASSERT_EQ(file.InitCheck(), Z_OK);
        ASSERT_EQ(file.WriteAttr(kBookmarkURLAttr, Z_STRING_TYPE, 0, url, strlen(url) + 1), ssize_t(strlen(url) + 1));
        ASSERT_EQ(file.WriteAttr(kBookmarkTitleAttr, Z_STRING_TYPE, 0, title, strlen(title) + 1),
                  ssize_t(strlen(title) + 1));
        // Set after the attributes, so the file does not have the bookmark type before it has its
        // URL and title.
        ASSERT_EQ(ZNodeInfo(&file).SetType(kBookmarkMimeType), Z_OK);
    }

    std::string mFolder;
    TempDir mSite;
    NoticeRouter* mRouter = nullptr;
    // Plain pointers, because a window destroys itself when it quits; TearDown quits them instead
    // of deleting them.
    std::vector<HTMLWindow*> mWindows;
};

TEST_F(BookmarkWindowTest, EveryWindowsMenuFollowsTheFolderAndAddsThePageShown)
{
    // Makes sure that index 3, which the helper above relies on, really is the Bookmarks menu.
    ASSERT_STREQ(mWindows[0]->MenuBar()->SubmenuAt(3)->Name(), kBookmarksMenuTitle);
    ASSERT_TRUE(EveryWindowShows({}));

    // Files from outside come and go in every window.
    std::string url = "file://" + mSite.File("page.html");
    WriteBookmark("outside", url.c_str(), "From Outside");
    ASSERT_TRUE(EveryWindowShows({"From Outside"}));

    // Choosing the bookmark opens its page; Add to Bookmarks names a file from its title.
    ZMessage open;
    ASSERT_TRUE(mWindows[0]->Lock());
    ZMenuItem* item = mWindows[0]->MenuBar()->SubmenuAt(3)->FindItem("From Outside");
    // The message is copied while the window is locked, since the item can be replaced once the
    // lock is gone. If the item was not found, the copy stays blank and the check of its code
    // below fails.
    if (item && item->Message())
        open = *item->Message();
    mWindows[0]->Unlock();
    ASSERT_EQ(open.what, uint32(kOpenBookmarkMessage));
    ZMessage reply;
    // Sends the window what choosing the item would send. Asking for a reply makes the call wait
    // for the window's answer, but the page may still be loading then, hence the polling of the
    // title.
    ASSERT_EQ(ZMessenger(mWindows[0]).SendMessage(&open, &reply), Z_OK);
    ASSERT_TRUE(WaitUntil([&] {
        if (!mWindows[0]->Lock())
            return false;
        // The page's title holds a control character after "Page"; the window shows it without
        // that character but with the slash.
        bool titled = std::string(mWindows[0]->Title()) == "A/Page title";
        mWindows[0]->Unlock();
        return titled;
    })) << "the page never opened";
    // The visit shows in every window's Go menu.
    for (HTMLWindow* window : mWindows) {
        EXPECT_TRUE(WaitUntil([&] {
            std::vector<std::string> links = Bookmarks(window, true);
            return std::find(links.begin(), links.end(), "A/Page title") != links.end();
        })) << "the visit is not in a window's Go menu";
    }
    // This is the code of the Add to Bookmarks command, and it acts on the page the first window
    // shows.
    ASSERT_EQ(ZMessenger(mWindows[0]).SendMessage('adbk', &reply), Z_OK);
    // The added bookmark comes after the one already there, although its title would sort first.
    ASSERT_TRUE(EveryWindowShows({"From Outside", "A/Page title"}));
    // The menu keeps the slash of "A/Page title", while the file name has an underscore in its
    // place.
    EXPECT_EQ(access((Folder() + "/A_Page title").c_str(), F_OK), 0) << "no file named from the title";

    ASSERT_EQ(unlink((Folder() + "/outside").c_str()), 0);
    ASSERT_TRUE(EveryWindowShows({"A/Page title"}));
    // Removing the file the program itself made has to empty the menus just as removing the
    // outside one did.
    ASSERT_EQ(unlink((Folder() + "/A_Page title").c_str()), 0);
    ASSERT_TRUE(EveryWindowShows({}));
}

}  // namespace
