// Frames in a real document view (offscreen display): frame views made for a frameset page
// and placed by its sizes, moved on resize, removed with the page; nesting bounded and pages
// naming themselves left empty; link targets reaching frames by name.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/FrameRects.h"
#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/KVApp.h"
#include "app/KVBaseView.h"
#include "app/LinkHistory.h"
#include "app/NetworkSetup.h"
#include "app/Preferences.h"
#include "app/WindowHooks.h"
#include "document/DocumentServices.h"
#include "document/FrameList.h"
#include "document/GlyphFactories.h"
#include "foundation/ResourceServices.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitUntil.h"
#include "zel/interface/Window.h"
#include "zel/interface/WindowRoster.h"

namespace {

// One frame view as the test sees it.
struct Frame {
    std::string name;
    std::string url;
    ZRect place;
    int32 depth = 0;
    bool framesetShown = false;
};

void Collect(ZView* view, int32 depth, std::vector<Frame>& out)
{
    for (int32 i = 0; i < view->CountChildren(); i++) {
        auto* frame = dynamic_cast<HTMLView*>(view->ChildAt(i));
        if (!frame)
            continue;
        out.push_back({frame->Name(), frame->GetDocumentURL(), frame->Frame(), depth, frame->GetFrameList() != nullptr});
        Collect(frame, depth + 1, out);
    }
}

class HTMLViewFramesTest : public ::testing::Test {
protected:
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
        SetSimpleAlertHook([](const char*) {});
        HTMLView::SetHooks(HTMLViewHooks());
    }

    void SetUp() override
    {
        mWindow = new HTMLWindow(ZRect(20, 20, 659, 499), nullptr, false, kEncodingFromPrefs, false, true, true);
        mWindow->Show();
    }

    void TearDown() override
    {
        CloseOtherWindows();
        if (mWindow->Lock())
            mWindow->Quit();
    }

    void CloseOtherWindows()
    {
        WindowRoster& roster = WindowRoster::Get();
        for (int32 i = roster.Count() - 1; i >= 0; i--) {
            ZWindow* window = roster.At(i);
            if (window && window != mWindow && window->Lock())
                window->Quit();
        }
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        // Pages are marked as HTML: a local file is known as one by its start.
        EXPECT_TRUE(WriteTestFile(mSite.File(name), "<HTML>" + text));
        return "file://" + mSite.File(name);
    }

    void Open(const std::string& url)
    {
        ZMessage open(kOpenURLMessage);
        open.AddString("url", url.c_str());
        ZMessage handled;
        ASSERT_EQ(Z_OK, ZMessenger(mWindow).SendMessage(&open, &handled));
    }

    std::vector<Frame> Frames()
    {
        std::vector<Frame> frames;
        if (mWindow->Lock()) {
            Collect(mWindow->MainView(), 1, frames);
            mWindow->Unlock();
        }
        return frames;
    }

    std::string URLOf(const std::string& name)
    {
        for (const Frame& frame : Frames()) {
            if (frame.name == name)
                return frame.url;
        }
        return "(no frame " + name + ")";
    }

    // Waits until the frames named have their pages.
    bool FramesShow(const std::vector<std::pair<std::string, std::string>>& expected)
    {
        return WaitUntil([&] {
            for (const auto& [name, url] : expected) {
                if (URLOf(name) != url)
                    return false;
            }
            return true;
        });
    }

    template <typename Read>
    auto WithMain(Read read)
    {
        EXPECT_TRUE(mWindow->Lock());
        auto answer = read(mWindow->MainView());
        mWindow->Unlock();
        return answer;
    }

    ZRect MainBounds()
    {
        ZRect bounds;
        if (mWindow->Lock()) {
            bounds = mWindow->MainView()->Frame().OffsetToCopy(0, 0);
            mWindow->Unlock();
        }
        return bounds;
    }

    // Where the test expects the frames of a COLS="30%,*" page whose second column holds
    // ROWS="100,*".
    std::vector<ZRect> ExpectedPlaces(const ZRect& bounds)
    {
        FrameList cols("x");
        cols.AddSizes("30%,*", true);
        std::vector<ZRect> columns = FrameRects(&cols, bounds);
        FrameList rows("x");
        rows.AddSizes("100,*", false);
        std::vector<ZRect> nested = FrameRects(&rows, columns[1]);
        return {columns[0], nested[0], nested[1]};
    }

    HTMLWindow* mWindow = nullptr;
    TempDir mSite;
};

TEST_F(HTMLViewFramesTest, AFramesetShowsItsFramesPlacedBySizeAndMovedOnResize)
{
    std::string left = Write("left.html", "<TITLE>L</TITLE>left");
    std::string top = Write("top.html", "<TITLE>T</TITLE>top");
    std::string bottom = Write("bottom.html", "<TITLE>B</TITLE>bottom");
    Open(left);
    int32 scrollMode = WithMain([](HTMLView* view) { return view->ScrollMode(); });
    bool verticalBar = WithMain([](HTMLView* view) { return view->Bar(Z_VERTICAL) != nullptr; });
    std::string page = Write("set.html",
        "<FRAMESET COLS=\"30%,*\"><FRAME SRC=left.html NAME=left>"
        "<FRAMESET ROWS=\"100,*\"><FRAME SRC=top.html NAME=top><FRAME><FRAME SRC=bottom.html NAME=bottom>"
        "</FRAMESET></FRAMESET>");
    Open(page);
    ASSERT_TRUE(FramesShow({{"left", left}, {"top", top}, {"bottom", bottom}}));
    // The FRAME without SRC took no place: the three pages fill the window's view.
    auto check = [&] {
        std::vector<Frame> frames = Frames();
        std::vector<ZRect> places = ExpectedPlaces(MainBounds());
        if (frames.size() != 3)
            return false;
        for (size_t i = 0; i < frames.size(); i++) {
            // A frame's scroll bars are taken from its place.
            ZRect got = frames[i].place;
            if (got.left != places[i].left || got.top != places[i].top || got.right > places[i].right ||
                got.bottom > places[i].bottom || got.right < places[i].right - PageView::kBarThickness ||
                got.bottom < places[i].bottom - PageView::kBarThickness)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(WaitUntil(check)) << "frames not where their sizes put them";
    ZRect before = MainBounds();
    ASSERT_TRUE(mWindow->Lock());
    mWindow->ResizeBy(-200, -100);
    mWindow->Unlock();
    ASSERT_TRUE(WaitUntil([&] { return MainBounds().Width() == before.Width() - 200; }));
    EXPECT_TRUE(WaitUntil(check)) << "frames not moved with the window";

    // A plain page in their place removes the frame views.
    Open(left);
    EXPECT_TRUE(WaitUntil([&] { return Frames().empty(); })) << Frames().size() << " frames left";
    // And it scrolls as before the frameset.
    EXPECT_EQ(scrollMode, WithMain([](HTMLView* view) { return view->ScrollMode(); }));
    EXPECT_EQ(verticalBar, WithMain([](HTMLView* view) { return view->Bar(Z_VERTICAL) != nullptr; }));
}

TEST_F(HTMLViewFramesTest, APageInItsOwnChainOfFramesStaysEmpty)
{
    std::string plain = Write("plain.html", "plain");
    // Names itself directly, and through a second page.
    std::string self = Write("self.html",
        "<FRAMESET COLS=\"50%,*\"><FRAME SRC=\"self.html#again\" NAME=me><FRAME SRC=plain.html NAME=plain>"
        "</FRAMESET>");
    std::string outer = Write("outer.html", "<FRAMESET ROWS=\"*\"><FRAME SRC=inner.html NAME=inner></FRAMESET>");
    std::string inner = Write("inner.html", "<FRAMESET ROWS=\"*,*\"><FRAME SRC=outer.html NAME=back>"
        "<FRAME SRC=plain.html NAME=leaf></FRAMESET>");
    Open(self);
    ASSERT_TRUE(FramesShow({{"plain", plain}, {"me", ""}}));
    EXPECT_EQ(2u, Frames().size());
    Open(outer);
    ASSERT_TRUE(FramesShow({{"inner", inner}, {"leaf", plain}, {"back", ""}}));
    EXPECT_EQ(3u, Frames().size());
}

TEST_F(HTMLViewFramesTest, FramesetsNestOnlySoDeepAndSoMany)
{
    // Each page's one frame holds the next: a chain far deeper than frames may nest.
    for (int i = 0; i < 12; i++) {
        Write("n" + std::to_string(i) + ".html", "<FRAMESET ROWS=\"*\"><FRAME SRC=n" + std::to_string(i + 1) +
            ".html NAME=n" + std::to_string(i + 1) + "></FRAMESET>");
    }
    Write("n12.html", "end");
    Open("file://" + mSite.File("n0.html"));
    std::string deepest = "n" + std::to_string(HTMLView::kMaxFrameDepth);
    // The deepest frame allowed shows its page's frameset without frames of its own.
    ASSERT_TRUE(WaitUntil([&] {
        for (const Frame& frame : Frames()) {
            if (frame.name == deepest && frame.framesetShown)
                return true;
        }
        return false;
    }));
    std::vector<Frame> frames = Frames();
    EXPECT_EQ(size_t(HTMLView::kMaxFrameDepth), frames.size());
    for (const Frame& frame : frames)
        EXPECT_LE(frame.depth, HTMLView::kMaxFrameDepth);

    // A window holds so many frame views at most, however many a frameset lists.
    Write("leaf.html", "leaf");
    std::string many = "<FRAMESET COLS=\"" ;
    for (int i = 0; i < 100; i++)
        many += i ? ",*" : "*";
    many += "\">";
    for (int i = 0; i < 100; i++)
        many += "<FRAME SRC=leaf.html NAME=f" + std::to_string(i) + ">";
    Open(Write("many.html", many + "</FRAMESET>"));
    std::string last = "f" + std::to_string(HTMLView::kMaxFrameViews - 1);
    ASSERT_TRUE(FramesShow({{last, "file://" + mSite.File("leaf.html")}}));
    EXPECT_EQ(size_t(HTMLView::kMaxFrameViews), Frames().size());
}

// Links followed from a frame inside a frame view that shows a frameset of its own.
TEST_F(HTMLViewFramesTest, LinkTargetsReachFramesByName)
{
    std::string a = Write("a.html", "<TITLE>A</TITLE>a");
    std::string b = Write("b.html", "<TITLE>B</TITLE>b");
    std::string mid = Write("mid.html",
        "<FRAMESET ROWS=\"*,*\"><FRAME SRC=a.html NAME=deep><FRAME SRC=a.html NAME=other></FRAMESET>");
    std::string set = Write("set.html",
        "<FRAMESET COLS=\"30%,*\"><FRAME SRC=a.html NAME=left><FRAME SRC=mid.html NAME=mid></FRAMESET>");
    struct Case {
        const char* target;
        // The frame that shows b.html afterwards ("" for the window's own view), or none.
        const char* shows;
        bool newWindow;
    } cases[] = {
        {"", "deep", false},
        {"_self", "deep", false},
        // The frameset holding the frame is replaced, not the whole window.
        {"_parent", "mid", false},
        {"_top", "", false},
        {"left", "left", false},
        {"other", "other", false},
        {"_blank", nullptr, true},
        {"nowhere", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Open(set);
        ASSERT_TRUE(FramesShow({{"left", a}, {"mid", mid}, {"deep", a}, {"other", a}}));
        int32 before = WindowRoster::Get().Count();
        ASSERT_TRUE(mWindow->Lock());
        auto* deep = dynamic_cast<HTMLView*>(mWindow->MainView()->FindView("deep"));
        ASSERT_NE(nullptr, deep);
        deep->OpenLink(ZString(b.c_str()), c.target, nullptr, nullptr);
        mWindow->Unlock();
        if (c.newWindow) {
            EXPECT_TRUE(WaitUntil([&] { return WindowRoster::Get().Count() == before + 1; }));
            EXPECT_TRUE(FramesShow({{"left", a}, {"mid", mid}, {"deep", a}, {"other", a}}));
            CloseOtherWindows();
            ASSERT_TRUE(WaitUntil([&] { return WindowRoster::Get().Count() == before; }));
            continue;
        }
        if (*c.shows) {
            EXPECT_TRUE(FramesShow({{c.shows, b}})) << URLOf(c.shows);
        } else {
            EXPECT_TRUE(WaitUntil([&] {
                bool shown = false;
                if (mWindow->Lock()) {
                    shown = mWindow->MainView()->GetDocumentURL() == b;
                    mWindow->Unlock();
                }
                return shown && Frames().empty();
            }));
        }
        // Only the frame named changed.
        if (strcmp(c.shows, "left") == 0 || strcmp(c.shows, "other") == 0) {
            EXPECT_EQ(a, URLOf("deep"));
        }
        if (strcmp(c.shows, "mid") == 0) {
            EXPECT_TRUE(WaitUntil([&] { return URLOf("deep").rfind("(no frame", 0) == 0; }));
        }
        EXPECT_EQ(before, WindowRoster::Get().Count());
    }
}

// A form sends its page to its target as an open message with a target to its own view.
TEST_F(HTMLViewFramesTest, AnOpenMessageWithATargetLoadsTheFrameNamed)
{
    std::string a = Write("a.html", "<TITLE>A</TITLE>a");
    std::string b = Write("b.html", "<TITLE>B</TITLE>b");
    std::string mid = Write("mid.html",
        "<FRAMESET ROWS=\"*,*\"><FRAME SRC=a.html NAME=deep><FRAME SRC=a.html NAME=other></FRAMESET>");
    std::string set = Write("set.html",
        "<FRAMESET COLS=\"30%,*\"><FRAME SRC=a.html NAME=left><FRAME SRC=mid.html NAME=mid></FRAMESET>");
    const std::pair<const char*, const char*> cases[] = {{"left", "left"}, {"_parent", "mid"}, {"_self", "deep"}};
    for (const auto& [target, shows] : cases) {
        SCOPED_TRACE(target);
        Open(set);
        ASSERT_TRUE(FramesShow({{"left", a}, {"mid", mid}, {"deep", a}, {"other", a}}));
        ZMessage open(kOpenURLMessage);
        open.AddString("url", b.c_str());
        open.AddString("target", target);
        ASSERT_TRUE(mWindow->Lock());
        mWindow->PostMessage(&open, mWindow->MainView()->FindView("deep"));
        mWindow->Unlock();
        EXPECT_TRUE(FramesShow({{shows, b}})) << URLOf(shows);
    }
}

// A "javascript:" link runs in its own page whatever frame it names, and never opens a window.
TEST_F(HTMLViewFramesTest, AScriptLinkRunsInItsOwnFrame)
{
    std::string a = Write("a.html", "<TITLE>A</TITLE>a");
    std::string set = Write("set.html",
        "<FRAMESET COLS=\"*,*\"><FRAME SRC=a.html NAME=left><FRAME SRC=a.html NAME=right></FRAMESET>");
    Open(set);
    ASSERT_TRUE(FramesShow({{"left", a}, {"right", a}}));
    int32 before = WindowRoster::Get().Count();
    for (const char* target : {"right", "_blank", "_top"}) {
        ASSERT_TRUE(mWindow->Lock());
        auto* left = dynamic_cast<HTMLView*>(mWindow->MainView()->FindView("left"));
        ASSERT_NE(nullptr, left);
        left->OpenLink(ZString("javascript:void(0)"), target, nullptr, nullptr);
        mWindow->Unlock();
    }
    // A plain link after them is handled after them: by then any of them had acted.
    ASSERT_TRUE(mWindow->Lock());
    dynamic_cast<HTMLView*>(mWindow->MainView()->FindView("right"))->OpenLink(ZString(a.c_str()), "", nullptr, nullptr);
    mWindow->Unlock();
    ZMessage ping(kOpenURLMessage);
    ZMessage handled;
    ASSERT_EQ(Z_OK, ZMessenger(mWindow).SendMessage(&ping, &handled));
    EXPECT_EQ(before, WindowRoster::Get().Count());
    EXPECT_EQ(2u, Frames().size());
    EXPECT_EQ(set, WithMain([](HTMLView* view) { return std::string(view->GetDocumentURL()); }));
}

// Pages followed in a frame enter the window's history with their frame; going back reloads
// that frame only and adds nothing.
TEST_F(HTMLViewFramesTest, BackAndForwardGoThroughAFramesPages)
{
    HTMLViewHooks before = HTMLView::GetHooks();
    InstallWindowHooks();
    std::string a = Write("a.html", "<TITLE>A</TITLE>a");
    std::string b = Write("b.html", "<TITLE>B</TITLE>b");
    std::string c = Write("c.html", "<TITLE>C</TITLE>c");
    std::string set = Write("set.html",
        "<FRAMESET COLS=\"*,*\"><FRAME SRC=a.html NAME=left><FRAME SRC=a.html NAME=right></FRAMESET>");
    Open(set);
    ASSERT_TRUE(FramesShow({{"left", a}, {"right", a}}));
    auto follow = [&](const std::string& url) {
        ASSERT_TRUE(mWindow->Lock());
        dynamic_cast<HTMLView*>(mWindow->MainView()->FindView("left"))
            ->OpenLink(ZString(url.c_str()), "right", nullptr, nullptr);
        mWindow->Unlock();
    };
    auto history = [&](auto act) {
        ASSERT_TRUE(mWindow->Lock());
        act(KVBaseView::Enclosing(mWindow->MainView())->GetLinkHistory());
        mWindow->Unlock();
    };
    follow(b);
    ASSERT_TRUE(FramesShow({{"right", b}}));
    follow(c);
    ASSERT_TRUE(FramesShow({{"right", c}}));
    int32 entries = 0;
    history([&](LinkHistory* h) { entries = h->CountItems(); });
    EXPECT_EQ(3, entries);

    history([](LinkHistory* h) { h->GoBack(); });
    EXPECT_TRUE(FramesShow({{"right", b}, {"left", a}})) << URLOf("right");
    history([](LinkHistory* h) { h->GoForward(); });
    EXPECT_TRUE(FramesShow({{"right", c}})) << URLOf("right");
    history([&](LinkHistory* h) {
        EXPECT_EQ(entries, h->CountItems());
        EXPECT_FALSE(h->CanGoForward());
    });

    // Back from another frameset to a frame's page brings its frameset back, in this window.
    std::string other = Write("other.html",
        "<FRAMESET ROWS=\"*,*\"><FRAME SRC=b.html NAME=x><FRAME SRC=b.html NAME=y></FRAMESET>");
    Open(other);
    ASSERT_TRUE(FramesShow({{"x", b}, {"y", b}}));
    int32 windows = WindowRoster::Get().Count();
    history([](LinkHistory* h) { h->GoBack(); });
    EXPECT_TRUE(FramesShow({{"left", a}, {"right", a}})) << URLOf("right");
    EXPECT_EQ(set, WithMain([](HTMLView* view) { return std::string(view->GetDocumentURL()); }));
    EXPECT_EQ(windows, WindowRoster::Get().Count());
    HTMLView::SetHooks(before);
}

}  // namespace
