#include <gtest/gtest.h>

#include "layout/AlignmentGlyph.h"
#include "layout/GlyphCollector.h"
#include "layout/LineBreakGlyph.h"
#include "layout/MarginGlyph.h"
#include "tests/layout/LayoutTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

class PageGlyphTest : public LayoutFixture {
protected:
    // Compares addresses without reading the glyph, so it can be asked about one that joining may
    // have taken off the page.
    bool IsChild(Glyph* glyph) const
    {
        for (Glyph* child = mPage->GetChildren(); child; child = child->NextSibling()) {
            if (child == glyph)
                return true;
        }
        return false;
    }
};

TEST_F(PageGlyphTest, AnEmptyPage)
{
    EXPECT_TRUE(mPage->ReadyForLayout()) << "a closed empty page is ready";
    LayOut(100);
    EXPECT_EQ(mPage->GetHeight(), 0);
    EXPECT_EQ(mPage->LastLaidOut(), nullptr);

    PageGlyph open(nullptr);
    // Being open is all that makes this empty page unready: more may still be appended, and a
    // containing page has to wait for that.
    open.Open();
    EXPECT_FALSE(open.ReadyForLayout());
    open.Close();
    EXPECT_TRUE(open.ReadyForLayout());
}

TEST_F(PageGlyphTest, PlacesTextOnTheBaseline)
{
    AddText("hello ");
    AddText("world");
    mPage->SetLeft(8);
    mPage->SetTop(5);
    LayOut(200);
    EXPECT_EQ(Placed(), (Lines{"8,5 'hello '", "56,5 'world'"}));
    EXPECT_EQ(mPage->GetHeight(), 12);
    // 48 + 40 = 88: the used width counts from the page's own left edge, so its offset of 8 is not
    // in it, although the glyphs' positions do include it.
    EXPECT_EQ(mPage->GetUsedWidth(), 88);
    EXPECT_TRUE(mPage->LaidOutSpatialGlyph());
}

// The top of "B" after "A" and what comes between them.
TEST_F(PageGlyphTest, LineBreaksAndBlankLines)
{
    struct Case {
        const char* name;
        std::vector<Glyph::BreakType> between;  // a LineBreakGlyph or AlignmentGlyph each
        Glyph::BreakType kind;                   // on "B"
        float top;
    };
    // The first break ends the 12-pixel line of "A". Each further BR meets an empty line and adds
    // a blank one of 14, giving 12 + 14 = 26 and then 40. A block break before it takes the place
    // of that first break, yet the BR after it still adds nothing.
    const Case cases[] = {
        {"BR ends the line without a blank line", {}, Glyph::kBreakLine, 12},
        {"two BRs add one blank line", {Glyph::kBreakLine}, Glyph::kBreakLine, 26},
        {"three BRs add two", {Glyph::kBreakLine, Glyph::kBreakLine}, Glyph::kBreakLine, 40},
        {"a paragraph break always adds one", {}, Glyph::kBreakParagraph, 26},
        {"a BR right after a block break adds none", {Glyph::kBreakBlock}, Glyph::kBreakLine, 12},
        {"a paragraph after a block break adds one", {Glyph::kBreakBlock}, Glyph::kBreakParagraph, 26},
        {"a block break adds no blank line", {}, Glyph::kBreakBlock, 12},
        {"no break keeps the line", {}, Glyph::kBreakNone, 0},
    };
    for (const Case& c : cases) {
        // Every case needs a new page, since glyphs of the last case would shift "B". The pool
        // simply grows, as each text glyph knows its own offset in it.
        mPage = std::make_unique<PageGlyph>(nullptr);
        AddText("A");
        for (Glyph::BreakType kind : c.between) {
            if (kind == Glyph::kBreakBlock)
                Add(new AlignmentGlyph);
            else
                Add(new LineBreakGlyph);
        }
        TextGlyph* b = AddText("B", c.kind);
        LayOut(200);
        EXPECT_EQ(b->GetTop(), c.top) << c.name;
    }
}

TEST_F(PageGlyphTest, APageThatStartsWithABreakStartsWithABlankLine)
{
    TextGlyph* text = AddText("A", Glyph::kBreakLine);
    LayOut(200);
    // Nothing precedes "A", so its break has no line to end and leaves a blank line of 14 pixels
    // instead.
    EXPECT_EQ(text->GetTop(), 14);
}

TEST_F(PageGlyphTest, WrapsAtWordsAndJoinsTheHalvesOnTheNextFullLayout)
{
    AddText("aaa bbb ccc ddd");
    LayOut(70);
    // The chunks "aaa " and "bbb " take 32 pixels each, 64 together, and a third would make 96.
    // The rest becomes a second glyph, whose soft break marks it as a split made by layout, not by
    // the content.
    EXPECT_EQ(Placed(), (Lines{"0,0 'aaa bbb '", "0,12 'ccc ddd'"}));
    EXPECT_EQ(ChildCount(), 2);
    EXPECT_EQ(mPage->GetLastChild()->GetBreakType(), Glyph::kBreakSoft);

    LayOut(200);
    EXPECT_EQ(Placed(), (Lines{"0,0 'aaa bbb ccc ddd'"}));
    EXPECT_EQ(ChildCount(), 1);

    // Chunks that sum exactly to the room do not fit.
    LayOut(64);
    // At 64 the first two chunks reach 32 + 32 = 64, which is not less than the room, so "aaa "
    // stands alone, and "bbb " likewise. The last line takes 32 + 24 = 56 and fits.
    EXPECT_EQ(Placed(), (Lines{"0,0 'aaa '", "0,12 'bbb '", "0,24 'ccc ddd'"}));
    EXPECT_EQ(mPage->GetHeight(), 36);
}

// Splitting a run line by line measures each line, not the whole rest of the run each time.
TEST_F(PageGlyphTest, WrappingALongRunMeasuresInProportionToItsLength)
{
    std::string paragraph;
    for (int i = 0; i < 3000; i++)
        paragraph += "ab ";
    AddText(paragraph);
    LayOut(80);
    EXPECT_EQ(ChildCount(), 1000) << "three words a line";
    // The paragraph has 9000 bytes, so the bound is 36000. Measuring the whole rest for each of
    // the 1000 lines would take about 4.5 million.
    EXPECT_LT(mPort.MeasuredBytes(), 4 * int64(paragraph.size()));
}

TEST_F(PageGlyphTest, ReLayoutNeverJoinsTextOfDifferentStyles)
{
    Style bold;
    bold.bold = 1;
    AddText("xx ");
    TextGlyph* boldText = AddText("abc", Glyph::kBreakNone, bold);
    AddText("defgh");
    LayOut(60);
    // "defgh" cannot break before itself, so the line breaks before the bold word, and then
    // again before "defgh" itself.
    EXPECT_EQ(Placed(), (Lines{"0,0 'xx '", "0,12 'abc'", "0,24 'defgh'"}));
    EXPECT_EQ(boldText->GetBreakType(), Glyph::kBreakSoft);
    EXPECT_EQ(mPage->GetLastChild()->GetBreakType(), Glyph::kBreakSoft);

    LayOut(200);
    EXPECT_EQ(ChildCount(), 3);
    EXPECT_TRUE(boldText->GetStyle()->bold);
    // Both later glyphs carry soft breaks from the narrow pass, just as split halves do, so only
    // the difference in style keeps them apart. The bold word is 3 * 10 pixels wide, which puts
    // "defgh" at 24 + 30 = 54.
    EXPECT_EQ(Placed(), (Lines{"0,0 'xx '", "24,0 'abc'", "54,0 'defgh'"}));
}

TEST_F(PageGlyphTest, TheLastLaidOutGlyphSurvivesJoiningTheHalves)
{
    AddText("aaa bbb ccc ddd");
    LayOut(70);
    ASSERT_EQ(mPage->LastLaidOut(), mPage->GetLastChild());
    // Called without the rest of a layout, to look at the page just after the halves are joined.
    // The last laid out glyph was the second half, which is no longer a child, so the page has to
    // point at the joined glyph before Draw relies on it.
    mPage->SetupLayout(&mPort);
    EXPECT_EQ(ChildCount(), 1);
    EXPECT_TRUE(IsChild(mPage->LastLaidOut()));
    ZRect clip(0, 0, 100, 100);
    mPort.BeginDrawing(&clip);
    mPage->Draw(&mPort);
    EXPECT_EQ(mPort.Calls("DrawText").size(), 1u);
}

TEST_F(PageGlyphTest, AnOverWideWordBreaksBetweenCharactersOnAnEmptyLine)
{
    AddText("abcdefghijkl");
    LayOut(40);
    // Five characters would fill the 40 pixels exactly, which does not count as fitting, so each
    // line takes four.
    EXPECT_EQ(Placed(), (Lines{"0,0 'abcd'", "0,12 'efgh'", "0,24 'ijkl'"}));
}

TEST_F(PageGlyphTest, AnOverWideBoxStaysOnItsLineAndOverflows)
{
    auto* box = Add(new BoxGlyph(300, 20));
    AddText("ab");
    LayOut(100);
    EXPECT_EQ(box->GetLeft(), 0);
    EXPECT_EQ(mPage->GetUsedWidth(), 300) << "the pen ends after it";
    // The box stays because it is the first thing on its line, where moving it down would gain
    // nothing. The text finds no room after it and starts below, at the box's height of 20.
    EXPECT_EQ(Placed(), (Lines{"0,20 'ab'"}));
}

TEST_F(PageGlyphTest, PreformattedTextIsNeverWrapped)
{
    Style pre;
    pre.preformatted = 1;
    AddText("a long preformatted line", Glyph::kBreakNone, pre);
    AddText("after", Glyph::kBreakLine, pre);
    LayOut(40);
    EXPECT_EQ(Placed(), (Lines{"0,0 'a long preformatted line'", "0,12 'after'"}));
    // The first text has 24 characters, 192 pixels on a page of 40. The second starts a new line
    // only because it carries a break of its own.
    EXPECT_EQ(mPage->GetUsedWidth(), 192);
}

TEST_F(PageGlyphTest, AFloatMetAfterTextWaitsForTheNextLine)
{
    AddText("abcd");
    auto* floating = Add(new BoxGlyph(50, 30, kValueLeft));
    AddText("efgh");
    AddText("ijkl", Glyph::kBreakLine);
    LayOut(200);
    EXPECT_EQ(Placed(), (Lines{"0,0 'abcd'", "32,0 'efgh'", "50,12 'ijkl'"}));
    EXPECT_EQ(floating->GetTop(), 12);
    EXPECT_EQ(floating->GetLeft(), 0);
    // The float waits for the line at 12 and is 30 high, so it ends at 42, well below the last
    // text, which ends at 24.
    EXPECT_EQ(mPage->GetHeight(), 42) << "the page reaches down to the float's bottom";
}

TEST_F(PageGlyphTest, FloatsAtTheStartOfALineStandSideBySide)
{
    // The page must be open for the question about the space left: only an unfinished pass still
    // has a line with a cursor on it.
    mPage->Open();
    auto* left = Add(new BoxGlyph(50, 30, kValueLeft));
    auto* right = Add(new BoxGlyph(40, 20, kValueRight));
    auto* second = Add(new BoxGlyph(30, 10, kValueLeft));
    LayOut(200);
    // 200 - 50 - 40 - 30 = 80. The second left float stands against the first, so the text added
    // next starts at 50 + 30 = 80.
    EXPECT_EQ(mPage->SpaceLeftOnLine(), 80) << "between the floats, while the page is open";
    AddText("ab");
    mPage->Close();
    mPage->Layout(&mPort);
    EXPECT_EQ(left->GetLeft(), 0);
    EXPECT_EQ(right->GetLeft(), 160);
    EXPECT_EQ(second->GetLeft(), 50);
    EXPECT_EQ(second->GetTop(), 0);
    EXPECT_EQ(Placed(), (Lines{"80,0 'ab'"}));
    EXPECT_EQ(mPage->SpaceLeftOnLine(), 200) << "a finished page keeps no cursor: a new pass has all the width";
}

TEST_F(PageGlyphTest, ALineBesideAWideFloatKeepsTwentyPixels)
{
    Add(new BoxGlyph(200, 30, kValueLeft));
    AddText("ab");
    LayOut(210);
    // Only 10 pixels remain beside the float, so the line is given 20 and starts at 210 - 20 =
    // 190, over the float's edge. "ab" needs 16 and fits.
    EXPECT_EQ(Placed(), (Lines{"190,0 'ab'"}));
}

TEST_F(PageGlyphTest, ABoxThatDoesNotFitBesideFloatsGoesBelowThem)
{
    Add(new BoxGlyph(190, 30, kValueLeft));
    auto* box = Add(new BoxGlyph(50, 10));
    LayOut(200);
    EXPECT_EQ(box->GetLeft(), 0);
    // The line beside the float has at most the guaranteed 20 pixels, too few for a box of 50, so
    // the box moves down to the float's bottom at 30.
    EXPECT_EQ(box->GetTop(), 30);
}

TEST_F(PageGlyphTest, ClearingBreaksMoveBelowTheFloatsTheyClear)
{
    struct Case {
        const char* name;
        Glyph::BreakType kind;
        std::string placed;
    };
    // The float ends at 40 and the line of "abc" at 12. A break that clears the float goes to 40;
    // one that finds no float on its side acts as a plain line break and goes to 12.
    const Case cases[] = {
        {"BR stays beside the float", Glyph::kBreakLine, "50,12 'def'"},
        {"CLEAR=LEFT moves below the left float, without a blank line", Glyph::kBreakClearLeft,
            "0,40 'def'"},
        {"CLEAR=RIGHT has no right float to clear", Glyph::kBreakClearRight, "50,12 'def'"},
        {"CLEAR=ALL clears the lowest float", Glyph::kBreakClearAll, "0,40 'def'"},
    };
    for (const Case& c : cases) {
        mPage = std::make_unique<PageGlyph>(nullptr);
        Add(new BoxGlyph(50, 40, kValueLeft));
        AddText("abc");
        AddText("def", c.kind);
        LayOut(200);
        EXPECT_EQ(Placed(), (Lines{"50,0 'abc'", c.placed})) << c.name;
    }
}

TEST_F(PageGlyphTest, LinesAlignHorizontally)
{
    struct Case {
        int16 align;
        float boxWidth;
        float left;
    };
    // The shift is what the line leaves free, 116 - 16 = 100, or half of it for centring. The wide
    // box would get 116 - 200 = -84, which is held at 0.
    const Case cases[] = {
        {kValueCenter, 16, 50}, {kValueRight, 16, 100}, {kValueLeft, 16, 0},
        {kValueRight, 200, 0},  // a line wider than the page is not shifted back
    };
    for (const Case& c : cases) {
        mPage = std::make_unique<PageGlyph>(nullptr);
        auto* align = new AlignmentGlyph;
        align->SetAlign(c.align);
        Add(align);
        auto* box = Add(new BoxGlyph(c.boxWidth, 10));
        LayOut(116);
        EXPECT_EQ(box->GetLeft(), c.left) << c.align;
    }
}

TEST_F(PageGlyphTest, LinesAlignVerticallyAroundTheBaseline)
{
    struct Case {
        int16 align;
        // The box is taller than the text and sets the top of the line, so this is 0 in every
        // case.
        float boxTop;
        // On the baseline the text starts at 40 - 9 = 31. Middle puts the box's centre on the
        // baseline, 20 - 9 = 11; absolute middle centres the text's whole height, (40 - 12) / 2 =
        // 14; absolute bottom lines up the lower edges, 40 - 12 = 28.
        float textTop;
        // A box standing on the baseline leaves the text's descent below it, 40 + 3 = 43;
        // otherwise the text stays within the box's 40.
        float height;
    };
    // A 40-pixel box beside 12-pixel text (ascent 9, descent 3).
    const Case cases[] = {
        {kValueBaseline, 0, 31, 43}, {kValueBottom, 0, 31, 43}, {kValueTop, 0, 0, 40},
        {kValueTextTop, 0, 0, 40}, {kValueMiddle, 0, 11, 40}, {kValueAbsMiddle, 0, 14, 40},
        {kValueAbsBottom, 0, 28, 40},
    };
    for (const Case& c : cases) {
        mPage = std::make_unique<PageGlyph>(nullptr);
        TextGlyph* text = AddText("ab");
        auto* box = Add(new BoxGlyph(20, 40, c.align));
        LayOut(200);
        EXPECT_EQ(box->GetTop(), c.boxTop) << c.align;
        EXPECT_EQ(text->GetTop(), c.textTop) << c.align;
        EXPECT_EQ(mPage->GetHeight(), c.height) << c.align;
    }
}

TEST_F(PageGlyphTest, AGlyphThatIsNotReadyHoldsThePassAndTheNextResumesThere)
{
    auto* first = Add(new BoxGlyph(10, 10));
    auto* waiting = Add(new BoxGlyph(20, 10));
    TextGlyph* after = AddText("cd");
    waiting->SetReady(false);
    LayOut(200);
    EXPECT_EQ(first->Layouts(), 1);
    EXPECT_EQ(waiting->Layouts(), 0);
    EXPECT_EQ(mPage->LastLaidOut(), nullptr) << "the line is not finished";
    EXPECT_EQ(mPage->GetHeight(), 0);

    // Asking again while the glyph is still not ready must change nothing; in particular it must
    // not lay the first box out a second time.
    mPage->Layout(&mPort);
    EXPECT_EQ(waiting->Layouts(), 0);

    waiting->SetReady(true);
    mPage->Layout(&mPort);
    EXPECT_EQ(first->Layouts(), 1) << "the pass resumed instead of starting over";
    EXPECT_EQ(waiting->Layouts(), 1);
    EXPECT_EQ(waiting->GetLeft(), 10);
    // The resumed pass kept its place on the line: the first box takes 10 and the awaited one 20,
    // so the text starts at 30.
    EXPECT_EQ(after->GetLeft(), 30);
    EXPECT_EQ(mPage->LastLaidOut(), after);
}

TEST_F(PageGlyphTest, AnOpenPageLaysOutOnlyWhatWasAppended)
{
    mPage->Open();
    auto* first = Add(new BoxGlyph(10, 10));
    LayOut(200);
    EXPECT_EQ(mPage->GetHeight(), 0) << "an open page leaves its last line open";

    auto* second = Add(new BoxGlyph(10, 10));
    TextGlyph* text = AddText("ab", Glyph::kBreakLine);
    mPage->Layout(&mPort);
    EXPECT_EQ(first->Layouts(), 1);
    EXPECT_EQ(second->Layouts(), 1);
    EXPECT_EQ(second->GetLeft(), 10);
    // The break on "ab" finishes the line of the two boxes, so their height of 10 counts now. "ab"
    // opens a line that the open page still holds back, which is why the second box is the last
    // glyph laid out.
    EXPECT_EQ(mPage->GetHeight(), 10);
    EXPECT_EQ(mPage->LastLaidOut(), second);

    mPage->Close();
    mPage->Layout(&mPort);
    EXPECT_EQ(first->Layouts(), 1);
    EXPECT_EQ(text->GetTop(), 10);
    // Closing lets the last line finish: 10 for the boxes plus 12 for the text.
    EXPECT_EQ(mPage->GetHeight(), 22);
    EXPECT_EQ(mPage->LastLaidOut(), text);
}

TEST_F(PageGlyphTest, AnOpenChildPageHoldsItsContainer)
{
    auto* inner = Add(new PageGlyph(nullptr));
    inner->Open();
    auto* after = Add(new BoxGlyph(10, 10));
    LayOut(200);
    // An open page is not ready for layout, so its container stops there as it would at any other
    // glyph that is not ready, and what follows stays untouched until the inner page closes.
    EXPECT_EQ(after->Layouts(), 0);
    inner->Close();
    mPage->Layout(&mPort);
    EXPECT_EQ(after->Layouts(), 1);
}

TEST_F(PageGlyphTest, MarginGlyphsIndentFromTheMarginBesideFloats)
{
    Add(new BoxGlyph(100, 50, kValueLeft));
    AddText("ab");
    auto* indent = new MarginGlyph(nullptr);
    indent->SetLeftMargin(2);
    Add(indent);
    AddText("cd");
    Add(new MarginGlyph(nullptr));
    AddText("ef");
    AddText("gh", Glyph::kBreakClearAll);
    auto* both = new MarginGlyph(nullptr);
    both->SetLeftMargin(1);
    both->SetRightMargin(1);
    Add(both);
    AddText("ijklmnopqrst");
    LayOut(400);
    // One margin step is 40 pixels, counted from the float's edge: 100 + 2 * 40 = 180. The margin
    // glyph without values goes back to 100. Below the float the single step counts from the
    // page's edge.
    EXPECT_EQ(Placed(), (Lines{"100,0 'ab'", "180,12 'cd'", "100,24 'ef'", "0,50 'gh'",
                             "40,62 'ijklmnopqrst'"}));

    mPage->ResetLayout();
    LayOut(160);
    // The line has 160 - 40 - 40 = 80 pixels. Ten letters would fill it exactly and do not fit, so
    // nine stay. Index 4 still finds this text because the four before it are too short to be
    // split.
    EXPECT_EQ(Placed()[4], "40,62 'ijklmnopq'") << "the right indent narrows the line";
}

TEST_F(PageGlyphTest, MinimumAndMaximumWidthsCountTheLeftMargin)
{
    AddText("aaa bbbbb");
    auto* indent = new MarginGlyph(nullptr);
    indent->SetLeftMargin(1);
    Add(indent);
    AddText("cc dd");
    AddText("eeeeeeee", Glyph::kBreakLine);
    // The widest unbreakable piece is "eeeeeeee", 64 pixels, plus the indent of 40. Without the
    // indent, "bbbbb" needs only 40.
    EXPECT_EQ(mPage->GetMinUsedWidth(&mPort), 104);
    // The break before "eeeeeeee" ends the line "cc dd": the widest line is "eeeeeeee" with
    // the indent.
    EXPECT_EQ(mPage->GetMaxUsedWidth(&mPort), 64 + 40);

    AddText("a much longer unbroken line of text");
    EXPECT_EQ(mPage->GetMaxUsedWidth(&mPort), 104) << "cached until ResetLayout";
    mPage->ResetLayout();
    // The new text has no break of its own, so it joins the 8 letters before it: 43 characters,
    // 344 pixels, plus the indent of 40.
    EXPECT_EQ(mPage->GetMaxUsedWidth(&mPort), (8 + 35) * 8 + 40) << "the new text continues the line of eeeeeeee";
}

TEST_F(PageGlyphTest, DrawsFinishedLinesInsideTheClip)
{
    AddText("one");
    AddText("two", Glyph::kBreakLine);
    AddText("six", Glyph::kBreakLine);
    auto* hidden = new MarginGlyph(nullptr);
    Add(hidden);
    LayOut(200);
    // The clip runs from 13 to 23, inside the second line's 12 to 24, so the lines above and below
    // must not be drawn at all.
    ZRect clip(0, 13, 100, 23);
    mPort.BeginDrawing(&clip);
    mPage->Draw(&mPort);
    EXPECT_EQ(mPort.Calls("DrawText"), (Lines{"DrawText 0 12 'two' 24"}));
}

// Stands for an anchor: it collects the glyphs of the lines its page finishes.
class CollectingGlyph : public Glyph, public GlyphCollector {
public:
    // Registers itself as its line is finished, not as it is laid out, so glyphs completed earlier
    // on that line are left out. The cast requires the parent to be a page.
    void LayoutComplete(DrawPort*) override { static_cast<PageGlyph*>(GetParent())->SetCurrentAnchor(this); }
    void AddGlyph(Glyph* glyph) override { mCollected.push_back(glyph); }
    std::vector<Glyph*> mCollected;
};

// Ends the collecting in the same way, at its turn in the finished line, so what completes after
// it goes to no anchor.
class EndGlyph : public Glyph {
public:
    void LayoutComplete(DrawPort*) override { static_cast<PageGlyph*>(GetParent())->SetCurrentAnchor(nullptr); }
};

TEST_F(PageGlyphTest, TheCurrentAnchorCollectsTheGlyphsOfFinishedLines)
{
    AddText("ab ");
    auto* anchor = Add(new CollectingGlyph);
    TextGlyph* cd = AddText("cd ");
    TextGlyph* ef = AddText("ef", Glyph::kBreakLine);
    Add(new EndGlyph);
    AddText(" gh");
    LayOut(200);
    // The anchor is in its own list, because it is already current when the page hands it over. It
    // stays current across the line break before "ef", and the end glyph clears it before being
    // handed over itself.
    EXPECT_EQ(anchor->mCollected, (std::vector<Glyph*>{anchor, cd, ef}));
}

TEST_F(PageGlyphTest, ManyFloatsAndDeepIndentsFinish)
{
    for (int i = 0; i < 20000; i++) {
        // Left and right floats alternate, one before each line, so the work for a line must not
        // grow with all the floats placed earlier.
        Add(new BoxGlyph(10, 10, i % 2 ? kValueLeft : kValueRight));
        AddText("word ", Glyph::kBreakLine);
    }
    auto* deep = new MarginGlyph(nullptr);
    deep->SetLeftMargin(100000);
    Add(deep);
    TextGlyph* squeezed = AddText("ab");
    LayOut(100);
    EXPECT_GT(mPage->GetHeight(), 20000 * 12);
    // The indent asks for 100000 * 40 pixels on a page of 100. It is held back so that the line
    // starts at 100 - 20 = 80, where "ab" with its 16 pixels fits.
    EXPECT_EQ(squeezed->GetLeft(), 80) << "a line always keeps 20 pixels";
}

}  // namespace
