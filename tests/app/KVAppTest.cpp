// The application's small helpers: byte sizes, command-line arguments as URLs, new windows
// placed clear of each other, and the built-in named resources.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/KVApp.h"
#include "app/Kiravo.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitUntil.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/Screen.h"
#include "zel/interface/Window.h"
#include "zel/interface/WindowRoster.h"

namespace {

// The rows stand on both sides of each change of unit. 1535 is just under 1.5 × 1024 and rounds
// down to 1K, while 1536 is exactly 1.5K and rounds up to 2K. 1048575 is one byte short of a
// megabyte, so it is still counted in K and rounds to 1024K; the next byte switches to MB with one
// decimal. Just the value 1 takes the singular, and a negative size stays in bytes.
TEST(ByteSizeStr, FormatsEachRange)
{
    struct Case {
        int32 size;
        const char* text;
    } cases[] = {{0, "0 bytes"}, {1, "1 byte"}, {2, "2 bytes"}, {-5, "-5 bytes"}, {1023, "1023 bytes"},
        {1024, "1K"}, {1535, "1K"}, {1536, "2K"}, {1048575, "1024K"}, {1048576, "1.0 MB"}, {15 * 1048576 / 10, "1.5 MB"}};
    for (const Case& c : cases) {
        ZString text;
        ByteSizeStr(c.size, text);
        EXPECT_STREQ(c.text, text.String()) << c.size;
    }
}

TEST(ArgumentToURL, PathsBecomeEscapedFileURLs)
{
    char directory[1024];
    ASSERT_NE(nullptr, getcwd(directory, sizeof directory));
    // A relative argument is resolved against the working directory, so the expected URL is built
    // at run time. The directory goes in unescaped, which means the row for "page.html" holds when
    // the path of the working directory has no character that needs escaping.
    std::string here = std::string("file://") + directory;
    struct Case {
        const char* argument;
        std::string url;
    } cases[] = {
        {"/tmp/a page.html", "file:///tmp/a%20page.html"},
        {"page.html", here + "/page.html"},
        {"http://example.test/x y", "http://example.test/x y"},  // a URL is taken as it is
        {"ftp://host/pub/", "ftp://host/pub/"},
        {"/tmp/100%.html", "file:///tmp/100%25.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.url, Kiravo::ArgumentToURL(c.argument).String()) << c.argument;
}

// A file whose name holds '#', '?' or ';' is opened as that file; a path naming no file
// keeps its '#' as the start of a fragment.
TEST(ArgumentToURL, NamesOfExistingFilesAreEscapedWhole)
{
    // The files have to exist before the conversion, because existence decides how '#' is read:
    // "a#b.html" is there and becomes "a%23b.html", while "gone.html#top" is never written and
    // keeps its '#'.
    TempDir site;
    for (const char* name : {"a#b.html", "q?x.html", "s;t.html"})
        ASSERT_TRUE(WriteTestFile(site.File(name), "<P>here"));
    struct Case {
        std::string argument;
        std::string url;
    } cases[] = {
        {site.File("a#b.html"), "file://" + site.Path() + "/a%23b.html"},
        {site.File("q?x.html"), "file://" + site.Path() + "/q%3Fx.html"},
        {site.File("s;t.html"), "file://" + site.Path() + "/s%3Bt.html"},
        {site.File("gone.html#top"), "file://" + site.Path() + "/gone.html#top"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.url, Kiravo::ArgumentToURL(c.argument.c_str()).String()) << c.argument;
}

TEST(PositionWindowRect, CascadesNewWindowsClearOfOpenOnes)
{
    ZRect requested(50, 50, 450, 350);
    std::vector<ZWindow*> windows;
    std::vector<ZRect> frames;
    // Each window is shown before the next frame is asked for, so the next call finds it in the
    // way. The same request at 50, 50 therefore gives corners at 50, 75, 100 and 125.
    for (int i = 0; i < 4; i++) {
        ZRect frame = requested;
        // The rectangle is changed in place, so a copy is passed and the request stays the same
        // for every round.
        PositionWindowRect(&frame);
        frames.push_back(frame);
        auto* window = new ZWindow(frame, "cascade", Z_DOCUMENT_WINDOW, 0);
        window->Show();
        windows.push_back(window);
    }
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(50 + 25 * i, frames[i].left) << i;
        EXPECT_EQ(50 + 25 * i, frames[i].top) << i;
        EXPECT_EQ(frames[i].Width(), requested.Width());
    }
    // A window must be locked before Quit. Closing them here also keeps them from pushing aside
    // the frames that later tests ask for.
    for (ZWindow* window : windows) {
        if (window->Lock())
            window->Quit();
    }
}

TEST(PositionWindowRect, KeepsFramesOnTheScreen)
{
    ZRect screen = ZScreen().Frame();
    // The frame starts inside the screen and reaches 300 past its right and bottom edges. It is
    // cut, not moved: on a screen whose right edge is 1000, left stays at 900 and right goes from
    // 1300 to 992, leaving a margin of 8.
    ZRect frame(screen.right - 100, screen.bottom - 100, screen.right + 300, screen.bottom + 300);
    PositionWindowRect(&frame);
    EXPECT_EQ(screen.right - 8, frame.right);
    EXPECT_EQ(screen.bottom - 8, frame.bottom);
    EXPECT_EQ(screen.right - 100, frame.left);
}

TEST(PositionWindowRect, EndsWhenTheScreenIsFullOfWindows)
{
    // Windows on every place the cascade could try: the walk must still end.
    std::vector<ZWindow*> windows;
    ZRect screen = ZScreen().Frame();
    // The grid uses the cascade's own step of 25, so each step from the corner lands on a window
    // already open. There are 16 columns, from 0 to 375, and with a screen bottom of 767 each has
    // 31 rows, from 0 to 750. Multiples of 25 are exact in a float, so the loops do not drift.
    for (float left = 0; left < 400; left += 25) {
        for (float top = 0; top <= screen.bottom; top += 25) {
            auto* window = new ZWindow(ZRect(left, top, left + 100, top + 100), "full", Z_DOCUMENT_WINDOW, 0);
            window->Show();
            windows.push_back(window);
        }
    }
    ZRect frame(0, 0, 100, 100);
    PositionWindowRect(&frame);
    // Returning from the call is the main result; no free place exists, so the frame is only
    // required to stay within the right edge.
    EXPECT_LE(frame.right, screen.right);
    for (ZWindow* window : windows) {
        if (window->Lock())
            window->Quit();
    }
}

TEST(GetNamedResource, ServesTheBuiltInPagesAndIcons)
{
    for (const char* name : {"Startup.html", "About.html", "Folder.gif", "Text.gif", "Divider.gif", "UpArrow.gif",
             "HTML.gif", "Image.gif", "Mov.gif", "File.gif"}) {
        size_t size = 0;
        // The caller owns the returned block and releases it with free. Holding it in a unique_ptr
        // frees it even when an assertion leaves the test early.
        std::unique_ptr<void, decltype(&free)> data(GetNamedResource(name, &size), free);
        ASSERT_NE(nullptr, data.get()) << name;
        EXPECT_GT(size, 0u) << name;
    }
    // Starting from 99 shows that a failed lookup writes 0 to the size and does not leave it
    // untouched.
    size_t size = 99;
    EXPECT_EQ(nullptr, GetNamedResource("Missing.html", &size));
    EXPECT_EQ(0u, size);
}

}  // namespace

// The application's simple alert: the text in an alert window, answered here by script;
// "--ezdebug" keeps it silent.
TEST(SimpleAlertWindow, ShowsTheTextUnlessDebugging)
{
    if (std::string(DisplayTest::BackEndName()) != "offscreen")
        GTEST_SKIP() << "answers are scripted on the offscreen display only";
    struct Case {
        const char* name;
        bool debugging;
        std::vector<std::string> shown;
    } cases[] = {
        {"normal", false, {"Could not open file:///gone.html"}},
        {"--ezdebug", true, {}},
    };
    // SimpleAlert goes through a hook shared by the whole process, so the hook found here is put
    // back at the end for the tests that follow.
    SimpleAlertHook before = GetSimpleAlertHook();
    SetSimpleAlertHook(ShowSimpleAlertWindow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gEZDebug = c.debugging;
        DisplayTest::ScriptAlertAnswers({0});
        SimpleAlert("Could not open file:///gone.html");
        EXPECT_EQ(DisplayTest::TakeScriptedAlertTexts(), c.shown);
        // The debugging row shows no alert and so uses no answer; emptying the script keeps that
        // answer from reaching a later alert.
        DisplayTest::ScriptAlertAnswers({});
    }
    gEZDebug = false;
    SetSimpleAlertHook(before);
}
