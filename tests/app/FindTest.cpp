// Finding text in a browser window (offscreen display): the window's Find and Find Again,
// the find window and its remembered text and place, and the document view searching,
// scrolling to the match and beeping only when the text is nowhere in the page.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "app/DialogTextView.h"
#include "app/FindPanel.h"
#include "app/FindWindow.h"
#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/KVApp.h"
#include "app/NetworkSetup.h"
#include "app/Preferences.h"
#include "app/Strings.h"
#include "app/WindowHooks.h"
#include "document/Document.h"
#include "document/DocumentServices.h"
#include "document/GlyphFactories.h"
#include "foundation/Bucket.h"
#include "foundation/ResourceServices.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitUntil.h"
#include "zel/interface/Beep.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/Button.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/InterfaceDefs.h"
#include "zel/interface/MenuBar.h"
#include "zel/interface/MenuItem.h"

namespace {

// Two hundred numbered lines; "needle" on line 5 and, split over two text runs, on line 150.
std::string LongPage()
{
    std::string page = "<TITLE>Long</TITLE>";
    for (int i = 1; i <= 200; i++) {
        page += "<P>line " + std::to_string(i);
        if (i == 5)
            page += " a needle here";
        if (i == 150)
            page += " a Nee<B>DLE</B> there";
    }
    return page;
}

class FindTest : public ::testing::Test {
protected:
    static constexpr bigtime_t kWait = 10'000'000;

    static void SetUpTestSuite()
    {
        InitPrefs();
        StartNetwork();
        DocumentServices services;
        SetGlyphFactories(services);
        InstallDocumentServices(services);
        ResourceServices resources = GetResourceServices();
        resources.getNamedResource = GetNamedResource;
        InstallResourceServices(resources);
        HTMLView::SetHooks(HTMLViewHooks());
        InstallWindowHooks();
    }

    template <typename Read>
    auto Locked(Read read)
    {
        EXPECT_TRUE(mWindow->Lock());
        auto answer = read();
        mWindow->Unlock();
        return answer;
    }

    void SetUp() override
    {
        ASSERT_TRUE(WriteTestFile(mSite.File("long.html"), LongPage()));
        mWindow = new HTMLWindow(ZRect(20, 20, 659, 499), nullptr, false, kEncodingFromPrefs, false, true, true);
        mWindow->Show();
        ASSERT_TRUE(WaitUntil([&] {
            if (HTMLWindow::FrontmostHTMLWindow() == mWindow)
                return true;
            mWindow->Activate(true);
            return false;
        }));
        ZMessage open(kOpenURLMessage);
        open.AddString("url", ("file://" + mSite.File("long.html")).c_str());
        Send(open);
        ASSERT_TRUE(WaitUntil([&] {
            return Locked([&] {
                HTMLView* view = mWindow->MainView();
                return std::string(mWindow->Title()) == "Long" && !view->HasPendingResource() && !view->IsBusy();
            });
        }));
    }

    void TearDown() override
    {
        CloseFindWindow();
        if (mWindow->Lock())
            mWindow->Quit();
    }

    static void CloseFindWindow()
    {
        FindWindow::Current().SendMessage(Z_QUIT_REQUESTED);
        EXPECT_TRUE(WaitUntil([] { return !FindWindow::Current().IsValid(); })) << "the find window stays";
    }

    // Runs `read` with the open find window locked.
    template <typename Read>
    auto InFindWindow(Read read)
    {
        ZLooper* looper = nullptr;
        ZMessenger messenger = FindWindow::Current();
        messenger.Target(&looper);
        auto* window = dynamic_cast<FindWindow*>(looper);
        EXPECT_TRUE(window && messenger.LockTarget()) << "no find window";
        auto answer = read(window);
        if (window)
            window->Unlock();
        return answer;
    }

    void Send(ZMessage message)
    {
        ZMessage reply;
        ASSERT_EQ(Z_OK, ZMessenger(mWindow).SendMessage(&message, &reply, kWait, kWait));
    }

    void Search(const char* text)
    {
        ZMessage find(kFindTextMessage);
        find.AddString("findthis", text);
        Send(find);
    }

    // The matched text as the page's text pool holds it, lowered.
    std::string Found()
    {
        return Locked([&] {
            TextMatch match = mWindow->MainView()->FoundText();
            Document* document = mWindow->MainView()->GetDocument();
            std::string text;
            if (match.Found() && document && document->Lock()) {
                text.assign(document->GetTextPool()->GetData() + match.start, size_t(match.length));
                document->Unlock();
            }
            for (char& c : text)
                c = char(std::tolower(uint8(c)));
            return text;
        });
    }

    // Waits until the view shows a match other than `previous`.
    TextMatch NextMatch(TextMatch previous)
    {
        TextMatch match;
        EXPECT_TRUE(WaitUntil([&] {
            match = Locked([&] { return mWindow->MainView()->FoundText(); });
            return match.Found() && match != previous;
        })) << "no new match after " << previous.start;
        return match;
    }

    // Near-black pixels of the window's page area as the display shows it: an inverted
    // match on a white page adds a block of them.
    int32 DarkPixels()
    {
        EXPECT_EQ(Z_OK, DisplayTest::WaitUntilIdle(mWindow));
        std::unique_ptr<ZBitmap> shown = DisplayTest::Capture(mWindow);
        EXPECT_NE(nullptr, shown);
        ZRect area = Locked([&] { return mWindow->MainView()->ConvertToWindow(mWindow->MainView()->Bounds()); });
        int32 dark = 0;
        rgb_color color;
        for (int32 y = int32(area.top); y < int32(area.bottom); y++) {
            for (int32 x = int32(area.left); x < int32(area.right); x++) {
                if (shown && DisplayTest::PixelAt(*shown, x, y, &color) && color.red + color.green + color.blue < 150)
                    dark++;
            }
        }
        return dark;
    }

    float ViewTop()
    {
        return Locked([&] { return mWindow->MainView()->Bounds().top; });
    }

    bool FindAgainEnabled()
    {
        return Locked([&] { return mWindow->MenuBar()->FindItem(uint32('fndg'))->IsEnabled(); });
    }

    // Sends a key to the find window as its user types it.
    static void Type(const char* bytes)
    {
        ZMessage key(Z_KEY_DOWN);
        key.AddString("bytes", bytes);
        ZMessage reply;
        EXPECT_EQ(Z_OK, FindWindow::Current().SendMessage(&key, &reply, kWait, kWait)) << "key " << int(bytes[0]);
    }

    TempDir mSite;
    HTMLWindow* mWindow = nullptr;
};

}  // namespace

// Each search goes on from the last match: down to the one split over two text runs, far
// below the first screen, then once round to the top; only text that is nowhere beeps, and
// that search, having gone round the page, lets go of the match it started from.
TEST_F(FindTest, FindsEachOccurrenceScrollsToItWrapsOnceAndBeepsOnlyForNothing)
{
    int32 beeps = BeepCount();
    int32 unmarked = DarkPixels();
    Search("NEEDLE");
    TextMatch first = NextMatch({});
    EXPECT_EQ("needle", Found());
    EXPECT_EQ(0, ViewTop()) << "the first match is on the first screen";
    EXPECT_GT(DarkPixels(), unmarked + 200) << "the match is shown inverted";

    Search("needle");
    TextMatch second = NextMatch(first);
    EXPECT_GT(second.start, first.start);
    EXPECT_EQ("needle", Found()) << "matched across two text runs";
    float scrolled = ViewTop();
    EXPECT_GT(scrolled, 1000) << "scrolled down to line 150";
    Locked([&] {
        // The line of the match is on the screen.
        ZRect bounds = mWindow->MainView()->Bounds();
        EXPECT_LT(scrolled, bounds.bottom);
        return 0;
    });

    Search("needle");
    EXPECT_EQ(first, NextMatch(second)) << "the search wrapped to the top";
    EXPECT_LT(ViewTop(), 300) << "scrolled back up to line 5";
    EXPECT_EQ(beeps, BeepCount()) << "no beep while the text is somewhere";

    int32 marked = DarkPixels();
    Search("haystack");
    EXPECT_TRUE(WaitUntil([&] { return BeepCount() == beeps + 1; })) << "text that is nowhere beeps";
    EXPECT_FALSE(Locked([&] { return mWindow->MainView()->FoundText(); }).Found())
        << "the search went round the page and let go of the match";
    EXPECT_LT(DarkPixels(), marked - 200) << "the match is no longer shown inverted";
    Search("needle");
    EXPECT_EQ(first, NextMatch({})) << "searched from the top";

    // The same search made directly reports what it found, without the wrap.
    EXPECT_TRUE(Locked([&] { return mWindow->MainView()->FindString("needle"); }));
    EXPECT_FALSE(Locked([&] { return mWindow->MainView()->FindString("needle"); })) << "no wrap";
    EXPECT_FALSE(Locked([&] { return mWindow->MainView()->FindString(""); }));
}

// Find opens the find window where the last one was; its button follows the field's text,
// typed, deleted or inserted; Enter presses it, and a newline never enters the field.
TEST_F(FindTest, TheFindWindowsButtonFollowsItsText)
{
    EXPECT_FALSE(FindAgainEnabled());
    ZRect expected = FindWindow::LastPosition();
    Send(ZMessage(kFindTextMessage));
    ASSERT_TRUE(WaitUntil([] { return FindWindow::Current().IsValid(); }));
    EXPECT_TRUE(FindAgainEnabled()) << "Find Again is enabled after the first Find";
    EXPECT_EQ(expected, InFindWindow([](FindWindow* window) { return window->Frame(); }));
    EXPECT_EQ(200, expected.Width());
    EXPECT_EQ(64, expected.Height());

    // A second Find brings the same window forward instead of opening another.
    ZMessenger open = FindWindow::Current();
    Send(ZMessage(kFindTextMessage));
    EXPECT_EQ(open, FindWindow::Current());

    auto enabled = [&] {
        return InFindWindow([](FindWindow* window) { return window->Panel()->FindButton()->IsEnabled(); });
    };
    auto text = [&] {
        return InFindWindow([](FindWindow* window) { return std::string(window->Panel()->TextField()->Text()); });
    };
    InFindWindow([](FindWindow* window) {
        window->Panel()->TextField()->SetText("");
        return 0;
    });
    EXPECT_FALSE(enabled()) << "empty";
    Type("n");
    EXPECT_TRUE(enabled()) << "one character typed";
    Type("\x08");
    EXPECT_EQ("", text());
    EXPECT_FALSE(enabled()) << "deleted again";
    InFindWindow([](FindWindow* window) {
        window->Panel()->TextField()->Insert("needle");
        return 0;
    });
    EXPECT_TRUE(enabled()) << "inserted, as a paste does";

    Type("\n");
    EXPECT_EQ("needle", text()) << "no newline in the field";
    NextMatch({});
    EXPECT_EQ("needle", Found()) << "Enter pressed Find";
}

// The text and frame stay when the window goes; Find Again then searches without opening
// it, and before there is any text it opens the window instead.
TEST_F(FindTest, FindAgainWithoutTheWindowSearchesForTheLastText)
{
    if (FindWindow::LastFindString().IsEmpty()) {
        Send(ZMessage('fndg'));
        EXPECT_TRUE(WaitUntil([] { return FindWindow::Current().IsValid(); })) << "no text yet: the window opens";
    } else {
        Send(ZMessage(kFindTextMessage));
        ASSERT_TRUE(WaitUntil([] { return FindWindow::Current().IsValid(); }));
    }
    InFindWindow([](FindWindow* window) {
        window->Panel()->TextField()->SetText("NeEdLe");
        window->MoveTo(140, 220);
        return 0;
    });
    ZRect moved = InFindWindow([](FindWindow* window) { return window->Frame(); });
    EXPECT_EQ(140, moved.left);
    // Find Again with the window open searches with its text.
    Send(ZMessage('fndg'));
    TextMatch first = NextMatch({});
    EXPECT_EQ("needle", Found());

    CloseFindWindow();
    EXPECT_STREQ("NeEdLe", FindWindow::LastFindString().String());
    EXPECT_EQ(moved, FindWindow::LastPosition());

    Send(ZMessage('fndg'));
    NextMatch(first);
    EXPECT_EQ("needle", Found());
    EXPECT_FALSE(FindWindow::Current().IsValid()) << "searched without opening the window";

    Send(ZMessage(kFindTextMessage));
    ASSERT_TRUE(WaitUntil([] { return FindWindow::Current().IsValid(); }));
    EXPECT_EQ(moved, InFindWindow([](FindWindow* window) { return window->Frame(); })) << "reopened where it was";
    EXPECT_EQ("NeEdLe", InFindWindow([](FindWindow* window) {
        return std::string(window->Panel()->TextField()->Text());
    }));
}
