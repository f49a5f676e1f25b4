// The document: what Idle and Stop ask of the view, refresh, fragments, the mouse, its locks,
// its title, images and blinking text, and documents made from resources.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/Parser.h"
#include "foundation/UResource.h"
#include "tests/document/BuilderTestSupport.h"
#include "zel/kernel/Clock.h"

namespace {

// Idle and Stop overwrite the rectangle they are given with the area to redraw, so tests pass a
// copy of this one.
const ZRect kView(0, 0, 640, 480);
const ZRect kWholePage(0, 0, DocumentGlyph::kWholePage, DocumentGlyph::kWholePage);

class DocumentIdle : public BuilderFixture {
protected:
    // The virtual clock goes in before the document exists, so that times the document takes come
    // from it. TearDown puts the real clock back only after the document is gone, because mClock
    // dies with the fixture.
    void SetUp() override
    {
        ZSetClock(&mClock);
        BuilderFixture::SetUp();
        mDocument->Layout(640);
    }
    void TearDown() override
    {
        BuilderFixture::TearDown();
        ZSetClock(nullptr);
    }

    // Idles over a fresh copy of the view. On return, rect holds what Idle left in that copy,
    // which tests read as the area to redraw.
    int32 Idle(ZRect* rect = nullptr)
    {
        ZRect view = kView;
        int32 result = mDocument->Idle(&view);
        if (rect)
            *rect = view;
        return result;
    }

    ZVirtualClock mClock;
};

TEST_F(DocumentIdle, AnswersLaterRedrawOrNothing)
{
    Build("first<br>", End::Open);
    EXPECT_EQ(Idle(), kIdleLater) << "the open line waits for more";
    Build("second<b>", End::Open);
    ZRect rect;
    EXPECT_EQ(Idle(&rect), kIdleRedraw);
    EXPECT_EQ(rect, ZRect(0, 0, 624, 20)) << "the finished first line, with the margin above it";
    EXPECT_EQ(Idle(), kIdleLater);
    Build("");
    EXPECT_EQ(Idle(&rect), kIdleRedraw);
    EXPECT_EQ(rect, ZRect(0, 20, 56, 32)) << "the alignment marks of the end stand at 0";
    EXPECT_EQ(Idle(), kIdleNothing);
}

// The clock counts microseconds, so 499'999 is still too early and one more makes the half second.
// The page is then painted without its background, and painted whole a second time when the image
// completes.
TEST_F(DocumentIdle, ASlowBackgroundHoldsTheFirstPaintHalfASecond)
{
    Build("<body background=bg.gif>text");
    ASSERT_EQ(Made().images.size(), 1u);
    FakeImage* background = Made().images[0];
    EXPECT_EQ(background->src, "http://h.test/dir/bg.gif");
    EXPECT_EQ(background->loads, 1);
    EXPECT_EQ(mDocument->GetRootGlyph()->GetBGImage(), background);
    EXPECT_EQ(Idle(), kIdleLater);
    mClock.Advance(499'999);
    EXPECT_EQ(Idle(), kIdleLater);
    mClock.Advance(1);
    ZRect rect;
    EXPECT_EQ(Idle(&rect), kIdleRedraw);
    EXPECT_EQ(rect, kWholePage);
    EXPECT_EQ(Idle(), kIdleNothing);
    background->complete = true;
    EXPECT_EQ(Idle(&rect), kIdleRedraw);
    EXPECT_EQ(rect, kWholePage);
    EXPECT_EQ(Idle(), kIdleNothing);
}

// The setting is made before the page is built, so the body gets no background image and the first
// Idle paints without the clock moving.
TEST_F(DocumentIdle, HiddenBackgroundImagesHoldNothingBack)
{
    mDocument->ShowBGImages(ImageDisplay::Hidden);
    Build("<body background=bg.gif>text");
    EXPECT_EQ(mDocument->GetRootGlyph()->GetBGImage(), nullptr);
    EXPECT_EQ(Idle(), kIdleRedraw);
    EXPECT_EQ(Idle(), kIdleNothing);
}

// The delay is in seconds and the clock in microseconds: 5 seconds are up at 4'999'999 + 1.
// Handing out the URL uses the refresh up, which leaves the time at -1 and makes a second call
// answer false. The URL comes back resolved against the base.
TEST_F(DocumentIdle, RefreshFiresOnceItsDelayHasPassed)
{
    mDocument->SetRefreshURL("now.html");
    mDocument->SetRefreshTime(0);
    ZString url;
    EXPECT_TRUE(mDocument->GetRefreshURL(url));
    EXPECT_STREQ(url.String(), "http://h.test/dir/now.html");
    EXPECT_FALSE(mDocument->GetRefreshURL(url)) << "only once";
    mDocument->SetRefreshURL("later.html");
    mDocument->SetRefreshTime(5);
    mClock.Advance(4'999'999);
    EXPECT_FALSE(mDocument->GetRefreshURL(url));
    mClock.Advance(1);
    EXPECT_TRUE(mDocument->GetRefreshURL(url));
    EXPECT_STREQ(url.String(), "http://h.test/dir/later.html");
    EXPECT_EQ(mDocument->GetRefreshTime(), -1);
}

// Drawing needs both a final position and a pending update. Image a has both and is drawn once; b
// has an update but no final position; c has the position but nothing to update, so it is idled
// without being drawn.
TEST_F(DocumentIdle, ImagesIdleAndDrawTheirUpdatesOnceTheirPositionIsFinal)
{
    Build("<img src=a.gif><img src=b.gif><img src=c.gif>");
    ASSERT_EQ(Made().images.size(), 3u);
    FakeImage* a = Made().images[0];
    FakeImage* b = Made().images[1];
    FakeImage* c = Made().images[2];
    a->positionFinal = true;
    a->update.Invalidate(ZRect(8, 8, 28, 18));
    b->update.Invalidate(ZRect(28, 8, 48, 18));
    c->positionFinal = true;
    Idle();
    EXPECT_EQ(a->idles, 1);
    EXPECT_EQ(c->idles, 1);
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 0);
    EXPECT_EQ(c->draws, 0);
}

// An image whose size is known only once it has idled, as a failed image takes its size.
class SizedWhenIdled : public FakeImage {
public:
    // Layout cannot pass this image until Idle has reached it once, which makes the fake's idle
    // count the switch.
    bool ReadyForLayout() override { return idles > 0; }
};

class DocumentIdleSizing : public DocumentIdle {
protected:
    DocumentServices Services() override
    {
        DocumentServices services = FakeServices();
        // Only the image factory is replaced. The images still go into the shared record, which
        // can hold them because they derive from FakeImage.
        services.newImage = [](ConnectionManager*, bool, ZMessenger*, Document*) -> Glyph* {
            auto* image = new SizedWhenIdled;
            Made().images.push_back(image);
            return image;
        };
        return services;
    }
};

// The image's end may be the last notice the page gets: the pass that follows it must lay
// out past the image, or the rest of the page is never laid out nor shown.
TEST_F(DocumentIdleSizing, APassLaysOutPastAnImageThatTookItsSizeWhenIdled)
{
    Build("before<br><img src=a.gif><br>after<br>end");
    ZRect rect;
    EXPECT_EQ(Idle(&rect), kIdleRedraw);
    // If layout had stopped before the image, the height would be that of one line, 8 + 12 = 20.
    // The second Idle must find nothing left to do and leave the height as it was.
    float height = mDocument->GetHeight();
    EXPECT_GT(height, 40) << "all four lines";
    EXPECT_GT(rect.bottom, 40) << "and all of them redrawn";
    EXPECT_EQ(Idle(), kIdleNothing);
    EXPECT_EQ(mDocument->GetHeight(), height);
}

class DocumentImages : public BuilderFixture {};

// Hiding aborts both images, and showing them again resets a and loads each a second time. An
// image that arrives while images are hidden is aborted straight away and its load count stays 0.
TEST_F(DocumentImages, HiddenImagesAreAbortedAndShownOnesLoadInOrder)
{
    Build("<img src=a.gif><img src=b.gif>");
    FakeImage* a = Made().images[0];
    FakeImage* b = Made().images[1];
    EXPECT_EQ(a->loads, 1);
    mDocument->ShowImages(ImageDisplay::Hidden);
    EXPECT_EQ(a->aborts, 1);
    EXPECT_EQ(b->aborts, 1);
    mDocument->ShowImages(ImageDisplay::Shown);
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(a->loads, 2);
    EXPECT_EQ(b->loads, 2);
    mDocument->ShowImages(ImageDisplay::Hidden);
    Build("<img src=c.gif>");
    EXPECT_EQ(Made().images[2]->loads, 0);
    EXPECT_EQ(Made().images[2]->aborts, 1);
}

// The page is laid out and idled first so that the image has a place to redraw. Stop narrows the
// view to the image's own area, 20 by 10 from the margin of 8, and a second Stop finds no image to
// abort.
TEST_F(DocumentImages, StoppingRedrawsTheImagesItAborted)
{
    Build("<img src=a.gif>");
    ZRect rect = kView;
    mDocument->Layout(640);
    mDocument->Idle(&rect);
    rect = kView;
    EXPECT_EQ(mDocument->Stop(&rect), kIdleRedraw);
    EXPECT_EQ(rect, ZRect(8, 8, 28, 18));
    rect = kView;
    EXPECT_EQ(mDocument->Stop(&rect), kIdleNothing) << "nothing left to abort";
}

class Fragments : public BuilderFixture {
protected:
    DocumentServices Services() override
    {
        DocumentServices services = FakeServices();
        services.hasBeenVisited = [](const char* url) { return strcmp(url, "http://h.test/dir/seen.html") == 0; };
        return services;
    }
};

// The anchors are placed by hand, so the tops are known without a layout. Names differ by case,
// and -1 means that no anchor has the name.
TEST_F(Fragments, AreFoundByTheirExactName)
{
    Build("<a name=Top>x</a><a name=top>y</a>");
    Made().anchors[0]->Place(0, 100, 10, 10);
    Made().anchors[1]->Place(0, 200, 10, 10);
    EXPECT_EQ(mDocument->GetFragmentTop("top"), 200);
    EXPECT_EQ(mDocument->GetFragmentTop("Top"), 100);
    EXPECT_EQ(mDocument->GetFragmentTop("TOP"), -1);
}

TEST_F(Fragments, LinksWithinThePageAreNeitherResolvedNorMarkedVisited)
{
    Build("<a href=#seen.html>a</a><a href=seen.html>b</a><a href=new.html>c</a>");
    EXPECT_EQ(Made().anchors[0]->href, "#seen.html");
    EXPECT_FALSE(Made().anchors[0]->visited);
    EXPECT_EQ(Made().anchors[1]->href, "http://h.test/dir/seen.html");
    EXPECT_TRUE(Made().anchors[1]->visited);
    EXPECT_FALSE(Made().anchors[2]->visited);
}

// The mouse over two links, an image map and an image, with a selection beside them.
class Mouse : public BuilderFixture {
protected:
    DocumentServices Services() override
    {
        DocumentServices services = FakeServices();
        services.newSelection = []() -> PageSelection* {
            auto* selection = new FakeSelection;
            selection->log = &SelectionLog();
            return selection;
        };
        return services;
    }

    // Glyphs are placed by hand in a row at x = 0, 20 and 40, each 10 wide, with gaps between
    // them. The image lies over the first link, so a press at 5, 5 can hit both.
    void SetUp() override
    {
        SelectionLog().clear();
        BuilderFixture::SetUp();
        Build("<a href=one.html>1</a><a href=two.html target=t>2</a><a href=map.html>m</a><img src=i.gif>");
        Made().anchors[0]->Place(0, 0, 10, 10);
        Made().anchors[1]->Place(20, 0, 10, 10);
        Made().anchors[2]->Place(40, 0, 10, 10);
        Made().anchors[2]->imageMap = true;
        Made().images[0]->Place(0, 0);
    }

    // A static log, since the factory lambda captures nothing. It outlives each test, which is why
    // SetUp clears it first.
    static std::vector<std::string>& SelectionLog()
    {
        static std::vector<std::string> log;
        return log;
    }
};

// One mouse event and the answer expected from the document. In the table, 1 is entering a link
// and 3 leaving it, 6 a held link and 7 a click on it, 4 and 5 a selection under way and ended, 9
// a press that also counts images, and 0 nothing to report.
struct MouseStep {
    char operation;  // 'd' down, 'i' down over images too, 'm' move, 'u' up
    float x;
    float y;
    int32 result;
};

struct MouseCase {
    const char* name;
    std::vector<MouseStep> steps;
};

// Each case runs as its own test with a newly built document, so no pressed or hovered state
// carries over from one case to the next.
class MouseStates : public Mouse, public testing::WithParamInterface<MouseCase> {};

TEST_P(MouseStates, FollowTheMouse)
{
    int32 step = 0;
    for (const MouseStep& s : GetParam().steps) {
        // Any letter other than d, i and m is taken as a release.
        int32 result = s.operation == 'd'   ? mDocument->MouseDown(s.x, s.y, false)
                       : s.operation == 'i' ? mDocument->MouseDown(s.x, s.y, true)
                       : s.operation == 'm' ? mDocument->MouseMove(s.x, s.y)
                                            : mDocument->MouseUp(s.x, s.y);
        EXPECT_EQ(result, s.result) << "step " << step;
        step++;
    }
}

// A held link keeps answering 6 even when the mouse has moved off it, and the place of the release
// decides between 7 and 0. After a press that counted images, the release gives 0 but the next
// move over the spot gives 9 again. Moving within a plain link gives 0, while an image map gives 1
// for each move. The case names become test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Table, MouseStates,
    testing::Values(
        MouseCase{"ClickOnALink", {{'d', 5, 5, 6}, {'m', 6, 6, 6}, {'u', 5, 5, 7}, {'m', 100, 100, 0}}},
        MouseCase{"ReleaseBesideTheLink", {{'d', 5, 5, 6}, {'m', 15, 5, 6}, {'u', 15, 5, 0}}},
        MouseCase{"PressALinkAndItsImage", {{'i', 5, 5, 9}, {'m', 6, 6, 9}, {'u', 5, 5, 0}, {'m', 5, 5, 9}}},
        MouseCase{"ImagesCountOnlyWhenAsked", {{'d', 5, 5, 6}, {'u', 5, 5, 7}}},
        MouseCase{"SelectText", {{'d', 100, 100, 4}, {'m', 120, 100, 4}, {'u', 120, 100, 5}, {'m', 300, 300, 0}}},
        MouseCase{"HoverEnterMoveLeave",
            {{'m', 5, 5, 1}, {'m', 6, 6, 0}, {'m', 25, 5, 1}, {'m', 100, 100, 3}, {'m', 100, 100, 0}}},
        MouseCase{"AnImageMapIsAskedAgain", {{'m', 45, 5, 1}, {'m', 46, 5, 1}, {'m', 5, 5, 1}}},
        MouseCase{"UpWithoutDownDoesNothing", {{'u', 5, 5, 0}, {'m', 5, 5, 1}, {'u', 5, 5, 0}}}),
    [](const testing::TestParamInfo<MouseCase>& info) { return info.param.name; });

// Pressing turns the highlight on and releasing turns it off. GetAnchor hands the click over and
// forgets it: the second call gives nullptr and empties the URL.
TEST_F(Mouse, AClickedLinkGivesItsURLOnce)
{
    mDocument->MouseDown(25, 5, false);
    EXPECT_EQ(Made().anchors[1]->hilites, (std::vector<int32>{1}));
    mDocument->MouseUp(25, 5);
    EXPECT_EQ(Made().anchors[1]->hilites, (std::vector<int32>{1, 0}));
    ZString url;
    ZString target;
    EXPECT_EQ(mDocument->GetAnchor(url, target), Made().anchors[1]);
    EXPECT_STREQ(url.String(), "http://h.test/dir/two.html");
    EXPECT_STREQ(target.String(), "t");
    EXPECT_EQ(mDocument->GetAnchor(url, target), nullptr);
    EXPECT_STREQ(url.String(), "");
}

// The four entries are the press, the move off to x = 15, the return to 5 and the release outside.
TEST_F(Mouse, APressedLinkIsHighlightedWhileTheMouseIsOverIt)
{
    mDocument->MouseDown(5, 5, false);
    mDocument->MouseMove(15, 5);
    mDocument->MouseMove(5, 5);
    mDocument->MouseUp(15, 5);
    EXPECT_EQ(Made().anchors[0]->hilites, (std::vector<int32>{1, 0, 1, 0}));
    ZString url;
    ZString target;
    EXPECT_EQ(mDocument->GetAnchor(url, target), nullptr) << "released beside it: no click";
}

// When the link's own handler runs, entering answers 0 instead of 1, though the enter is still
// counted. The second link has no handler running, so it answers 1, and the first one is told that
// the mouse left.
TEST_F(Mouse, AHandlerThatRunsKeepsTheStatusText)
{
    Made().anchors[0]->handlerRuns = true;
    EXPECT_EQ(mDocument->MouseMove(5, 5), 0);
    EXPECT_EQ(Made().anchors[0]->enters, 1);
    EXPECT_EQ(mDocument->MouseMove(25, 5), 1);
    EXPECT_EQ(Made().anchors[0]->leaves, 1);
}

// The flag picks what to ask for: false gives the link and its bounds, true the image. Both lie at
// 5, 5, and the press there counts images, so the last call gives i.gif and not one.html. The
// press on empty space in between goes to the selection.
TEST_F(Mouse, TellsTheURLUnderTheMouse)
{
    mDocument->MouseMove(25, 5);
    ZString url;
    ZRect bounds;
    mDocument->MouseURL(url, false, &bounds);
    EXPECT_STREQ(url.String(), "http://h.test/dir/two.html");
    EXPECT_EQ(bounds, ZRect(20, 0, 30, 10));
    mDocument->MouseDown(100, 100, false);
    mDocument->MouseUp(100, 100);
    EXPECT_EQ(SelectionLog(), (std::vector<std::string>{"down", "up"}));
    mDocument->MouseDown(5, 5, true);
    mDocument->MouseURL(url, true, nullptr);
    EXPECT_STREQ(url.String(), "http://h.test/dir/i.gif");
}

class WindowedDocument : public BuilderFixture {
protected:
    // The port keeps a pointer to mView. That holds because SetUp makes the port after the
    // fixture's members exist, and TearDown releases the document before they go.
    TextDrawPort* MakePort() override { return new WindowedPort<TextDrawPort>(&mView); }

    ViewLog mView;
};

// When the window lock fails, the document must not stay locked, and the window must not be
// unlocked either, so the unlock count stays at 1.
TEST_F(WindowedDocument, TakesTheWindowThenTheDocumentOrNeither)
{
    EXPECT_TRUE(mDocument->LockDocAndWindow());
    EXPECT_TRUE(mDocument->IsLocked());
    EXPECT_EQ(mView.windowLocks, 1);
    mDocument->UnlockDocAndWindow();
    EXPECT_FALSE(mDocument->IsLocked());
    EXPECT_EQ(mView.windowUnlocks, 1);
    mView.lockFails = true;
    EXPECT_FALSE(mDocument->LockDocAndWindow());
    EXPECT_FALSE(mDocument->IsLocked());
    EXPECT_EQ(mView.windowUnlocks, 1);
}

// The lock fails for the whole of Build, so the red background and the link are dropped and the
// colour stays 0xFFFFFF.
TEST_F(WindowedDocument, StepsThatNeedTheWindowAreSkippedWithoutIt)
{
    mView.lockFails = true;
    Build("<body bgcolor=red><a href=x>x</a>text");
    EXPECT_TRUE(mDocument->IsOpen()) << "the end of parsing needs the window";
    EXPECT_EQ(mDocument->GetBGColor(), 0xFFFFFF);
    EXPECT_EQ(mDocument->GetNextAnchor(nullptr), nullptr);
    EXPECT_NE(FindText("text"), nullptr) << "text needs the document alone";
}

// Layout and Idle come first so that the blinking text has a position. Only that text is
// invalidated: five characters 8 wide from the margin give 8 to 48, in a line from 8 to 20, and
// "still" beside it is left out.
TEST_F(WindowedDocument, BlinkingTextIsRedrawnInTheView)
{
    Build("<blink>blink</blink>still");
    mDocument->Layout(640);
    ZRect view = kView;
    mDocument->Idle(&view);
    EXPECT_TRUE(mDocument->NeedsBlink());
    mDocument->DoBlink();
    EXPECT_EQ(mView.blinkPhases, 1);
    ASSERT_EQ(mView.invalidated.size(), 1u);
    EXPECT_EQ(mView.invalidated[0], ZRect(8, 8, 48, 20));
}

class DocumentText : public BuilderFixture {};

// Without a window, LockDocAndWindow succeeds on the document's lock alone, while LockWindow by
// itself answers false. Here find_thread(nullptr) gives the id of the calling thread.
TEST_F(DocumentText, LocksItselfAloneWithoutAWindow)
{
    EXPECT_TRUE(mDocument->LockDocAndWindow());
    EXPECT_TRUE(mDocument->IsLocked());
    EXPECT_EQ(mDocument->LockingThread(), find_thread(nullptr));
    mDocument->UnlockDocAndWindow();
    EXPECT_FALSE(mDocument->IsLocked());
    EXPECT_FALSE(mDocument->LockWindow());
}

// The count is in bytes, not characters.
struct TitleCase {
    std::string title;
    size_t kept;
};

// A title keeps at most 127 bytes and is not cut inside a UTF-8 character. With 126 letters and a
// two-byte character, 128 bytes in all, a cut at 127 would split the character, so 126 are kept.
// With 125 letters and a three-byte character the cut falls back to 125.
TEST_F(DocumentText, TitlesAreCutAtACharacterBoundary)
{
    const std::string e = "\xc3\xa9";
    const TitleCase cases[] = {{std::string(127, 'a'), 127}, {std::string(128, 'a'), 127},
        {std::string(125, 'a') + e, 127}, {std::string(126, 'a') + e, 126},
        {std::string(124, 'a') + "\xe2\x82\xac" + "b", 127}, {std::string(125, 'a') + "\xe2\x82\xac", 125},
        {"", 0}};
    for (const TitleCase& c : cases) {
        mDocument->SetTitle(c.title.c_str());
        EXPECT_EQ(std::string(mDocument->GetTitle()), c.title.substr(0, c.kept)) << c.title.size();
    }
}

// An empty URL gives the base itself, a relative one is worked out from the base's directory, and
// one with its own scheme stays as it is.
TEST_F(DocumentText, ResolvesAgainstItsBase)
{
    ZString url;
    mDocument->ResolveURL(url, "");
    EXPECT_STREQ(url.String(), "http://h.test/dir/page.html");
    mDocument->ResolveURL(url, "../up.html");
    EXPECT_STREQ(url.String(), "http://h.test/up.html");
    mDocument->ResolveURL(url, "ftp://f.test/x");
    EXPECT_STREQ(url.String(), "ftp://f.test/x");
}

// The pool joins the text across tags, so "two" starts after the four bytes of "one ".
TEST_F(DocumentText, PutsAllTextIntoOnePool)
{
    Build("one <b>two</b> three");
    EXPECT_EQ(std::string(mDocument->GetTextPool()->GetData(), size_t(mDocument->GetTextLength())),
        "one two three");
    EXPECT_EQ(FindText("two")->IndexToPool(0), 4);
}

TEST_F(DocumentText, GivesItsColoursToThePortAndTheRoot)
{
    mDocument->SetBGColor(0x112233);
    mDocument->SetLinkColor(0x445566);
    EXPECT_EQ(mPort->GetBGColor(), 0x112233);
    EXPECT_EQ(mPort->GetLinkColor(), 0x445566);
    EXPECT_EQ(mDocument->GetRootGlyph()->GetBGColor(), 0x112233);
}

// Documents made from resources parse them on the parser's thread.
class FromResource : public testing::Test {
protected:
    void SetUp() override { InstallDocumentServices(FakeServices()); }
    void TearDown() override { InstallDocumentServices(DocumentServices()); }

    // The local reference to the resource is given up once the document has been made. The caller
    // gets the document and must Dereference it.
    Document* Make(const std::string& bytes, const char* type, bool openAsText = false)
    {
        UResourceImp* resource =
            NewResourceFromData(bytes.data(), int(bytes.size()), "http://h.test/a/p.html", type, nullptr);
        Document* document = Document::CreateFromResource(nullptr, resource, new TextDrawPort, openAsText, 14,
            false, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
        resource->RefCount(-1);
        return document;
    }
};

// Parsing runs on another thread, so the test waits for its end before it reads the title or
// renders. The title goes to the document and not into the rows, and resolving a null URL gives
// the resource's URL as base.
TEST_F(FromResource, TakesTheResourcesURLAsItsBaseAndParsesIt)
{
    Document* document = Make("<title>T</title><p>text", "text/html");
    ASSERT_NE(document, nullptr);
    EXPECT_STREQ(document->GetResource()->GetURL(), "http://h.test/a/p.html");
    ASSERT_TRUE(document->WaitForParsing(5'000'000));
    EXPECT_TRUE(document->IsParsingComplete());
    EXPECT_FALSE(document->IsOpen());
    EXPECT_STREQ(document->GetTitle(), "T");
    ZString base;
    document->ResolveURL(base, nullptr);
    EXPECT_STREQ(base.String(), "http://h.test/a/p.html");
    EXPECT_EQ(RenderRows(document, static_cast<TextDrawPort*>(document->GetDrawPort())),
        (std::vector<std::string>{"text"}));
    document->Dereference();
}

// A parameter after the type does not stop the text from being taken as plain, and openAsText
// overrides even text/html. The tags then appear in the rows as written.
TEST_F(FromResource, ShowsPlainTextAsItIs)
{
    for (const char* type : {"text/plain", "text/text; charset=x"}) {
        Document* document = Make("<b>not bold</b>", type);
        ASSERT_TRUE(document->WaitForParsing(5'000'000));
        EXPECT_EQ(RenderRows(document, static_cast<TextDrawPort*>(document->GetDrawPort())),
            (std::vector<std::string>{"<b>not bold</b>"}));
        document->Dereference();
    }
    Document* document = Make("<b>x</b>", "text/html", true);
    ASSERT_TRUE(document->WaitForParsing(5'000'000));
    EXPECT_EQ(RenderRows(document, static_cast<TextDrawPort*>(document->GetDrawPort())),
        (std::vector<std::string>{"<b>x</b>"}));
    document->Dereference();
}

// The second child goes before the parent, so the parent has to have let go of it by the time it
// is released itself. The first child outlives the parent, whose end must reset the child's parent
// pointer to nullptr.
TEST_F(FromResource, ChildrenForgetAParentThatGoes)
{
    Document* parent = Document::CreateFromResource(nullptr, nullptr, nullptr, false, 14, false, nullptr,
        nullptr, nullptr, 0, nullptr, nullptr);
    Document* child = Document::CreateFromResource(nullptr, nullptr, nullptr, false, 14, false, nullptr,
        nullptr, "frame", 1, parent, nullptr);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_TRUE(child->IsFrame());
    EXPECT_STREQ(child->GetFrameName(), "frame");
    Document* second = Document::CreateFromResource(nullptr, nullptr, nullptr, false, 14, false, nullptr,
        nullptr, nullptr, 0, parent, nullptr);
    second->Dereference();
    parent->Dereference();
    EXPECT_EQ(child->GetParent(), nullptr);
    child->Dereference();
}

}  // namespace
