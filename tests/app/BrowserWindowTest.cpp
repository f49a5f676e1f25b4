// A browser window as its user drives it (offscreen display): the menu bar, typing an
// address into the location field, the navigation commands by every road, the buttons'
// states, the status line, full screen and the window list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/KVApp.h"
#include "app/KVBaseView.h"
#include "app/LinkHistory.h"
#include "app/NetworkSetup.h"
#include "app/PageHistory.h"
#include "app/Preferences.h"
#include "app/ProgressView.h"
#include "app/Strings.h"
#include "app/TBitmapButton.h"
#include "app/URLTextControl.h"
#include "app/URLView.h"
#include "app/ScriptSetup.h"
#include "platform/MonoText.h"
#include "platform/ZelInputText.h"
#include "platform/ZelFormControls.h"
#include "document/Document.h"
#include "document/Form.h"
#include "app/WindowHooks.h"
#include "document/DocumentServices.h"
#include "document/GlyphFactories.h"
#include "foundation/ResourceServices.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitUntil.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/Menu.h"
#include "zel/interface/MenuBar.h"
#include "zel/interface/MenuItem.h"
#include "zel/interface/TextView.h"
#include "zel/interface/WindowRoster.h"
#include "zel/storage/ZEntry.h"

namespace {

// Drives a real HTMLWindow and checks what its user would see after each step. Every test starts
// with small local pages whose titles follow their file names, so the window title tells which
// page is shown. Commands go in as messages through Send or as keys and mouse events through
// DisplayTest; ShowsTitle then polls until the title fits and the view is idle, and history,
// buttons and text are read after that, mostly under the window's lock through Locked. The suite
// set-up installs process-wide services before the first window is built, and the derived fixtures
// run it first and then add scripts or form controls.
class BrowserWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitPrefs();
        StartNetwork();
        DocumentServices services;
        // The table is filled before it is installed. FormBrowserWindowTest later takes the
        // installed set, adds form controls to a copy and installs that.
        SetGlyphFactories(services);
        InstallDocumentServices(services);
        // Read, changed in one field and put back, so the other resource services keep what they
        // held.
        ResourceServices resources = GetResourceServices();
        resources.getNamedResource = GetNamedResource;
        InstallResourceServices(resources);
        SetSimpleAlertHook([](const char*) {});
        // Starts from default hooks, so nothing set earlier in the process is left when
        // InstallWindowHooks runs.
        HTMLView::SetHooks(HTMLViewHooks());
        InstallWindowHooks();
    }

    void SetUp() override
    {
        // Name "a" gives a.html with the title "Page a". Open builds the same title from the same
        // name, so the two must change together.
        for (const char* name : {"a", "b", "c", "d", "home"}) {
            ASSERT_TRUE(WriteTestFile(mSite.File(std::string(name) + ".html"),
                std::string("<TITLE>Page ") + name + "</TITLE><P>text of " + name));
        }
        mWindow = new HTMLWindow(ZRect(20, 20, 659, 499), nullptr, false, kEncodingFromPrefs, false, true, true);
        mWindow->Show();
    }

    void TearDown() override
    {
        // The preferences are global and outlive the test, while
        // NavigationCommandsMoveThroughTheHistory points this one at a page in its own folder.
        gPreferences.ReplaceString("DefaultURL", "");
        WindowRoster& roster = WindowRoster::Get();
        // Runs from the end down because a window that quits may leave the roster; the indexes
        // still to come then stay valid.
        for (int32 i = roster.Count() - 1; i >= 0; i--) {
            ZWindow* window = roster.At(i);
            // Quit is called with the lock held and no Unlock follows it. The window must not be
            // used after that.
            if (window && window != mWindow && window->Lock())
                window->Quit();
        }
        if (mWindow->Lock())
            mWindow->Quit();
    }

    // The result is kept in a variable while the lock is given back, so the lambda cannot return
    // void; those that just check something end in "return 0". Text is turned into a std::string
    // inside the lambda, so no pointer into the window is used after the unlock.
    template <typename Read>
    auto Locked(Read read)
    {
        EXPECT_TRUE(mWindow->Lock());
        auto answer = read();
        mWindow->Unlock();
        return answer;
    }

    // The path goes in without escaping, which suits the plain page names. Tests with a blank or a
    // # in the file name write out %20 and %23 themselves.
    std::string URL(const char* name) { return "file://" + mSite.File(std::string(name) + ".html"); }

    // Sends and waits until the window has handled it.
    void Send(ZMessage message, ZHandler* handler = nullptr)
    {
        ZMessage reply;
        // A handler is reached through the window it belongs to; without one the message goes to
        // the window itself. Passing a reply is what makes the send wait.
        if (handler)
            ASSERT_EQ(Z_OK, ZMessenger(handler, mWindow).SendMessage(&message, &reply));
        else
            ASSERT_EQ(Z_OK, ZMessenger(mWindow).SendMessage(&message, &reply));
    }

    // Title and idleness cannot tell a new load from a page with the same title that is shown
    // already. A test that opens the shown page again has to wait for something else as well, as
    // the form test does with its field.
    void Open(const char* name)
    {
        ZMessage open(kOpenURLMessage);
        open.AddString("url", URL(name).c_str());
        Send(open);
        ASSERT_TRUE(ShowsTitle(std::string("Page ") + name));
    }

    bool Idle()
    {
        // Takes the lock anew for each poll, so the window can get on with loading in between.
        // Gives false if the wait runs out.
        return WaitUntil([&] {
            return Locked([&] {
                HTMLView* view = mWindow->MainView();
                return !view->HasPendingResource() && !view->IsBusy();
            });
        });
    }

    // The title is waited for first and idleness second: just after a command the old page may
    // still be shown and idle, so Idle alone could pass too early. If the title does not come, the
    // failure names the one that is there and Idle is not asked.
    bool ShowsTitle(const std::string& title)
    {
        bool shown = WaitUntil([&] { return Locked([&] { return std::string(mWindow->Title()) == title; }); });
        if (!shown)
            ADD_FAILURE() << "the title is \"" << Locked([&] { return std::string(mWindow->Title()); })
                          << "\", not \"" << title << "\"";
        return shown && Idle();
    }

    std::vector<std::string> HistoryTitles()
    {
        return Locked([&] {
            std::vector<std::string> names;
            LinkHistory* history = mWindow->GetLinkHistory();
            for (int32 i = 0; i < history->CountItems(); i++) {
                std::string url = history->ItemAt(i)->URL();
                names.push_back(url.substr(url.rfind('/') + 1));
            }
            return names;
        });
    }

    // Takes one of URLView's button constants, such as URLView::kBack.
    bool Enabled(int32 button)
    {
        return Locked([&] { return mWindow->GetURLView()->Button(button)->IsEnabled(); });
    }

    // The item is looked up by its label and used at once, so the title must be one the Go menu
    // has.
    bool GoItemEnabled(const char* title)
    {
        return Locked([&] { return mWindow->GoMenu()->FindItem(title)->IsEnabled(); });
    }

    std::string FieldText()
    {
        return Locked([&] { return std::string(mWindow->GetURLView()->TextControl()->Text()); });
    }

    // A member, so the page files are still there while TearDown closes the windows.
    TempDir mSite;
    // Made anew in SetUp and not deleted here; TearDown ends it with Quit.
    HTMLWindow* mWindow = nullptr;
};

}  // namespace

// Looks at a new window before any page is opened by the test, so the button states at the end are
// those of an empty history.
TEST_F(BrowserWindowTest, TheMenuBarHoldsItsMenusAndTheContentViewItsParts)
{
    Locked([&] {
        ZMenuBar* bar = mWindow->MenuBar();
        EXPECT_NE(nullptr, bar);
        std::vector<std::string> titles;
        for (int32 i = 0; i < bar->CountItems(); i++)
            titles.push_back(bar->ItemAt(i)->Label());
        // Compared as a whole list, so a missing, additional or moved menu fails.
        EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "Go", "Bookmarks", "View"}));
        // The Go menu reaches the content view; Ctrl+Left and Ctrl+Right are its shortcuts.
        ZMenuItem* back = mWindow->GoMenu()->FindItem(kGoBackCommandTitle);
        uint32 modifiers = 0;
        EXPECT_EQ(Z_LEFT_ARROW, back->Shortcut(&modifiers));
        EXPECT_EQ(back->Target(), static_cast<ZHandler*>(mWindow->ContentView()));
        ZMenu* view = mWindow->OptionsMenu();
        EXPECT_NE(nullptr, view->FindItem(kEncodingsMenuTitle));
        EXPECT_TRUE(view->FindItem("Western (ISO 8859-1)")->IsMarked()) << "the default encoding is marked";
        for (const char* name : {"URLView", "url", "Progress", "HTMLAreaView", kHTMLViewName, "home", "relo", "stop",
                 "forw", "back"})
            EXPECT_NE(nullptr, mWindow->FindView(name)) << name;
        EXPECT_EQ(nullptr, mWindow->FindView("srch")) << "no search button without a search page";
        // Reload stands left of home with their left edges 38 apart: with home at 238, reload has
        // to be at 200.
        EXPECT_EQ(mWindow->FindView("home")->Frame().left - 38, mWindow->FindView("relo")->Frame().left);
        // The focus is on the text view inside the location control, not on the control itself.
        EXPECT_EQ(mWindow->CurrentFocus(), static_cast<ZView*>(mWindow->GetURLView()->TextControl()->TextView()))
            << "the location field has the keyboard focus";
        return 0;
    });
    // At the start nothing can go back, forward or stop.
    EXPECT_FALSE(Enabled(URLView::kBack));
    EXPECT_FALSE(Enabled(URLView::kForward));
    EXPECT_FALSE(Enabled(URLView::kStop));
    EXPECT_TRUE(Enabled(URLView::kReload));
    EXPECT_TRUE(Enabled(URLView::kHome));
}

// Each row sends one command by one road and says where the window is then.
TEST_F(BrowserWindowTest, NavigationCommandsMoveThroughTheHistory)
{
    // Leaves the history at a, b, c with c shown, which is where the first row starts.
    Open("a");
    Open("b");
    Open("c");
    // The home command opens this address; TearDown empties it again.
    gPreferences.ReplaceString("DefaultURL", URL("home").c_str());
    // Commands can go to the window, to its content view or in as a typed key. The rows mix these
    // to show that all of them move the same history.
    enum Road { ToWindow, ToContentView, ByKey };
    // The rows share one window and each starts where the last one ended, so their order matters.
    // The pages shown run c, then b, a, a, b, c, b, a, a, home, home.
    struct Row {
        const char* name;
        Road road;
        // Used by the two message roads; key rows leave it 0 and fill in key instead.
        uint32 what;
        const char* key;
        const char* shows;
        std::vector<std::string> history;
        bool back, forward;
    };
    const std::vector<std::string> abc = {"a.html", "b.html", "c.html"};
    // The home row starts at a, with b and c ahead of it. Going to a new page drops what lies
    // ahead, so three entries become a.html and home.html, and forward is disabled.
    const Row rows[] = {
        {"KVBK to the window", ToWindow, kContentBackMessage, nullptr, "Page b", abc, true, true},
        {"back button code", ToContentView, kGoBackCommand, nullptr, "Page a", abc, false, true},
        {"back at the start", ToContentView, kGoBackCommand, nullptr, "Page a", abc, false, true},
        {"Ctrl+Right", ByKey, 0, "\x1d", "Page b", abc, true, true},
        {"KVFW", ToWindow, kContentForwardMessage, nullptr, "Page c", abc, true, false},
        {"Ctrl+Left", ByKey, 0, "\x1c", "Page b", abc, true, true},
        {"Ctrl+Backspace", ByKey, 0, "\x08", "Page a", abc, false, true},
        {"reload keeps the place", ToWindow, kContentReloadMessage, nullptr, "Page a", abc, false, true},
        {"home starts again from the oldest", ToWindow, kContentHomeMessage, nullptr, "Page home",
            {"a.html", "home.html"}, true, false},
        {"stop when idle changes nothing", ToWindow, kContentStopMessage, nullptr, "Page home",
            {"a.html", "home.html"}, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.road == ByKey) {
            DisplayTest::TypeKey(mWindow, row.key, Z_COMMAND_KEY);
        } else {
            ZMessage command(row.what);
            Send(command, row.road == ToContentView ? static_cast<ZHandler*>(mWindow->ContentView()) : nullptr);
        }
        // A wrong page ends the table here, because the later rows would start from the wrong
        // place. For rows that stay on their page, such as back at the start, the title fits at
        // once and the wait for idleness does the work.
        ASSERT_TRUE(ShowsTitle(row.shows));
        EXPECT_EQ(HistoryTitles(), row.history);
        EXPECT_EQ(Enabled(URLView::kBack), row.back);
        EXPECT_EQ(Enabled(URLView::kForward), row.forward);
        // The buttons and the Go menu show the same state in two places, so both are checked after
        // each move.
        EXPECT_EQ(GoItemEnabled(kGoBackCommandTitle), row.back);
        EXPECT_EQ(GoItemEnabled(kGoForwardCommandTitle), row.forward);
        EXPECT_FALSE(Enabled(URLView::kStop)) << "nothing loads any more";
    }
    // The entries carry the titles of their pages.
    EXPECT_EQ("Page home", Locked([&] { return std::string(mWindow->GetLinkHistory()->Current()->GetTitle()); }));
}

TEST_F(BrowserWindowTest, TypingAnAddressAndEnterOpensIt)
{
    Open("a");
    // Waits for the page's address to reach the field, so it cannot arrive in the middle of the
    // typing below.
    ASSERT_TRUE(WaitUntil([&] { return FieldText() == URL("a"); }));
    auto type = [&](const std::string& text) {
        DisplayTest::TypeKey(mWindow, "a", Z_COMMAND_KEY);  // select all, then replace
        DisplayTest::TypeKey(mWindow, text.c_str());
        DisplayTest::TypeKey(mWindow, "\n");
    };
    // A path with a blank opens as its file URL, and the whole text is left selected.
    ASSERT_TRUE(WriteTestFile(mSite.File("with blank.html"), "<TITLE>Blank</TITLE>x"));
    // The blanks around the path are dropped, while the one inside the file name has to become
    // %20.
    type("  " + mSite.File("with blank.html") + " ");
    ASSERT_TRUE(ShowsTitle("Blank"));
    std::string escaped = "file://" + mSite.Path() + "/with%20blank.html";
    EXPECT_EQ(escaped, Locked([&] { return std::string(mWindow->MainView()->GetDocumentURL()); }));
    // The field may follow later than the title, so it gets a wait of its own before the selection
    // is read.
    ASSERT_TRUE(WaitUntil([&] { return FieldText() == escaped; })) << FieldText();
    Locked([&] {
        // Both start at -1, which no right answer has, so a call that fills in nothing fails the
        // checks.
        int32 start = -1;
        int32 end = -1;
        mWindow->GetURLView()->TextControl()->TextView()->GetSelection(&start, &end);
        EXPECT_EQ(0, start);
        EXPECT_EQ(int32(escaped.size()), end);
        return 0;
    });
    // A script address opens nothing and leaves the history alone.
    type("javascript:document.title='run'");
    // Nothing is expected to change, so there is no title to wait for; this gives a load started
    // by mistake the time to finish.
    Idle();
    // The script would have made the title "run", so the old title shows that it did not run on
    // this page.
    EXPECT_EQ("Blank", Locked([&] { return std::string(mWindow->Title()); }));
    EXPECT_EQ(HistoryTitles(), (std::vector<std::string>{"a.html", "with%20blank.html"}));
}

TEST_F(BrowserWindowTest, WhatTheUserTypesIsNotOverwrittenByAFinishingPage)
{
    // The messages are handed straight to the field under one lock, so no message from a real load
    // can come between the steps.
    Locked([&] {
        URLTextControl* field = mWindow->GetURLView()->TextControl();
        field->TextView()->Insert("half typed");
        EXPECT_TRUE(field->IsTyped());
        ZMessage shown(kURLTextMessage);
        shown.AddString("url", "http://page/");
        shown.AddBool("select", true);
        field->MessageReceived(&shown);
        EXPECT_STREQ("half typed", field->Text()) << "dropped once";
        field->MessageReceived(&shown);
        EXPECT_STREQ("http://page/", field->Text());
        EXPECT_FALSE(field->IsTyped());
        return 0;
    });
}

TEST_F(BrowserWindowTest, AButtonSendsItsCommandOnlyWhenReleasedInside)
{
    Open("a");
    Open("b");
    // The mouse calls take window coordinates, while the button's bounds are its own. They go to
    // the screen first and from there into the window.
    ZRect back = Locked([&] { return mWindow->FindView("back")->ConvertToScreen(mWindow->FindView("back")->Bounds()); });
    back = mWindow->ConvertFromScreen(back);
    ZPoint inside(back.left + 10, back.top + 10);
    DisplayTest::MouseDown(mWindow, inside);
    // Moves to 40 below the button with the mouse button still held, so the release that follows
    // is outside.
    DisplayTest::MouseMoved(mWindow, ZPoint(back.left + 10, back.bottom + 40), Z_PRIMARY_MOUSE_BUTTON);
    DisplayTest::MouseUp(mWindow, ZPoint(back.left + 10, back.bottom + 40));
    // The title should stay as it is, so polling for it would prove nothing. The events have to be
    // worked off before it is read.
    ASSERT_EQ(Z_OK, DisplayTest::WaitUntilIdle(mWindow));
    EXPECT_EQ("Page b", Locked([&] { return std::string(mWindow->Title()); }));
    // The same point now goes back a page, which shows that the first press did hit the button and
    // was undone by the release outside.
    DisplayTest::Click(mWindow, inside);
    EXPECT_TRUE(ShowsTitle("Page a"));
}

TEST_F(BrowserWindowTest, TheStatusLineShowsProgressAndThePadlock)
{
    // Reports go straight to the view under the lock, so that the text checked is the one just
    // set.
    Locked([&] {
        auto* progress = dynamic_cast<ProgressView*>(mWindow->FindView("Progress"));
        EXPECT_NE(nullptr, progress);
        ZMessage report(kProgressMessage);
        // Status 2 together with a host gives the "Looking up server name" text; both counts are 0
        // here.
        report.AddInt32("status", 2);
        report.AddInt32("done", 0);
        report.AddInt32("of", 0);
        report.AddString("Host", "example.org");
        progress->MessageReceived(&report);
        EXPECT_STREQ("Looking up server name example.org...", progress->GetStatus());
        ZMessage lock(kProgressLockMessage);
        lock.AddBool("locked", true);
        progress->MessageReceived(&lock);
        EXPECT_TRUE(progress->IsSecure());
        ZMessage clear(kProgressClearMessage);
        // Set before the clear message, because clearing falls back to the default text.
        progress->SetDefaultStatus("idle");
        progress->MessageReceived(&clear);
        EXPECT_STREQ("idle", progress->GetStatus());
        return 0;
    });
    // Drawn: the text starts right of the padlock, inside the status line.
    ZRect line = Locked([&] {
        ZView* progress = mWindow->FindView("Progress");
        // Capital letters without descenders, so the lowest dark row found below is the baseline.
        dynamic_cast<ProgressView*>(progress)->SetStatusStr("WWWW");
        return mWindow->ConvertFromScreen(progress->ConvertToScreen(progress->Bounds()));
    });
    // The pixels can be read only after the window has drawn the new text.
    ASSERT_EQ(Z_OK, DisplayTest::WaitUntilIdle(mWindow));
    // The padlock was switched on above and the clear message did not take it away, so the text
    // still starts to the right of it.
    EXPECT_EQ(ProgressView::kTextStartWithPadlock,
        Locked([&] { return dynamic_cast<ProgressView*>(mWindow->FindView("Progress"))->TextStart(); }));
    // Stays -1 if no dark pixel is found, which then fails the first check below.
    int32 inkTop = -1;
    int32 inkBottom = -1;
    for (int32 y = int32(line.top) + 2; y <= int32(line.bottom); y++) {
        for (int32 x = int32(line.left + ProgressView::kTextStartWithPadlock); x < int32(line.left) + 60; x++) {
            rgb_color color;
            // A pixel counts as ink when its three channels add up to less than 150 of 765: 40,
            // 40, 40 gives 120 and counts, 60, 60, 60 gives 180 and does not.
            if (DisplayTest::ReadPixel(mWindow, x, y, &color) && color.red + color.green + color.blue < 150) {
                // Rows are read from the top down, so the first hit fixes inkTop and each later
                // one moves inkBottom.
                inkTop = inkTop < 0 ? y : inkTop;
                inkBottom = y;
            }
        }
    }
    EXPECT_GE(inkTop, int32(line.top) + 2) << "the text is drawn within the line";
    EXPECT_LT(inkBottom, int32(line.bottom)) << "the text stands on its baseline, 2 above the bottom";
    EXPECT_GT(inkBottom - inkTop, 4) << "the text is drawn whole";
    // A text with descenders replaced by the default leaves nothing behind, down to the
    // bottom row.
    Locked([&] {
        auto* progress = dynamic_cast<ProgressView*>(mWindow->FindView("Progress"));
        progress->SetStatusStr("gggg jjjj pppp");
        return 0;
    });
    ASSERT_EQ(Z_OK, DisplayTest::WaitUntilIdle(mWindow));
    Locked([&] {
        auto* progress = dynamic_cast<ProgressView*>(mWindow->FindView("Progress"));
        progress->SetDefaultStatus("");
        progress->ClearStatus();
        return 0;
    });
    ASSERT_EQ(Z_OK, DisplayTest::WaitUntilIdle(mWindow));
    for (int32 y = int32(line.top) + 2; y <= int32(line.bottom); y++) {
        // The padlock is still on, so the columns at the left end stay out of the scan.
        for (int32 x = int32(line.left) + 20; x < int32(line.right) - 2; x++) {
            rgb_color color;
            ASSERT_TRUE(DisplayTest::ReadPixel(mWindow, x, y, &color));
            // Background must add up to more than 400: 220 in each channel gives 660 and passes,
            // 130 gives 390 and counts as left over. The first such pixel ends the test, which
            // avoids one failure for each pixel.
            ASSERT_GT(color.red + color.green + color.blue, 400) << "left over at " << x << "," << y;
        }
    }
}

TEST_F(BrowserWindowTest, FullScreenAndBackKeepsTheFrame)
{
    ZRect before = Locked([&] { return mWindow->Frame(); });
    // The same message switches full screen on and off, so it is sent again below to come back.
    Send(ZMessage('fscr'));
    Locked([&] {
        EXPECT_TRUE(mWindow->IsFullScreen());
        // The window was made with its left edge at 20, so 0 shows that it really moved.
        EXPECT_EQ(0, mWindow->Frame().left);
        EXPECT_TRUE(mWindow->OptionsMenu()->FindItem(kFullScreenCommandTitle)->IsMarked());
        return 0;
    });
    Send(ZMessage('fscr'));
    Locked([&] {
        EXPECT_FALSE(mWindow->IsFullScreen());
        // The whole rectangle is compared, so both place and size have to return.
        EXPECT_EQ(before, mWindow->Frame());
        EXPECT_FALSE(mWindow->OptionsMenu()->FindItem(kFullScreenCommandTitle)->IsMarked());
        return 0;
    });
}

TEST_F(BrowserWindowTest, TheWindowListFollowsActivation)
{
    auto* second = new HTMLWindow(ZRect(60, 60, 500, 400), nullptr, false, kEncodingFromPrefs, false, true, true);
    second->Show();
    // A window shown a moment ago may not take an activation yet: ask until it does.
    auto bringToFront = [](HTMLWindow* window) {
        // Each round looks first and asks again if another window is still in front, so an early
        // request that is lost does no harm. Gives false when the wait runs out.
        return WaitUntil([&] {
            if (HTMLWindow::FrontmostHTMLWindow() == window)
                return true;
            window->Activate(true);
            return false;
        });
    };
    ASSERT_TRUE(bringToFront(second));
    // Brought to the front after the second window, so the list, latest active first, has mWindow
    // at 0 and the second at 1.
    ASSERT_TRUE(bringToFront(mWindow));
    std::vector<HTMLWindow*> list = HTMLWindow::WindowList();
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(second, list[1]);
    // A closed window leaves the list.
    ASSERT_TRUE(second->Lock());
    // After this the pointer is compared with the list but no longer followed.
    second->Quit();
    for (HTMLWindow* window : HTMLWindow::WindowList())
        EXPECT_NE(second, window);
}

TEST_F(BrowserWindowTest, ADroppedFileOpensAsItsEscapedFileURL)
{
    // The name has a blank and a #. Unescaped, the # would begin a fragment and cut the file name
    // short; escaped, "dropped #1.html" becomes "dropped%20%231.html".
    ASSERT_TRUE(WriteTestFile(mSite.File("dropped #1.html"), "<TITLE>Dropped</TITLE>x"));
    entry_ref ref;
    ASSERT_EQ(Z_OK, ZEntry(mSite.File("dropped #1.html").c_str()).GetRef(&ref));
    ZMessage drop(Z_SIMPLE_DATA);
    drop.AddRef("refs", ref);
    Send(drop);
    ASSERT_TRUE(ShowsTitle("Dropped"));
    EXPECT_EQ("file://" + mSite.Path() + "/dropped%20%231.html",
        Locked([&] { return std::string(mWindow->MainView()->GetDocumentURL()); }));
    // Dropped text is a typed address: a script address opens nothing.
    ZMessage script(Z_SIMPLE_DATA);
    script.AddString("text/plain", "javascript:document.title='dropped script'");
    // The script would change the title, so "Dropped" still standing after the wait shows that it
    // did not run.
    Send(script);
    Idle();
    EXPECT_EQ("Dropped", Locked([&] { return std::string(mWindow->Title()); }));
}

TEST_F(BrowserWindowTest, ShowHTMLOpensTheSourceInATextOnlyWindow)
{
    Open("a");
    int32 before = WindowRoster::Get().Count();
    Send(ZMessage('ophm'));
    HTMLWindow* source = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        WindowRoster& roster = WindowRoster::Get();
        for (int32 i = 0; i < roster.Count(); i++) {
            // The roster can hold windows of other kinds; the cast gives null for those, and for
            // an empty place too.
            auto* window = dynamic_cast<HTMLWindow*>(roster.At(i));
            if (window && window != mWindow)
                source = window;
        }
        return source != nullptr;
    })) << before;
    ASSERT_TRUE(source->Lock());
    std::vector<std::string> titles;
    for (int32 i = 0; i < source->MenuBar()->CountItems(); i++)
        titles.push_back(source->MenuBar()->ItemAt(i)->Label());
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit"}));
    // The source window has neither a location bar nor a history, yet its view reports the address
    // of the page it was opened from.
    EXPECT_EQ(nullptr, source->GetURLView());
    EXPECT_EQ(nullptr, source->GetLinkHistory());
    EXPECT_EQ(URL("a"), source->MainView()->GetDocumentURL());
    // The window is left open; the loop in TearDown closes it.
    source->Unlock();
}

TEST_F(BrowserWindowTest, CtrlNOpensANewWindowAndCtrlWClosesIt)
{
    Open("a");
    // Lists the browser windows other than the fixture's. It is called anew for each poll, since
    // windows come and go meanwhile.
    auto others = [&] {
        std::vector<HTMLWindow*> found;
        WindowRoster& roster = WindowRoster::Get();
        for (int32 i = 0; i < roster.Count(); i++) {
            auto* window = dynamic_cast<HTMLWindow*>(roster.At(i));
            if (window && window != mWindow)
                found.push_back(window);
        }
        return found;
    };
    // By the default "NewWindowOption" the new window shows what this one shows.
    DisplayTest::TypeKey(mWindow, "n", Z_COMMAND_KEY);
    ASSERT_TRUE(WaitUntil([&] { return others().size() == 1; }));
    HTMLWindow* copy = others()[0];
    ASSERT_TRUE(WaitUntil([&] {
        // Locked serves mWindow alone, so the copy is locked by hand. If the lock fails, the next
        // round tries again.
        if (!copy->Lock())
            return false;
        std::string title = copy->Title();
        copy->Unlock();
        return title == "Page a";
    }));
    DisplayTest::TypeKey(copy, "w", Z_COMMAND_KEY);
    EXPECT_TRUE(WaitUntil([&] { return others().empty(); })) << "Ctrl+W closes the window it is typed in";
    // The first window must still take a lock and be visible, so closing the copy did not close
    // both.
    EXPECT_TRUE(Locked([&] { return !mWindow->IsHidden(); }));
}

// With "SaveWindowPos" a closing window leaves its frame for the next one, unless it is full
// screen or has no controls.
TEST_F(BrowserWindowTest, AClosingWindowKeepsItsFrameForTheNext)
{
    gPreferences.ReplaceBool("SaveWindowPos", true);
    // A rectangle that no row uses, so a frame left alone can be told from one that was written.
    const ZRect unset(1, 2, 3, 4);
    struct Row {
        const char* name;
        ZRect frame;
        bool fullScreen;
        bool controls;
        bool kept;
    };
    const Row rows[] = {
        {"a plain window", ZRect(70, 80, 570, 480), false, true, true},
        {"full screen", ZRect(90, 90, 590, 490), true, true, false},
        {"without controls", ZRect(100, 100, 600, 500), false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Put back before each row; otherwise the frame kept by the first row would still be there
        // for the next.
        gPreferences.ReplaceRect("DefaultBrowserWindowRect", unset);
        auto* window =
            new HTMLWindow(row.frame, nullptr, false, kEncodingFromPrefs, row.fullScreen, row.controls, true);
        window->Show();
        // The window closes itself on this message, so the test does not call Quit.
        ZMessage close('clos');
        ZMessage reply;
        // The window has decided when the reply comes.
        ASSERT_EQ(Z_OK, ZMessenger(window).SendMessage(&close, &reply));
        // The plain window leaves 70, 80, 570, 480; the other two must leave 1, 2, 3, 4 as it was.
        EXPECT_EQ(row.kept ? row.frame : unset, gPreferences.GetRect("DefaultBrowserWindowRect", ZRect()));
    }
    // Switched off again so that windows closed by other tests, and by TearDown, do not write
    // their frames.
    gPreferences.ReplaceBool("SaveWindowPos", false);
}

// A browser window whose pages run their scripts.
class ScriptedBrowserWindowTest : public BrowserWindowTest {
protected:
    // Hides the base class's function of the same name, and the test framework calls just this
    // one, so the base set-up has to be called by hand.
    static void SetUpTestSuite()
    {
        BrowserWindowTest::SetUpTestSuite();
        StartScripts();
    }
    static void TearDownTestSuite() { StopScripts(); }
};

// Page scripts reach the window's own back/forward history through the view's hooks.
TEST_F(ScriptedBrowserWindowTest, ScriptsSeeAndMoveInTheWindowsHistory)
{
    // Opened after a, b and c, this page is entry 3 counted from 0; going back two lands on entry
    // 1, which is b.
    ASSERT_TRUE(WriteTestFile(mSite.File("back.html"), "<TITLE>Page back</TITLE><SCRIPT>history.go(-2)</SCRIPT>"));
    Open("a");
    Open("b");
    Open("c");
    Locked([&] {
        HTMLView* view = mWindow->MainView();
        const HTMLViewHooks& hooks = HTMLView::GetHooks();
        EXPECT_EQ(3, hooks.historyLength(view));
        EXPECT_EQ(URL("a"), hooks.historyItem(view, 0).String());
        EXPECT_EQ(URL("c"), hooks.historyItem(view, 2).String());
        // The items count from 0, oldest first, so with three entries 3 is one past the end and
        // gives an empty text.
        EXPECT_STREQ("", hooks.historyItem(view, 3).String());
        return 0;
    });
    // Sent by hand because Open would wait for "Page back", a title the script may have left
    // behind before it is seen.
    ZMessage open(kOpenURLMessage);
    open.AddString("url", ("file://" + mSite.File("back.html")).c_str());
    Send(open);
    EXPECT_TRUE(ShowsTitle("Page b")) << "the page's history.go(-2) did not move the window back";
}

// Going back to a long page, or reloading it, brings the user to where they had scrolled,
// once the page is laid out that far; a page reached by a link starts at its top.
TEST_F(BrowserWindowTest, APageShownAgainGoesBackToItsPlace)
{
    std::string text = "<TITLE>Page long</TITLE>";
    // Enough paragraphs to make the page much taller than the 3000 it is scrolled to below.
    for (int i = 0; i < 600; i++)
        text += "<P>Line " + std::to_string(i) + " of a long page";
    ASSERT_TRUE(WriteTestFile(mSite.File("long.html"), text));
    Open("long");
    auto top = [&] { return Locked([&] { return mWindow->MainView()->Bounds().top; }); };
    Locked([&] {
        mWindow->MainView()->ScrollTo(ZPoint(0, 3000));
        return 0;
    });
    // Makes sure the page was long enough to scroll that far; otherwise the later comparison with
    // 3000 could not hold.
    ASSERT_EQ(3000, top());
    Open("a");
    EXPECT_EQ(0, top()) << "a new page starts at its top";
    Send(ZMessage(kContentBackMessage));
    ASSERT_TRUE(ShowsTitle("Page long"));
    // The place may be restored after the title is there, once enough of the page is laid out, so
    // it is polled.
    EXPECT_TRUE(WaitUntil([&] { return top() == 3000; })) << "back to the page left it at " << top();
    Locked([&] {
        // Another place than before, so a reload that went back to the old 3000 would fail.
        mWindow->MainView()->ScrollTo(ZPoint(0, 1200));
        return 0;
    });
    Send(ZMessage(kContentReloadMessage));
    ASSERT_TRUE(ShowsTitle("Page long"));
    EXPECT_TRUE(WaitUntil([&] { return top() == 1200; })) << "the reloaded page is at " << top();
    Send(ZMessage(kContentForwardMessage));
    ASSERT_TRUE(ShowsTitle("Page a"));
    // Page a was left unscrolled, so its own place is the top, whatever the long page had.
    EXPECT_EQ(0, top());
}

// A browser window whose pages show the platform's form controls.
class FormBrowserWindowTest : public BrowserWindowTest {
protected:
    static void SetUpTestSuite()
    {
        BrowserWindowTest::SetUpTestSuite();
        sSaved = GetDocumentServices();
        // The controls go into a copy, so sSaved keeps the services without them for
        // TearDownTestSuite to put back.
        DocumentServices services = sSaved;
        InstallFormControls(services, GetFormControlTexts());
        InstallDocumentServices(services);
    }
    static void TearDownTestSuite() { InstallDocumentServices(sSaved); }

    // The text of the first field of the shown page's first form, "" while there is none.
    std::string FirstFieldText()
    {
        // Each step may find nothing while the page loads: no document, no form, a first input of
        // another kind, or a field without its text view. All of these give "", so the caller can
        // simply poll. The text is copied while the lock is held.
        return Locked([&] {
            Document* document = mWindow->MainView()->GetDocument();
            Form* form = document ? document->GetNextForm(nullptr) : nullptr;
            auto* field = form ? dynamic_cast<ZelInputText*>(form->GetInput(0)) : nullptr;
            return std::string(field && field->TextView() ? field->TextView()->Text() : "");
        });
    }

    static inline DocumentServices sSaved;
};

// What the user typed into a form comes back with the page when they go back to it.
TEST_F(FormBrowserWindowTest, GoingBackBringsBackWhatTheUserTyped)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("form.html"),
        "<TITLE>Page form</TITLE><FORM ACTION=x><INPUT NAME=q VALUE=start><INPUT NAME=r></FORM>"));
    Open("form");
    // The text view may be made after the title is shown. Once this wait has passed, the form and
    // its field can be used below without null checks.
    ASSERT_TRUE(WaitUntil([&] { return FirstFieldText() == "start"; })) << "the field was never placed";
    Locked([&] {
        Form* form = mWindow->MainView()->GetDocument()->GetNextForm(nullptr);
        // Writes into the text view directly in place of typed keys; the form's own start value is
        // not touched.
        dynamic_cast<ZelInputText*>(form->GetInput(0))->TextView()->SetText("typed by the user");
        return 0;
    });
    Open("a");
    Send(ZMessage(kContentBackMessage));
    ASSERT_TRUE(ShowsTitle("Page form"));
    EXPECT_TRUE(WaitUntil([&] { return FirstFieldText() == "typed by the user"; }))
        << "the field shows \"" << FirstFieldText() << "\"";
    // A visit by a new link shows the page's own values.
    Open("form");
    // The form page is already shown, so its title fits at once in Open; the value of the field is
    // what tells the new visit from the old.
    EXPECT_TRUE(WaitUntil([&] { return FirstFieldText() == "start"; })) << FirstFieldText();
}
