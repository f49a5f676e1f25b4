// The document view under the mouse and the keyboard in a browser window (offscreen
// display), driven through the display's own input path: links followed by a click with
// their targets, through client- and server-side image maps, onClick handlers, script links,
// the third button, dragging, the link's address in the status line with the link cursor,
// and the scrolling keys.

#include <gtest/gtest.h>

#include <string>

#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/KVApp.h"
#include "app/NetworkSetup.h"
#include "app/Preferences.h"
#include "app/ProgressView.h"
#include "app/ScriptSetup.h"
#include "document/Document.h"
#include "document/DocumentServices.h"
#include "document/GlyphFactories.h"
#include "layout/Glyph.h"
#include "layout/PageAnchor.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitUntil.h"
#include "zel/interface/Cursor.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/ScrollBar.h"
#include "zel/interface/WindowRoster.h"

namespace {

class HTMLViewMouseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitPrefs();
        StartNetwork();
        DocumentServices services;
        SetGlyphFactories(services);
        InstallDocumentServices(services);
        SetSimpleAlertHook([](const char*) {});
        StartScripts();
    }
    static void TearDownTestSuite() { StopScripts(); }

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

    template <typename Read>
    auto WithView(Read read)
    {
        EXPECT_TRUE(mWindow->Lock());
        auto answer = read(mWindow->MainView());
        mWindow->Unlock();
        return answer;
    }

    bool Settle()
    {
        snooze(20'000);
        return WaitUntil([&] {
            return WithView([](HTMLView* view) {
                return !view->HasPendingResource() && !view->IsBusy() && view->GetDocument() != nullptr;
            });
        });
    }

    // Writes the page, shows it and waits until it has loaded and been drawn.
    void Show(const std::string& name, const std::string& html)
    {
        ASSERT_TRUE(WriteTestFile(mSite.File(name), html));
        ZMessage open(kOpenURLMessage);
        open.AddString("url", URL(name).c_str());
        ZMessage handled;
        ASSERT_EQ(Z_OK, ZMessenger(mWindow).SendMessage(&open, &handled));
        ASSERT_TRUE(Settle());
        ASSERT_EQ(Z_OK, DisplayTest::WaitUntilIdle(mWindow));
    }

    // Pages are local files unless a test serves them from elsewhere.
    std::string URL(const std::string& name) { return mBase.empty() ? "file://" + mSite.File(name) : mBase + name; }
    std::string DocumentURL()
    {
        return WithView([](HTMLView* view) { return std::string(view->GetDocumentURL()); });
    }
    // Waits a while for the status line to read `text`.
    bool StatusBecomes(const std::string& text)
    {
        return WaitUntil([&] { return Status() == text; });
    }
    std::string Status()
    {
        DisplayTest::WaitUntilIdle(mWindow);
        return WithView([](HTMLView* view) {
            auto* progress = dynamic_cast<ProgressView*>(view->Window()->FindView("Progress"));
            return std::string(progress ? progress->GetStatus() : "no progress view");
        });
    }

    // A point of the page's n-th link with an address (document order), in window
    // coordinates, `offset` from the link's top left corner; (-1, -1) when there is none.
    ZPoint LinkPoint(int32 index, ZPoint offset = ZPoint(3, 3))
    {
        return WithView([&](HTMLView* view) {
            Document* document = view->GetDocument();
            ZPoint where(-1, -1);
            if (!document || !document->Lock())
                return where;
            for (Glyph* glyph = document->GetNextAnchor(nullptr); glyph; glyph = document->GetNextAnchor(glyph)) {
                PageAnchor* anchor = PageAnchor::Of(glyph);
                if (!*anchor->GetHREF() || index-- > 0)
                    continue;
                ZRect bounds;
                anchor->GetAnchorBounds(&bounds);
                where = view->ConvertToWindow(ZPoint(bounds.left + offset.x, bounds.top + offset.y));
                break;
            }
            document->Unlock();
            return where;
        });
    }

    // A point of the page's first picture, `offset` from its top left corner, in window
    // coordinates; (-1, -1) when there is none.
    ZPoint ImagePoint(ZPoint offset)
    {
        return WithView([&](HTMLView* view) {
            Document* document = view->GetDocument();
            ZPoint where(-1, -1);
            if (!document || !document->Lock())
                return where;
            if (Glyph* image = document->GetNextImage(nullptr)) {
                ZRect bounds;
                image->GetBounds(&bounds);
                where = view->ConvertToWindow(ZPoint(bounds.left + offset.x, bounds.top + offset.y));
            }
            document->Unlock();
            return where;
        });
    }

    void Click(ZPoint where, uint32 button = Z_PRIMARY_MOUSE_BUTTON)
    {
        ASSERT_GE(where.x, 0) << "no such link";
        DisplayTest::MouseMoved(mWindow, where);
        DisplayTest::Click(mWindow, where, button);
        ASSERT_EQ(Z_OK, DisplayTest::WaitUntilIdle(mWindow));
    }

    bool ShowsPage(const std::string& name)
    {
        return WaitUntil([&] { return DocumentURL() == URL(name); }) && Settle();
    }

    // Gives a page that should not change the time to change anyway, then answers whether
    // it stayed.
    bool Stays(const std::string& name)
    {
        snooze(300'000);
        Settle();
        return DocumentURL() == URL(name);
    }

    HTMLWindow* mWindow = nullptr;
    TempDir mSite;
    std::string mBase;
};

TEST_F(HTMLViewMouseTest, AClickOnALinkOpensItWhereItsTargetSays)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("next.html"), "<TITLE>Next</TITLE>Next page"));
    struct Case {
        const char* target;
        bool newWindow;
    } cases[] = {{"", false}, {"_self", false}, {"_top", false}, {"_blank", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("target ") + c.target);
        Show("links.html", std::string("<TITLE>Links</TITLE><P><A HREF=\"next.html\" TARGET=\"") + c.target +
                               "\">Go to the next page</A>");
        int32 before = WindowRoster::Get().Count();
        Click(LinkPoint(0));
        if (c.newWindow) {
            EXPECT_TRUE(WaitUntil([&] { return WindowRoster::Get().Count() == before + 1; }));
            EXPECT_TRUE(Stays("links.html"));
        } else {
            EXPECT_TRUE(ShowsPage("next.html")) << DocumentURL();
            EXPECT_EQ(before, WindowRoster::Get().Count());
        }
        CloseOtherWindows();
        ASSERT_TRUE(WaitUntil([&] { return WindowRoster::Get().Count() == 1; }));
    }
}

TEST_F(HTMLViewMouseTest, OnlyAReleaseOnTheLinkFollowsIt)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("next.html"), "<TITLE>Next</TITLE>"));
    Show("links.html", "<TITLE>Links</TITLE><P>Some text before <A HREF=next.html>the link</A><P>and after");
    ZPoint link = LinkPoint(0);
    ASSERT_GE(link.x, 0);
    // Pressed on the text beside the link and released on the link: no click either.
    DisplayTest::MouseDown(mWindow, ZPoint(link.x, link.y + 40));
    DisplayTest::MouseMoved(mWindow, link, Z_PRIMARY_MOUSE_BUTTON);
    DisplayTest::MouseUp(mWindow, link);
    EXPECT_TRUE(Stays("links.html"));
    // The second button is no click.
    Click(link, Z_SECONDARY_MOUSE_BUTTON);
    EXPECT_TRUE(Stays("links.html"));
    Click(link);
    EXPECT_TRUE(ShowsPage("next.html"));
}

TEST_F(HTMLViewMouseTest, TheThirdButtonOpensTheLinkInANewWindow)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("next.html"), "<TITLE>Next</TITLE>"));
    Show("links.html", "<TITLE>Links</TITLE><A HREF=next.html>the link</A>");
    int32 before = WindowRoster::Get().Count();
    Click(LinkPoint(0), Z_TERTIARY_MOUSE_BUTTON);
    ASSERT_TRUE(WaitUntil([&] { return WindowRoster::Get().Count() == before + 1; }));
    EXPECT_TRUE(Stays("links.html"));
    HTMLWindow* opened = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        WindowRoster& roster = WindowRoster::Get();
        for (int32 i = 0; i < roster.Count(); i++) {
            auto* window = dynamic_cast<HTMLWindow*>(roster.At(i));
            if (window && window != mWindow && window->Lock()) {
                bool there = URL("next.html") == window->MainView()->GetDocumentURL();
                window->Unlock();
                if (there)
                    opened = window;
            }
        }
        return opened != nullptr;
    }));
}

TEST_F(HTMLViewMouseTest, HandlersAndScriptLinksRunInThePageThatHoldsThem)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("next.html"), "<TITLE>Next</TITLE>"));
    // A link whose onClick handler ran is not followed.
    Show("handled.html", "<TITLE>Handled</TITLE><A HREF=next.html onClick=\"window.status='handled'\">link</A>");
    Click(LinkPoint(0));
    EXPECT_TRUE(WaitUntil([&] { return Status() == "handled"; })) << Status();
    EXPECT_TRUE(Stays("handled.html"));
    // A script link runs in its own page even when it names another window, and opens none:
    // here it sends its own window on to the next page.
    for (const char* target : {"", "_blank", "elsewhere", "_top"}) {
        SCOPED_TRACE(std::string("target ") + target);
        Show("script.html", std::string("<TITLE>Script</TITLE><A HREF=\"javascript:location='next.html'\" TARGET=\"") +
                                target + "\">run</A>");
        int32 before = WindowRoster::Get().Count();
        Click(LinkPoint(0));
        EXPECT_TRUE(ShowsPage("next.html")) << DocumentURL();
        EXPECT_EQ(before, WindowRoster::Get().Count());
    }
    Show("script.html", "<TITLE>Script</TITLE><A HREF=\"javascript:location='next.html'\">run</A>");
    // The third button never opens a script link in a window of its own.
    int32 before = WindowRoster::Get().Count();
    Click(LinkPoint(0), Z_TERTIARY_MOUSE_BUTTON);
    EXPECT_TRUE(Stays("script.html"));
    EXPECT_EQ(before, WindowRoster::Get().Count());
}

TEST_F(HTMLViewMouseTest, ImageMapsChooseTheAddressByThePlaceClicked)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("left.html"), "<TITLE>Left</TITLE>"));
    ASSERT_TRUE(WriteTestFile(mSite.File("right.html"), "<TITLE>Right</TITLE>"));
    const std::string client =
        "<TITLE>Map</TITLE><MAP NAME=sides><AREA SHAPE=RECT COORDS=\"0,0,99,99\" HREF=left.html>"
        "<AREA SHAPE=RECT COORDS=\"100,0,199,99\" HREF=right.html></MAP>"
        "<IMG SRC=none.gif WIDTH=200 HEIGHT=100 USEMAP=\"#sides\" BORDER=0>";
    Show("map.html", client);
    Click(ImagePoint(ZPoint(150, 50)));
    EXPECT_TRUE(ShowsPage("right.html")) << DocumentURL();
    Show("map.html", client);
    Click(ImagePoint(ZPoint(20, 50)));
    EXPECT_TRUE(ShowsPage("left.html")) << DocumentURL();
    // A server-side map: the place clicked within the picture rides in the address to the
    // server.
    PythonPeer server("static_http.py", {mSite.Path()});
    mBase = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    ASSERT_TRUE(WriteTestFile(mSite.File("where.html"), "<TITLE>Where</TITLE>"));
    Show("server.html",
        "<TITLE>Server map</TITLE><A HREF=where.html><IMG SRC=none.gif WIDTH=200 HEIGHT=100 ISMAP BORDER=0></A>");
    Click(ImagePoint(ZPoint(30, 40)));
    EXPECT_TRUE(WaitUntil([&] { return DocumentURL().rfind(URL("where.html") + "?", 0) == 0; })) << DocumentURL();
    EXPECT_EQ(URL("where.html") + "?30,40", DocumentURL());
}

TEST_F(HTMLViewMouseTest, TheLinkUnderThePointerShowsItsAddressAndTheLinkCursor)
{
    ASSERT_TRUE(WriteTestFile(mSite.File("next.html"), "<TITLE>Next</TITLE>Next page"));
    Show("links.html", "<TITLE>Links</TITLE><P>Text first<P><A HREF=next.html>the link</A> <A HREF=other.html>another</A>"
                       "<P>and text after it<P>and more");
    ZPoint link = LinkPoint(0);
    ZPoint other = LinkPoint(1);
    ASSERT_GE(other.x, 0);
    DisplayTest::MouseMoved(mWindow, link + ZPoint(0, 80));
    EXPECT_TRUE(StatusBecomes("")) << Status();
    DisplayTest::MouseMoved(mWindow, link);
    EXPECT_TRUE(StatusBecomes(URL("next.html"))) << Status();
    EXPECT_EQ(Z_CURSOR_ID_FOLLOW_LINK, app_cursor() ? app_cursor()->Id() : Z_CURSOR_ID_SYSTEM_DEFAULT);
    // From one link straight onto the next.
    DisplayTest::MouseMoved(mWindow, other);
    EXPECT_TRUE(StatusBecomes(URL("other.html"))) << Status();
    // Off the link: the status and the cursor go back.
    DisplayTest::MouseMoved(mWindow, link + ZPoint(0, 80));
    EXPECT_TRUE(StatusBecomes("")) << Status();
    EXPECT_EQ(Z_HAND_CURSOR, app_cursor());
    // Out of the view over the link's edge, and a page change under the pointer, end it too.
    DisplayTest::MouseMoved(mWindow, link);
    ASSERT_TRUE(StatusBecomes(URL("next.html"))) << Status();
    DisplayTest::MouseMoved(mWindow, ZPoint(link.x, -5));
    EXPECT_TRUE(StatusBecomes("")) << Status();
    DisplayTest::MouseMoved(mWindow, link);
    ASSERT_TRUE(StatusBecomes(URL("next.html"))) << Status();
    DisplayTest::Click(mWindow, link);
    ASSERT_TRUE(ShowsPage("next.html"));
    EXPECT_NE(URL("next.html"), Status());
    EXPECT_EQ(Z_HAND_CURSOR, app_cursor());
    EXPECT_FALSE(WithView([](HTMLView* view) { return view->IsShowingLink(); }));
}

TEST_F(HTMLViewMouseTest, TheScrollingKeysMoveTheFocusedPage)
{
    std::string page = "<TITLE>Long</TITLE>";
    for (int i = 0; i < 300; i++)
        page += "<P>Line " + std::to_string(i);
    Show("long.html", page);
    // A click on the page's text gives it the keyboard.
    Click(ZPoint(300, 200));
    auto value = [&] {
        DisplayTest::WaitUntilIdle(mWindow);
        return WithView([](HTMLView* view) { return view->Bar(Z_VERTICAL) ? view->Bar(Z_VERTICAL)->Value() : -1.0f; });
    };
    auto page_size = WithView([](HTMLView* view) {
        float small = 0, large = 0, min = 0, max = 0;
        view->Bar(Z_VERTICAL)->GetSteps(&small, &large);
        view->Bar(Z_VERTICAL)->GetRange(&min, &max);
        return std::pair<float, float>(large, max);
    });
    ASSERT_GT(page_size.first, 100);
    ASSERT_GT(page_size.second, 3 * page_size.first);
    const struct {
        const char* key;
        float expected;
    } steps[] = {
        {"\x1f", 12}, {"\x1f", 24}, {"\x1e", 12}, {"\x0c", 12 + page_size.first}, {" ", 12 + 2 * page_size.first},
        {"\x0b", 12 + page_size.first}, {"\x08", 12}, {"\x04", page_size.second}, {"\x01", 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE("key " + std::to_string(int(step.key[0])));
        DisplayTest::TypeKey(mWindow, step.key);
        EXPECT_FLOAT_EQ(step.expected, value());
        EXPECT_FLOAT_EQ(step.expected, WithView([](HTMLView* view) { return view->Bounds().top; }));
    }
}

}  // namespace
