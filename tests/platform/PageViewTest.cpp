// The offscreen bitmap pool and how a page view draws, scrolls and lays out its document.

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "document/Document.h"
#include "platform/OffscreenBitmaps.h"
#include "platform/PageView.h"
#include "tests/tools/PageRender.h"
#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/ScrollBar.h"
#include "zel/interface/Window.h"

namespace {

// Checks the bitmap pool by feeding Init invented machine figures, borrowing bitmaps with Request
// and handing them back with Finished. One test draws the same page directly and through the pool
// and compares the captured pixels. The scrolling tests render generated HTML in a window and read
// bars, bounds and document height while the window is locked. The pool's state is static and
// outlives a test, so its fixture has to reset it on both sides.
constexpr int64 kMHz = 1000000;

// With 4096-byte pages, 16384 pages are 64 MB and 8192 are 32 MB. Fields not set here stay zero.
system_info Machine(int64 clock, int64 pages)
{
    system_info machine = {};
    machine.cpu_clock_speed = clock;
    machine.max_pages = pages;
    machine.page_size = 4096;
    return machine;
}

// Each test starts with an empty pool, drawing directly, and leaves it so.
class OffscreenPool : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Also runs after a test that stopped at a failed assertion, so a bitmap still lent there
    // cannot affect the next test.
    static void Reset()
    {
        OffscreenBitmaps::Cleanup();
        OffscreenBitmaps::Init(OffscreenBitmaps::kDrawDirect, Machine(0, 0));
    }
};

// Init answers with the setting to keep: 0 and 1 come back unchanged, while 2 is settled to one of
// them from the machine's figures. At 200 MHz, 16384 pages give 1 and a single bitmap, but one
// page fewer gives 0. A setting of 1 allows two bitmaps even on the slow 32 MB machine.
TEST_F(OffscreenPool, TheSettingAndTheMachineDecideOnceWhetherToDrawOffscreen)
{
    struct Case {
        const char* name;
        int32 setting;
        int64 clock;
        int64 pages;
        int32 stored;
        int32 capacity;  // 0: drawing directly
    } cases[] = {
        {"automatic, 64 MB at 200 MHz", 2, 200 * kMHz, 16384, 1, 1},
        {"automatic, 32 MB", 2, 200 * kMHz, 8192, 0, 0},
        {"automatic, 16,383 pages", 2, 200 * kMHz, 16383, 0, 0},
        {"automatic, a slow processor", 2, 100 * kMHz, 65536, 0, 0},
        {"automatic, plenty of everything", 2, 2000 * kMHz, 65536, 1, 2},
        {"automatic, a clock that cannot be read", 2, 0, 65536, 1, 2},
        {"off whatever the machine", 0, 2000 * kMHz, 65536, 0, 0},
        {"on whatever the machine", 1, 100 * kMHz, 8192, 1, 2},
    };
    // The rows run without a reset between them, so each Init must also replace the previous
    // decision: the unreadable clock leaves a capacity of 2, and the next row must bring it down
    // to 0.
    for (const Case& c : cases) {
        EXPECT_EQ(OffscreenBitmaps::Init(c.setting, Machine(c.clock, c.pages)), c.stored) << c.name;
        EXPECT_EQ(OffscreenBitmaps::Enabled(), c.capacity > 0) << c.name;
        EXPECT_EQ(OffscreenBitmaps::Capacity(), c.capacity) << c.name;
    }
}

TEST_F(OffscreenPool, SmallAreasDrawDirectlyAndBitmapsAreLentOneAtATime)
{
    // These figures allow one bitmap, so a second request made while it is lent has to fail.
    OffscreenBitmaps::Init(OffscreenBitmaps::kDrawAutomatic, Machine(200 * kMHz, 16384));
    // The limit goes by area, not by side: 199 x 200 = 39,800 is refused and 200 x 200 = 40,000 is
    // lent, as is 300 x 150 = 45,000 below, although one of its sides is under 200.
    EXPECT_EQ(OffscreenBitmaps::Request(199, 200), nullptr);
    ZBitmap* bitmap = OffscreenBitmaps::Request(200, 200);
    ASSERT_NE(bitmap, nullptr);
    // Rectangles include their right and bottom edges, so this one covers 201 by 201 pixels.
    EXPECT_EQ(bitmap->Bounds(), ZRect(0, 0, 200, 200));
    ASSERT_EQ(bitmap->CountChildren(), 1);
    EXPECT_STREQ(bitmap->ChildAt(0)->Name(), "off");
    EXPECT_EQ(OffscreenBitmaps::Request(300, 300), nullptr) << "the only bitmap is lent";

    OffscreenBitmaps::Finished(bitmap);
    OffscreenBitmaps::Finished(bitmap);  // twice changes nothing
    // If the second Finished listed the bitmap as free again, two callers could later be lent the
    // same one.
    EXPECT_EQ(OffscreenBitmaps::CountFree(), 1);
    EXPECT_EQ(OffscreenBitmaps::CountLent(), 0);

    ZBitmap* grown = OffscreenBitmaps::Request(300, 150);
    ASSERT_NE(grown, nullptr);
    // The free bitmap was 200 by 200 and the request 300 by 150, so the sides become max(200, 300)
    // and max(200, 150).
    EXPECT_EQ(grown->Bounds(), ZRect(0, 0, 300, 200)) << "grown to the larger of each side";
    ASSERT_EQ(grown->CountChildren(), 1);
    // The view inside must grow with the bitmap, or the added columns on the right could not be
    // drawn into.
    EXPECT_EQ(grown->ChildAt(0)->Bounds().Width(), 300);
    OffscreenBitmaps::Finished(grown);
    ZBitmap* reused = OffscreenBitmaps::Request(250, 180);
    EXPECT_EQ(reused, grown) << "a large enough bitmap is reused as it is";
    OffscreenBitmaps::Finished(reused);
}

TEST_F(OffscreenPool, TwoBitmapsAtMostOnALargeMachine)
{
    // Asking for offscreen drawing outright makes the clock of 0 irrelevant.
    OffscreenBitmaps::Init(OffscreenBitmaps::kDrawOffscreen, Machine(0, 65536));
    ZBitmap* first = OffscreenBitmaps::Request(400, 400);
    ZBitmap* second = OffscreenBitmaps::Request(400, 400);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(OffscreenBitmaps::Request(400, 400), nullptr);
    // Both go back first, so the zero below shows Cleanup emptying a free list that held bitmaps.
    OffscreenBitmaps::Finished(first);
    OffscreenBitmaps::Finished(second);
    OffscreenBitmaps::Cleanup();
    EXPECT_EQ(OffscreenBitmaps::CountFree(), 0);
}

// Mixes faces, colours, a rule, a bordered table, a list and raised and lowered text, so the pixel
// comparison covers many kinds of drawing.
const char kPage[] =
    "<body bgcolor=#E0F0FF text=#202020><h1>Title</h1><p>Text in <b>bold</b>, <i>italic</i> and "
    "<tt>fixed</tt> faces, <u>underlined</u>, <font color=red>red</font>.<hr><table border=2 "
    "cellpadding=4><tr><td>cell<td>other cell</table><ul><li>one<li>two</ul>"
    "<p><font face=\"DejaVu Sans\" size=6>Face</font><sup>up</sup><sub>down</sub></body>";

std::unique_ptr<ZBitmap> Shown(const RenderedPage& page)
{
    return DisplayTest::Capture(page.Window());
}

bool SamePixels(const ZBitmap& a, const ZBitmap& b)
{
    // The sizes are compared first because memcmp reads the length of the first bitmap from both
    // buffers.
    return a.Bounds() == b.Bounds() && a.BitsLength() == b.BitsLength() &&
           memcmp(a.Bits(), b.Bits(), size_t(a.BitsLength())) == 0;
}

TEST_F(OffscreenPool, APageDrawnThroughABitmapEqualsThePageDrawnDirectly)
{
    std::string error;
    auto page = RenderedPage::FromHTML(kPage, 420, 300, &error);
    ASSERT_TRUE(page) << error;
    ASSERT_EQ(page->FitWindowToPage(), Z_OK);
    auto direct = Shown(*page);
    ASSERT_TRUE(direct);
    rgb_color background;
    // This point near the top right corner lies clear of the text. Finding the body colour there
    // shows that the page was really drawn, so the test cannot pass by comparing two blank
    // captures.
    ASSERT_TRUE(DisplayTest::PixelAt(*direct, 410, 2, &background));
    EXPECT_EQ(background, make_color(0xE0, 0xF0, 0xFF));

    OffscreenBitmaps::Init(OffscreenBitmaps::kDrawOffscreen, Machine(0, 65536));
    // The window is fitted again under the new setting, so both captures follow the same sequence
    // of calls.
    ASSERT_EQ(page->FitWindowToPage(), Z_OK);
    auto offscreen = Shown(*page);
    ASSERT_TRUE(offscreen);
    // A bitmap becomes free only after being requested and finished. Without this check the
    // comparison would also pass if both drawings had been direct.
    EXPECT_EQ(OffscreenBitmaps::CountFree(), 1) << "the page went through a pooled bitmap";
    EXPECT_TRUE(SamePixels(*direct, *offscreen));
}

// A paragraph of `count` short words: long when the page is narrow, short when it is wide.
std::string Words(int32 count)
{
    std::string html = "<body><p>";
    for (int32 i = 0; i < count; i++)
        html += "ab ";
    return html + "</body>";
}

// A page of `lines` paragraphs.
std::string LongPage(int32 lines)
{
    std::string html = "<body>";
    for (int32 i = 0; i < lines; i++)
        html += "<p>Line " + std::to_string(i);
    return html + "</body>";
}

class PageScroll : public testing::Test {
protected:
    // Gives back the page with its window unlocked, or null after recording a failure, so callers
    // must assert the result before using it. The window is 200 pixels high.
    std::unique_ptr<RenderedPage> Open(const std::string& html, PageScrolling scrolling, int32 width = 300)
    {
        std::string error;
        auto page = RenderedPage::FromHTML(html, width, 200, &error, scrolling);
        EXPECT_TRUE(page) << error;
        if (page) {
            page->Window()->Lock();
            page->View()->UpdateScrollBars();
            page->Window()->Unlock();
        }
        return page;
    }

    // Takes the document lock itself. Tests that already hold the window lock call it too, so the
    // order there is window first, then document.
    static float Height(RenderedPage& page)
    {
        page.GetDocument()->Lock();
        float height = page.GetDocument()->GetHeight();
        page.GetDocument()->Unlock();
        return height;
    }
};

TEST_F(PageScroll, ALongPageGetsAVerticalBarWhoseRangeIsWhatDoesNotFit)
{
    auto page = Open(LongPage(40), PageScrolling::AsNeeded);
    ASSERT_TRUE(page);
    ZWindow* window = page->Window();
    window->Lock();
    PageView* view = page->View();
    ZScrollBar* bar = view->Bar(Z_VERTICAL);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(view->Bar(Z_HORIZONTAL), nullptr);
    float min = -1, max = -1, small = 0, large = 0;
    bar->GetRange(&min, &max);
    bar->GetSteps(&small, &large);
    float frameHeight = view->Frame().Height();
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, Height(*page) - frameHeight);
    // The proportion is the share of the page that the view can show at once.
    EXPECT_FLOAT_EQ(bar->Proportion(), frameHeight / Height(*page));
    EXPECT_EQ(small, 12);
    EXPECT_EQ(large, frameHeight);
    // A window 300 pixels wide has a Width() of 299. The one-pixel inset on both sides takes 2 and
    // the bar 14, which leaves 283.
    EXPECT_EQ(view->Frame().Width(), 300 - 1 - 2 - 14) << "the bar takes 14 pixels from the view";
    // The view runs from 1 to 284, so the bar ends at 299, the right edge of the window.
    EXPECT_EQ(bar->Frame().right, view->Frame().right + 14 + 1);

    view->ScrollTo(ZPoint(0, 100000));
    EXPECT_EQ(view->Bounds().top, max) << "scrolling stops at the end of the range";
    view->ScrollTo(ZPoint(-50, -50));
    EXPECT_EQ(view->Bounds().LeftTop(), ZPoint(0, 0));
    window->Unlock();
}

TEST_F(PageScroll, BarsFollowTheScrollingTheViewWasMadeWith)
{
    struct Case {
        const char* name;
        int32 lines;
        PageScrolling scrolling;
        bool vertical;
    } cases[] = {
        {"a short page needs no bar", 2, PageScrolling::AsNeeded, false},
        {"a short main view keeps an inert vertical bar", 2, PageScrolling::VerticalAlways, true},
        {"a frame without scrolling never shows a bar", 40, PageScrolling::Never, false},
    };
    for (const Case& c : cases) {
        auto page = Open(LongPage(c.lines), c.scrolling);
        ASSERT_TRUE(page);
        page->Window()->Lock();
        ZScrollBar* bar = page->View()->Bar(Z_VERTICAL);
        EXPECT_EQ(bar != nullptr, c.vertical) << c.name;
        if (bar) {
            float min = -1, max = -1;
            bar->GetRange(&min, &max);
            // Only the short main view gets here as expected: its bar is present, but a maximum of
            // 0 leaves nowhere to scroll.
            EXPECT_EQ(max, 0) << c.name;
        }
        EXPECT_EQ(page->View()->Bar(Z_HORIZONTAL), nullptr) << c.name;
        page->Window()->Unlock();
    }
}

TEST_F(PageScroll, AWidePageGetsAHorizontalBarAndAlwaysModeShowsBoth)
{
    // Preformatted text does not wrap, so 200 letters in a row force the page wider than the view.
    auto page = Open("<body><pre>" + std::string(200, 'w') + "</pre></body>", PageScrolling::AsNeeded);
    ASSERT_TRUE(page);
    page->Window()->Lock();
    PageView* view = page->View();
    ZScrollBar* bar = view->Bar(Z_HORIZONTAL);
    ASSERT_NE(bar, nullptr);
    float min = -1, max = -1;
    bar->GetRange(&min, &max);
    page->GetDocument()->Lock();
    float used = page->GetDocument()->GetUsedWidth();
    page->GetDocument()->Unlock();
    EXPECT_GT(used, 1000);
    // The range counts 8 pixels beyond the used width before taking off what the view shows.
    EXPECT_EQ(max, used + 8 - view->Frame().Width());

    view->SetScrolling(kScrollModeAlways);
    EXPECT_NE(view->Bar(Z_VERTICAL), nullptr);
    view->SetScrolling(kScrollModeNever);
    EXPECT_EQ(view->Bar(Z_VERTICAL), nullptr);
    EXPECT_EQ(view->Bar(Z_HORIZONTAL), nullptr);
    EXPECT_EQ(view->Frame(), page->Window()->Bounds().InsetByCopy(1, 1)) << "the bars' room is given back";
    page->Window()->Unlock();
}

TEST_F(PageScroll, MakeVisibleScrollsOnlyWhenThePointIsTooCloseToTheEdge)
{
    auto page = Open(LongPage(60), PageScrolling::AsNeeded);
    ASSERT_TRUE(page);
    page->Window()->Lock();
    PageView* view = page->View();
    float bottom = view->Bounds().bottom;
    view->MakeVisible(0, bottom - 40);
    EXPECT_EQ(view->Bounds().top, 0);
    // Ten pixels from the bottom edge is too close, while forty was not. The view then moves until
    // the requested position is its top, not merely until it shows.
    view->MakeVisible(0, bottom - 10);
    EXPECT_EQ(view->Bounds().top, bottom - 10);
    float right = view->Bounds().right;
    // The point is close to the right edge, but there is no horizontal range to scroll through.
    // Its height is already the top of the view, so that does not move either.
    view->MakeVisible(right - 10, bottom - 10);
    EXPECT_EQ(view->Bounds().left, 0) << "the page is not wider than the view";
    page->Window()->Unlock();
}

TEST_F(PageScroll, ARecordedPositionIsRestoredOnceThePageIsLongEnoughAndOnlyOnce)
{
    // The view keeps this address and writes to it as it scrolls. Declared before the page, the
    // record is destroyed after it.
    ZPoint record;
    auto page = Open(Words(300), PageScrolling::AsNeeded);
    ASSERT_TRUE(page);
    ZWindow* window = page->Window();
    window->Lock();
    PageView* view = page->View();
    view->SetScrollRecord(&record);
    // The -1 requests no horizontal position, so only the 900 waits to be restored.
    view->SetRestorePosition(-1, 900);
    view->UpdateScrollBars();
    EXPECT_EQ(view->Bounds().top, 0) << "the page is not long enough yet";

    // Narrower, the same text is much longer.
    window->ResizeTo(90, 199);
    // Makes sure that 900 lies within the range after the resize; otherwise the position below
    // could not be reached.
    ASSERT_GT(Height(*page) - view->Frame().Height(), 900);
    EXPECT_EQ(view->Bounds().top, 900);
    EXPECT_EQ(record, ZPoint(0, 900)) << "the history follows the view";

    view->ScrollTo(ZPoint(0, 10));
    // Narrower still, the page has room for 900 as before, so the view stays at 10 only if the
    // restore was used up.
    window->ResizeTo(80, 199);
    EXPECT_EQ(view->Bounds().top, 10) << "a resize keeps the place shown, not the old restore";
    window->Unlock();
}

TEST_F(PageScroll, APageThatShrinksBelowTheViewScrollsBackToTheTop)
{
    auto page = Open(Words(60), PageScrolling::AsNeeded);
    ASSERT_TRUE(page);
    ZWindow* window = page->Window();
    window->Lock();
    PageView* view = page->View();
    ASSERT_EQ(view->Bar(Z_VERTICAL), nullptr);
    window->ResizeTo(70, 199);
    ASSERT_NE(view->Bar(Z_VERTICAL), nullptr);
    view->ScrollTo(ZPoint(0, 40));
    ASSERT_EQ(view->Bounds().top, 40);
    // Clears any position waiting to be restored, so the resize has only the place shown to go by.
    view->SetRestorePosition(-1, -1);
    // Back at the original width of 300 pixels the text fits again, and an offset of 40 would
    // leave the view scrolled with no bar to return by.
    window->ResizeTo(299, 199);
    EXPECT_EQ(view->Bar(Z_VERTICAL), nullptr);
    EXPECT_EQ(view->Bounds().top, 0);
    window->Unlock();
}

TEST_F(PageScroll, ARelayoutMessageLaysTheDocumentOutAgainThoughTheFrameIsTheSame)
{
    auto page = Open(Words(60), PageScrolling::AsNeeded);
    ASSERT_TRUE(page);
    ZWindow* window = page->Window();
    window->Lock();
    // Laid out narrower than the view by hand: only a relayout of its own brings it back.
    page->View()->RealRelayoutView(60, false);
    float narrow = Height(*page);
    // The window's own thread handles the message and needs this lock, so holding it while waiting
    // for idle would block both.
    window->Unlock();
    ZMessage relayout(PageView::kRelayoutView);
    ASSERT_EQ(ZMessenger(page->View(), window).SendMessage(&relayout), Z_OK);
    ASSERT_EQ(DisplayTest::WaitUntilIdle(window), Z_OK);
    // Laid out at the view's full width again, the 60 words need fewer lines than at 60 pixels.
    EXPECT_LT(Height(*page), narrow);
}

}  // namespace
