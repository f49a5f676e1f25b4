// The document builder: blank lines, lists, links, images, head elements, the title and
// every tag the tokenizer can hand it.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/ContentFilter.h"
#include "layout/BulletGlyph.h"
#include "layout/MarginGlyph.h"
#include "tests/document/BuilderTestSupport.h"

namespace {

using RowList = std::vector<std::string>;

// Feeds markup to the builder and checks what comes out: the rendered rows, the glyphs under the
// root, the style of a given piece of text, or what the fake links, images and scripts recorded.
// Tables of cases cover rows and list labels, while the other tests each pin down one rule. A few
// bypass Build and hand tags and text straight to the builder. Tags take effect as they arrive, so
// an encoding, a filter or the script switch has to be set before the markup it should affect.
class Builder : public BuilderFixture {};

// The name becomes the suffix of the test's name, so it must be unique within the suite and hold
// only letters, digits or underscores. A blank line is expected as a row of one space, not as an
// empty string.
struct RowsCase {
    const char* name;
    std::string html;
    RowList rows;
};

class BuilderRows : public BuilderFixture, public testing::WithParamInterface<RowsCase> {};

TEST_P(BuilderRows, RenderAsTheirRows)
{
    Build(GetParam().html);
    EXPECT_EQ(Rows(), GetParam().rows);
}

// The BLOCKQUOTE case proves the right indent by wrapping. A full row is 78 columns, as the
// ISINDEX rules show, and the text has 71 characters. With the left indent of 5 alone it would
// need 76 and fit on one row, but with 5 more taken on the right only 68 columns are left, so it
// breaks at its space.
INSTANTIATE_TEST_SUITE_P(BlankLines, BuilderRows,
    testing::Values(RowsCase{"EmptyParagraphsCollapse", "a<p><p><p>b", {"a", " ", "b"}},
        RowsCase{"TwoBreaksGiveAnEmptyLine", "a<br><br>b", {"a", " ", "b"}},
        RowsCase{"OneBreakGivesNone", "a<br>b", {"a", "b"}},
        RowsCase{"HeadingThenParagraphGivesOne", "<h1>T</h1><p>x", {"T", " ", "x"}},
        RowsCase{"NothingToSeparateAtTheTop", "<p><h2>T</h2>", {"T"}},
        RowsCase{"ClosingParagraphGivesOne", "<p>a</p>b", {"a", " ", "b"}},
        RowsCase{"BlockquoteIndentsBothSides",
            "<blockquote>" + std::string(70, 'x').insert(35, " ") + "</blockquote>",
            {"     " + std::string(35, 'x'), "     " + std::string(35, 'x')}},
        RowsCase{"DescriptionIndentsUntilTheNextBreak", "<dl><dd>a<br>b</dl>", {"     a", "b"}},
        RowsCase{"IndexShowsItsTexts", "<isindex>",
            {std::string(78, '-'), "This is a searchable index", " ", "Enter keywords:",
                std::string(78, '-')}}),
    [](const testing::TestParamInfo<RowsCase>& info) { return info.param.name; });

// What a bullet draws tells its kind: a disc is round, a circle a triangle, a square a frame.
class ShapePort : public TextDrawPort {
public:
    void FrameOval(const ZRect&) override { ovals++; }
    void LineTo(float, float) override { lines++; }

    // An oval settles the kind first, so the line count matters only when none was drawn. An
    // unexpected count gives '?', which shows up in the compared string instead of passing for a
    // known shape.
    char Kind() const { return ovals ? 'd' : lines == 6 ? 'c' : lines == 4 ? 's' : '?'; }

    int32 ovals = 0;
    int32 lines = 0;
};

// Keeps the order of the children, so results can be compared item by item. The IsBullet check is
// what makes the downcast valid.
std::vector<BulletGlyph*> Bullets(const std::vector<Glyph*>& children)
{
    std::vector<BulletGlyph*> bullets;
    for (Glyph* glyph : children) {
        if (glyph->IsBullet())
            bullets.push_back(static_cast<BulletGlyph*>(glyph));
    }
    return bullets;
}

TEST_F(Builder, NestedListsTakeDiscCircleAndSquare)
{
    // The items sit at depths 1, 2, 3 and, after two closing tags, 1 again, which gives d, c, s
    // and d.
    Build("<ul><li>a<ul><li>b<ul><li>c</ul></ul><li>d</ul>");
    std::string kinds;
    for (BulletGlyph* bullet : Bullets(Children())) {
        // A fresh port for each bullet, because the counts are never reset and would add up over
        // the list.
        ShapePort port;
        bullet->Draw(&port);
        kinds += port.Kind();
    }
    EXPECT_EQ(kinds, "dcsd");
}

// The labels are listed in page order, one for each bullet. An empty string still stands for a
// bullet, one that has no number.
struct LabelCase {
    const char* name;
    const char* html;
    std::vector<std::string> labels;
};

class ListLabels : public BuilderFixture, public testing::WithParamInterface<LabelCase> {};

TEST_P(ListLabels, NumberTheirItems)
{
    Build(GetParam().html);
    std::vector<std::string> labels;
    for (BulletGlyph* bullet : Bullets(Children()))
        labels.push_back(bullet->Label());
    EXPECT_EQ(labels, GetParam().labels);
}

// Several cases fix what happens at the edges. A VALUE that is no number is ignored and counting
// goes on, so 7 is followed by 8. A TYPE on an item holds for the later items too. Letters start
// over after 26, so 27 is "A." again. The largest 32-bit number repeats instead of overflowing.
INSTANTIATE_TEST_SUITE_P(Lists, ListLabels,
    testing::Values(LabelCase{"Decimal", "<ol><li>a<li>b<li>c</ol>", {"1.", "2.", "3."}},
        LabelCase{"StartAndType", "<ol start=5 type=a><li>a<li>b</ol>", {"e.", "f."}},
        LabelCase{"ValueRenumbers", "<ol><li>a<li value=10>b<li>c</ol>", {"1.", "10.", "11."}},
        LabelCase{"ValueWithBlanksAndSign", "<ol><li value=' +7'>a<li value=x>b</ol>", {"7.", "8."}},
        LabelCase{"NegativeStartIgnored", "<ol start=-3><li>a</ol>", {"1."}},
        LabelCase{"ItemTypeChangesTheLevel", "<ol><li>a<li type=I>b<li>c</ol>", {"1.", "II.", "III."}},
        LabelCase{"RomanAndLetters", "<ol type=i start=4><li>a</ol><ol type=A start=27><li>b</ol>", {"iv.", "A."}},
        LabelCase{"ItemOutsideEveryList", "<li>a<li>b", {"", ""}},
        LabelCase{"HugeNumbersStayNumbers", "<ol start=2147483647><li>a<li>b</ol>", {"2147483647.", "2147483647."}}),
    [](const testing::TestParamInfo<LabelCase>& info) { return info.param.name; });

TEST_F(Builder, NestedListsIndentOneStepALevel)
{
    // Each list adds a margin glyph when it opens and another when it closes, so two lists leave
    // four: in to 1, in to 2, back to 1, back to 0. Dividing by kStep turns the margins into
    // levels.
    Build("<ul><li>a<ul><li>b</ul><li>c</ul>");
    std::vector<float> levels;
    for (Glyph* glyph : Children()) {
        if (glyph->IsMargin())
            levels.push_back(static_cast<MarginGlyph*>(glyph)->GetLeftMargin() / MarginGlyph::kStep);
    }
    EXPECT_EQ(levels, (std::vector<float>{1, 2, 1, 0}));
}

TEST_F(Builder, AMarginMoveKeepsTheOtherSide)
{
    // BLOCKQUOTE indents both sides but UL only the left. A margin glyph carries both values, so
    // the ones made by the list must repeat the right margin of 1, or the quotation would lose it
    // at the first item.
    Build("<blockquote><ul><li>a</ul></blockquote>");
    std::vector<float> right;
    for (Glyph* glyph : Children()) {
        if (glyph->IsMargin())
            right.push_back(static_cast<MarginGlyph*>(glyph)->GetRightMargin() / MarginGlyph::kStep);
    }
    EXPECT_EQ(right, (std::vector<float>{1, 1, 1, 0}));
}

TEST_F(Builder, TextAfterAnUnclosedLinkStaysInItUntilTheNextLink)
{
    // The second A tag closes the first link, and a paragraph break does not. That is why there
    // are two anchors and why the first one has its HREF recorded.
    Build("<a href=one.html>in one<p>still one<a href=two.html>in two</a>after");
    ASSERT_EQ(Made().anchors.size(), 2u);
    EXPECT_TRUE(FindText("in one")->GetStyle()->link);
    EXPECT_TRUE(FindText("still one")->GetStyle()->link);
    EXPECT_TRUE(FindText("in two")->GetStyle()->link);
    EXPECT_FALSE(FindText("after")->GetStyle()->link);
    EXPECT_EQ(Made().anchors[0]->href, "http://h.test/dir/one.html") << "recorded when closed";
    EXPECT_EQ(mDocument->GetNextAnchor(nullptr), Made().anchors[0]);
    EXPECT_EQ(mDocument->GetNextAnchor(Made().anchors[0]), Made().anchors[1]);
}

TEST_F(Builder, ANamedAnchorMakesNoLinkText)
{
    // The anchor glyph is made all the same: its top is the place the fragment name leads to.
    Build("<a name=top>x</a>");
    EXPECT_FALSE(FindText("x")->GetStyle()->link);
    EXPECT_EQ(mDocument->GetFragmentTop("top"), Made().anchors[0]->GetTop());
}

TEST_F(Builder, AFontColourSurvivesALinkInsideIt)
{
    Build("<font color=red>red <a href=x>link</a> red again</font> plain");
    const Style* before = FindText("red ")->GetStyle();
    EXPECT_TRUE(before->colored);
    EXPECT_EQ(before->color, 0xFF0000u);
    // Inside the link the font colour is switched off, and closing the link brings it back from
    // the style outside.
    EXPECT_FALSE(FindText("link")->GetStyle()->colored);
    const Style* after = FindText("red again")->GetStyle();
    EXPECT_TRUE(after->colored);
    EXPECT_EQ(after->color, 0xFF0000u);
    EXPECT_FALSE(FindText("plain")->GetStyle()->colored);
}

TEST_F(Builder, ASecondLinkGivesBackTheStyleTheFirstPushed)
{
    // Opening the second link must first take back the style pushed by the first. Were that style
    // left behind, "c" would return to link style, which is uncoloured, and the closing FONT would
    // no longer match its own push.
    Build("<font color=red><a href=a>a<a href=b>b</a>c</font>d");
    EXPECT_TRUE(FindText("c")->GetStyle()->colored);
    EXPECT_FALSE(FindText("d")->GetStyle()->colored);
}

TEST_F(Builder, AnImageMapOutsideALinkGetsALinkOfItsOwn)
{
    Build("<img src=map.gif usemap=#m>");
    ASSERT_EQ(Made().images.size(), 1u);
    ASSERT_EQ(Made().anchors.size(), 1u);
    FakeImage* image = Made().images[0];
    EXPECT_EQ(image->anchor, Made().anchors[0]);
    // The link made for the image also holds it, just as an ordinary link holds the glyphs between
    // its tags.
    EXPECT_EQ(Made().anchors[0]->gathered, (std::vector<Glyph*>{image}));
    EXPECT_EQ(image->src, "http://h.test/dir/map.gif");
    EXPECT_EQ(mDocument->GetNextImage(nullptr), image);
}

TEST_F(Builder, AnImageInsideALinkBelongsToIt)
{
    Build("<a href=x><img src=a.gif><img src=b.gif usemap=#m></a><a name=n><img src=c.gif></a>");
    ASSERT_EQ(Made().images.size(), 3u);
    // One anchor for the HREF and one for the NAME. The USEMAP on the second image adds none,
    // because the open link already serves it.
    EXPECT_EQ(Made().anchors.size(), 2u) << "no link of its own inside a link";
    EXPECT_EQ(Made().images[0]->anchor, Made().anchors[0]);
    EXPECT_EQ(Made().images[1]->anchor, Made().anchors[0]);
    EXPECT_EQ(Made().images[2]->anchor, nullptr) << "a named anchor is no link";
}

TEST_F(Builder, ImagesInNoBreakOrPreformattedTextKeepTheirLine)
{
    Build("<img src=a><nobr><img src=b></nobr><pre><img src=c></pre>");
    ASSERT_EQ(Made().images.size(), 3u);
    EXPECT_FALSE(Made().images[0]->noBreak);
    EXPECT_TRUE(Made().images[1]->noBreak);
    EXPECT_TRUE(Made().images[2]->noBreak);
}

TEST_F(Builder, RefreshTakesItsSecondsAndEverythingAfterTheFirstEquals)
{
    Build("<meta http-equiv=Refresh content=\"5; URL=next.html\">");
    EXPECT_EQ(mDocument->GetRefreshTime(), 5);
    EXPECT_STREQ(mDocument->GetStoredRefreshURL(), "http://h.test/dir/next.html");
}

TEST_F(Builder, RefreshNeedsANumberAndCountsNegativeAsNothing)
{
    // -1 means that no refresh was set, so a content text without a number leaves it as it was. A
    // negative number does set one, raised to 0.
    Build("<meta http-equiv=refresh content=\"soon; url=x\">");
    EXPECT_EQ(mDocument->GetRefreshTime(), -1);
    Build("<meta http-equiv=REFRESH content=\" -3\">");
    EXPECT_EQ(mDocument->GetRefreshTime(), 0);
}

TEST_F(Builder, OnlyTheFirstBodyCounts)
{
    Build("<body bgcolor=#102030 text=#405060 link=#0000AA marginwidth=20><body bgcolor=#FFFFFF>");
    EXPECT_EQ(mDocument->GetBGColor(), 0x102030);
    EXPECT_EQ(mDocument->GetFGColor(), 0x405060);
    EXPECT_EQ(mDocument->GetLinkColor(), 0x0000AA);
    // The page gives no VLINK, so this is the colour used by default.
    EXPECT_EQ(mDocument->GetVLinkColor(), 0x52188C);
    EXPECT_EQ(mDocument->GetMarginWidth(), 20);
    EXPECT_EQ(mDocument->GetRootGlyph()->GetBGColor(), 0x102030);
}

TEST_F(Builder, ABodyWithoutColourIsGreyAndAPageWithoutBodyWhite)
{
    // White has to be checked first, since both builds go to the same document and the BODY tag
    // then changes its colour.
    Build("text");
    EXPECT_EQ(mDocument->GetBGColor(), 0xFFFFFF);
    Build("<body>");
    EXPECT_EQ(mDocument->GetBGColor(), 0xC0C0C0);
}

TEST_F(Builder, TheTitleTakesItsTextAndNoTags)
{
    // The B tags inside TITLE vanish while the text between them stays. They must not touch the
    // page's style either, hence the check on the text that follows.
    Build("<title>The <b>bold</b> title</title>text");
    EXPECT_STREQ(mDocument->GetTitle(), "The bold title");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"text"}));
    EXPECT_FALSE(FindText("text")->GetStyle()->bold);
}

TEST_F(Builder, TextInNoFramesStyleAndCommentsIsDropped)
{
    // COMMENT nests: the first closing tag ends only the inner one, so "i" is still dropped and
    // "j" is the first text shown again. The B left open inside NOFRAMES has no effect on "d".
    Build("a<noframes>b<b>c</noframes>d<style>e</style>f<comment>g<comment>h</comment>i</comment>j");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "d", "f", "j"}));
    EXPECT_FALSE(FindText("d")->GetStyle()->bold);
}

TEST_F(Builder, BaseSetsTheBaseAndTheTargetOfLaterLinks)
{
    Build("<base href=http://other.test/x/ target=frame><a href=y>y</a>");
    EXPECT_EQ(Made().anchors[0]->href, "http://other.test/x/y");
    EXPECT_EQ(Made().anchors[0]->target, "frame");
}

TEST_F(Builder, FontSizesFollowTheBaseFont)
{
    // Sizes count from a base of 3 and are held between 1 and 7: +2 gives 5, +9 stops at 7 and 0
    // becomes 1. With a base of 5, -1 gives 4. A signed BASEFONT is taken as a plain number, so +1
    // makes the base 1; then +2 gives 3, five nested BIGs give 6, and SMALL stays at 1.
    Build("<font size=+2>a</font><font size=+9>b</font><font size=0>c</font>"
          "<basefont size=5><font size=-1>d</font><basefont size=+1><font size=+2>e</font>"
          "<big>f<big><big><big><big>g</big></big></big></big></big><small>h</small>");
    EXPECT_EQ(FindText("a")->GetStyle()->size, 5);
    EXPECT_EQ(FindText("b")->GetStyle()->size, 7);
    EXPECT_EQ(FindText("c")->GetStyle()->size, 1);
    EXPECT_EQ(FindText("d")->GetStyle()->size, 4);
    EXPECT_EQ(FindText("e")->GetStyle()->size, 3);
    EXPECT_EQ(FindText("f")->GetStyle()->size, 2) << "BIG after BASEFONT +1 set the size to 1";
    EXPECT_EQ(FindText("g")->GetStyle()->size, 6);
    EXPECT_EQ(FindText("h")->GetStyle()->size, 1);
}

TEST_F(Builder, AHeadingInsideAColourKeepsIt)
{
    // The heading sets weight and size on top of the current style instead of starting from the
    // default one, so the colour comes through.
    Build("<font color=red><h1>head</h1></font>");
    const Style* style = FindText("head")->GetStyle();
    EXPECT_TRUE(style->bold);
    EXPECT_EQ(style->size, 6);
    EXPECT_EQ(style->color, 0xFF0000u);
}

TEST_F(Builder, AHundredAndOneBoldsCountEveryPushAndRestoreTheDefault)
{
    // The text "x" sits under 101 nested italics and "y" follows as many closing tags, so a single
    // level left over would show in "y".
    std::string html;
    for (int32 i = 0; i < 101; i++)
        html += "<i>";
    html += "x";
    for (int32 i = 0; i < 101; i++)
        html += "</i>";
    html += "y";
    Build(html);
    EXPECT_TRUE(FindText("x")->GetStyle()->italic);
    EXPECT_FALSE(FindText("y")->GetStyle()->italic);
}

class FaceServices : public BuilderFixture {
protected:
    DocumentServices Services() override
    {
        DocumentServices services = FakeServices();
        // Names are compared exactly, so the blank after a comma in a FACE list has to be gone
        // before a name gets here. The substitute is written only when the answer is Substituted.
        services.matchFontFace = [](const char* name, ZString* substitute) {
            if (strcmp(name, "Installed") == 0)
                return FontFaceMatch::Installed;
            if (strcmp(name, "Mapped") == 0) {
                *substitute = "Substitute";
                return FontFaceMatch::Substituted;
            }
            return FontFaceMatch::None;
        };
        return services;
    }
};

TEST_F(FaceServices, AFaceListTakesTheFirstInstalledThenTheFirstSubstitute)
{
    // The whole list is searched for an installed face before a substitute is considered. That is
    // why "Mapped,Installed" gives Installed although Mapped comes first. If nothing matches, the
    // face stays empty.
    Build("<font face=\"Missing, Installed\">a</font><font face=\"Mapped,Installed\">b</font>"
          "<font face=\"Missing, Mapped\">c</font><font face=Missing>d</font>");
    EXPECT_STREQ(FindText("a")->GetStyle()->face, "Installed");
    EXPECT_STREQ(FindText("b")->GetStyle()->face, "Installed");
    EXPECT_STREQ(FindText("c")->GetStyle()->face, "Substitute");
    EXPECT_STREQ(FindText("d")->GetStyle()->face, "");
}

TEST_F(FaceServices, AJapaneseDocumentKeepsItsFace)
{
    // Set before Build, because the FONT tag is judged as it is read. The same face is accepted in
    // the test above, so only the encoding makes the difference.
    mBuilder->SetEncoding(11);
    Build("<font face=Installed>a</font>");
    EXPECT_STREQ(FindText("a")->GetStyle()->face, "");
}

class ScriptServices : public BuilderFixture {};

TEST_F(ScriptServices, ScriptTextRunsWhenScriptsAreOn)
{
    Build("<script>dropped()</script>");
    EXPECT_TRUE(Made().scripts.empty());
    mDocument->EnableJavaScript(true, nullptr);
    // Hands over the start tag, the text and the end tag directly, without the tokenizer, so the
    // text arrives exactly as written. A negative code is the closing tag.
    auto script = [this](const char* text) {
        mBuilder->AddTag(kTagScript, nullptr);
        mBuilder->AddText(text, int32(strlen(text)));
        mBuilder->AddTag(-kTagScript, nullptr);
    };
    // The first line break and the comment opening are removed, then CR LF and a lone CR each
    // become one LF, giving "\na()\nb()". The next call shows that "<--" is removed as well, and
    // the empty script runs nothing.
    script("\r\n<!--\r\na()\rb()");
    script("<--c()");
    script("");
    Build("<body onload=\"loaded()\">");
    EXPECT_EQ(Made().scripts, (std::vector<std::string>{"\na()\nb()", "c()", "loaded()"}));
}

TEST_F(ScriptServices, WithScriptsOffTheOnLoadTextIsNotEvenKept)
{
    Build("<body onload=\"loaded()\">");
    EXPECT_STREQ(mDocument->GetOnLoadScript(), "");
    EXPECT_TRUE(Made().scripts.empty());
}

// A filter that drops every B and IMG.
class DropTags : public ContentFilter {
public:
    // Returning true drops the tag; the attributes are left alone.
    bool ShouldFilterTag(int16 code, Tag**) override { return code == kTagB || code == kTagImg; }
};

TEST_F(Builder, TheContentFilterDropsStartTags)
{
    // The document is the one already in use; it is set again to bring in the filter, which must
    // be in place before the first tag.
    mBuilder->SetDocument(mDocument, new DropTags);
    mDocument->Dereference();
    Build("<b>a</b><img src=x>b");
    EXPECT_FALSE(FindText("a")->GetStyle()->bold);
    EXPECT_TRUE(Made().images.empty());
}

TEST_F(Builder, AcceptsEveryTagWithAndWithoutAttributes)
{
    // Runs from 0 to past the tag count, so codes that belong to no tag are covered too. Each code
    // is tried as a start tag and, negated, as an end tag.
    for (int16 code = 0; code <= kTagCount + 1; code++) {
        for (int16 signedCode : {code, int16(-code)}) {
            // Three forms of "attributes" must be accepted: no pointer at all, a pointer to an
            // empty chain, and a chain with one numeric and one text value. The tags in the chain
            // remain the caller's, which is why they are deleted here.
            mBuilder->AddTag(signedCode, nullptr);
            Tag* none = nullptr;
            mBuilder->AddTag(signedCode, &none);
            auto* chain = new Tag;
            chain->SetAttribute(kAttrAlign, kValueCenter, false);
            auto* text = new Tag;
            text->SetAttributeStr(kAttrSrc, "x");
            chain->AddAfter(text);
            mBuilder->AddTag(signedCode, &chain);
            delete text;
            delete chain;
            mBuilder->AddText("t", 1);
        }
    }
    mBuilder->Finalize();
    EXPECT_FALSE(mDocument->IsOpen());
    // The rows are not compared: after such a mix of tags it is enough that the page can be laid
    // out and drawn.
    Rows();
}

TEST_F(Builder, FinalizingClosesTheRootAndFinishesTheLastLine)
{
    Build("<center><div>last line", End::Open);
    EXPECT_TRUE(mDocument->IsOpen());
    EXPECT_TRUE(mDocument->GetRootGlyph()->IsOpen());
    // The tokenizer finishes first, so that text it may still hold reaches the builder before
    // Finalize closes the page.
    mTokenizer->Finish();
    mBuilder->Finalize();
    EXPECT_FALSE(mDocument->IsOpen());
    // CENTER is still open when the line is finished, so the line is centred: 78 columns less 9
    // characters leaves 69, and half of that, rounded down, is 34.
    EXPECT_EQ(Rows(), (RowList{std::string(34, ' ') + "last line"}));
}

}  // namespace
