// The document builder's tables: where cells, captions and stray content go, what a cell
// starts from and gives back, and markup that is broken or hostile.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "html/HTMLTags.h"
#include "layout/CellGlyph.h"
#include "layout/TableGlyph.h"
#include "tests/document/BuilderTestSupport.h"

namespace {

using RowList = std::vector<std::string>;

class BuilderTables : public BuilderFixture {
protected:
    std::vector<TableGlyph*> RootTables() const
    {
        std::vector<TableGlyph*> tables;
        for (Glyph* glyph : Children()) {
            if (glyph->IsTable())
                tables.push_back(static_cast<TableGlyph*>(glyph));
        }
        return tables;
    }

    // The first text glyph below the glyph (depth first) whose text holds the word.
    static TextGlyph* FindTextIn(Glyph* parent, const std::string& word)
    {
        for (Glyph* glyph = parent->GetChildren(); glyph; glyph = glyph->NextSibling()) {
            if (glyph->IsText()) {
                auto* text = static_cast<TextGlyph*>(glyph);
                if (std::string(text->GetText(), size_t(text->GetTextCount())).find(word) != std::string::npos)
                    return text;
            }
            if (TextGlyph* found = FindTextIn(glyph, word))
                return found;
        }
        return nullptr;
    }

    TextGlyph* Text(const std::string& word) const { return FindTextIn(mDocument->GetRootGlyph(), word); }

    // How many tables deep the glyph sits.
    static int32 TableDepth(Glyph* glyph)
    {
        int32 depth = 0;
        for (Glyph* up = glyph; up; up = up->GetParent())
            depth += up->IsTable() ? 1 : 0;
        return depth;
    }
};

TEST_F(BuilderTables, HeaderCellsAreBoldAndDataCellsStartFromTheDefaultStyle)
{
    Build("<font size=6><i><table><tr><th>head<td>data</table>after</i></font>");
    ASSERT_NE(Text("head"), nullptr);
    EXPECT_TRUE(Text("head")->GetStyle()->bold);
    EXPECT_FALSE(Text("head")->GetStyle()->italic);
    EXPECT_FALSE(Text("data")->GetStyle()->bold);
    EXPECT_FALSE(Text("data")->GetStyle()->italic);
    EXPECT_EQ(Text("data")->GetStyle()->size, 0);
    // The style outside the table is back once the table ends.
    EXPECT_TRUE(Text("after")->GetStyle()->italic);
    EXPECT_EQ(Text("after")->GetStyle()->size, 6);
}

TEST_F(BuilderTables, StylesAndListsLeftOpenInACellDoNotLeakOut)
{
    Build("<table><tr><td><b><ul><li>in</td></table>after<ul><li>x</ul>");
    EXPECT_TRUE(Text("in")->GetStyle()->bold);
    EXPECT_FALSE(Text("after")->GetStyle()->bold);
    // The list opened in the cell ended with it: the next list is an outermost one again,
    // whose closing asks for a blank line that nothing follows.
    RowList rows = Rows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[rows.size() - 1].find('x'), 5u);
}

TEST_F(BuilderTables, AClosingTagInsideACellCannotPopAStyleFromOutside)
{
    Build("<b><table><tr><td></b></b>cell</table>after</b>");
    EXPECT_FALSE(Text("cell")->GetStyle()->bold);
    EXPECT_TRUE(Text("after")->GetStyle()->bold);
}

TEST_F(BuilderTables, MarginsComeBackAfterTheTableEvenWithAnUnclosedCaption)
{
    // Leaving the inner quotation after the table must leave the outer one's indent.
    Build("<blockquote><blockquote>a<table><caption>c<tr><td>x</table></blockquote>b</blockquote>");
    RowList rows = Rows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1], "          a");
    EXPECT_EQ(rows.back(), "     b");
    // The caption was closed by the row, not left as the container of the cell's text.
    TableGlyph* table = RootTables().at(0);
    EXPECT_EQ(Text("x")->GetParent()->GetParent(), table);
    EXPECT_NE(Text("x")->GetParent(), table->GetCaption());
}

TEST_F(BuilderTables, ATableInsideACellNestsAndOneBetweenRowsEndsTheFirst)
{
    Build("<table><tr><td>outer<table><tr><td>inner</table></table>"
          "<table><tr><td>first<tr><table><tr><td>second</table>");
    std::vector<TableGlyph*> tables = RootTables();
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(TableDepth(Text("inner")), 2);
    EXPECT_EQ(TableDepth(Text("first")), 1);
    EXPECT_EQ(TableDepth(Text("second")), 1);
}

TEST_F(BuilderTables, ContentBetweenRowsGoesBeforeTheTable)
{
    Build("<table>lead<tr><td>cell</td></tr>between<tr><td>next</table>");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"lead", "between"}));
    std::vector<Glyph*> children = Children();
    auto table = std::find_if(children.begin(), children.end(), [](Glyph* glyph) { return glyph->IsTable(); });
    ASSERT_NE(table, children.end());
    EXPECT_TRUE(std::none_of(table, children.end(), [](Glyph* glyph) { return glyph->IsText(); }));
    EXPECT_EQ(TableDepth(Text("next")), 1);
}

TEST_F(BuilderTables, ARowsColourReachesItsCellsOnly)
{
    Build("<table bgcolor=#0000ff><tr bgcolor=#ff0000><td>red<tr><td>blue</table>");
    auto* red = static_cast<CellGlyph*>(Text("red")->GetParent());
    auto* blue = static_cast<CellGlyph*>(Text("blue")->GetParent());
    EXPECT_EQ(red->GetBGColor(), 0xFF0000);
    EXPECT_EQ(blue->GetBGColor(), 0x0000FF);
}

TEST_F(BuilderTables, CaptionAlignmentIsKeptAndItsTextCentred)
{
    Build("<table><caption align=bottom>cap</caption><tr><td>x</table>");
    TableGlyph* table = RootTables().at(0);
    ASSERT_NE(table->GetCaption(), nullptr);
    EXPECT_EQ(Text("cap")->GetParent(), table->GetCaption());
    EXPECT_EQ(table->GetCaption()->GetAlign(), kValueCenter);
}

// Broken and hostile markup: nothing crashes or hangs, and what can be shown is shown.
struct HostileCase {
    const char* name;
    std::string html;
    const char* shown;  // a word the rendering must still hold
};

class BuilderTablesHostile : public BuilderFixture, public testing::WithParamInterface<HostileCase> {};

TEST_P(BuilderTablesHostile, BuildsAndRenders)
{
    Build(GetParam().html);
    std::string all;
    for (const std::string& row : Rows())
        all += row + "\n";
    EXPECT_NE(all.find(GetParam().shown), std::string::npos) << all;
}

std::string Repeat(const std::string& text, int count)
{
    std::string all;
    for (int i = 0; i < count; i++)
        all += text;
    return all;
}

INSTANTIATE_TEST_SUITE_P(Markup, BuilderTablesHostile,
    testing::Values(HostileCase{"UnclosedTable", "<table><tr><td>kept", "kept"},
        HostileCase{"UnclosedNestedTables", "<table><tr><td><table><tr><td><table><tr><td>deep", "deep"},
        HostileCase{"CellsOutsideAnyTable", "<td>a</td><tr>b</tr><th>c</th><caption>d</caption></table>e",
            "abcde"},
        HostileCase{"StrayCaptionClose", "<table><tr><td>x</td></caption></caption></tr></table>after", "after"},
        HostileCase{"CaptionInsideACell", "<table><tr><td>c1<caption>cap<td>c2</table>end", "end"},
        HostileCase{"ThousandsOfNestedTables", Repeat("<table><tr><td>", 5000) + "x" + Repeat("</table>", 5000) + "tail",
            "tail"},
        HostileCase{"NestedTablesWithoutRows", Repeat("<table><td>", 20000) + "y", "y"},
        HostileCase{"HugeSpans",
            "<table><tr><td colspan=2147483647 rowspan=2147483647>s<td rowspan=0>z<tr><td colspan=-5>w</table>"
            "after",
            "after"},
        HostileCase{"DeepStylesBeforeATable",
            Repeat("<b>", 40000) + "<table><tr><td>" + Repeat("</b>", 40000) + "in</table>out", "out"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST_F(BuilderTables, TablesPastTheNestingLimitAreIgnoredButTheirTextKept)
{
    Build(Repeat("<table><tr><td>", DocumentBuilder::kMaxTableNesting + 5) + "deepest" +
          Repeat("</table>", DocumentBuilder::kMaxTableNesting + 5) + "after");
    EXPECT_EQ(TableDepth(Text("deepest")), DocumentBuilder::kMaxTableNesting);
    // Every /TABLE of an ignored table is spent on it, so the real ones close in order.
    EXPECT_EQ(TableDepth(Text("after")), 0);
    EXPECT_EQ(RootTables().size(), 1u);
}

TEST_F(BuilderTables, ABuilderDroppedWithTablesOpenLeavesThemInThePage)
{
    Build("<table><tr><td>a<table><tr><td>b<br>", End::Open);
    mTokenizer.reset();
    mBuilder.reset();
    ASSERT_EQ(RootTables().size(), 1u);
    ASSERT_NE(Text("b"), nullptr);
    EXPECT_EQ(TableDepth(Text("b")), 2);
}

}  // namespace

namespace {

// A page laid out at other widths and then at the first again reads as it did: nothing of
// the other layouts (split text, a rule's width, a cell's widths) decides the new one.
class RelayoutTest : public BuilderFixture, public testing::WithParamInterface<const char*> {};

TEST_P(RelayoutTest, ALayoutAtAnotherWidthLeavesNoTrace)
{
    for (float width : {640.0f, 40.0f}) {
        for (float other : {60.0f, 40.0f, 200.0f, 900.0f}) {
            // A document of its own each time, laid out first at the width.
            TearDown();
            SetUp();
            Build(GetParam());
            std::vector<std::string> first = Rows(width);
            Rows(other);
            EXPECT_EQ(Rows(width), first) << "at " << width << " after " << other;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, RelayoutTest,
    testing::Values("<table><tr><td><hr>rule first</table>", "<table><tr><td>alpha bravo charlie<td>delta</table>",
        "<hr width=50%>text under a rule", "<table border><tr><td><table><tr><td><hr>inner<td>x</table>y</table>",
        "<table width=100%><tr><td><hr><td>x</table>", "<table><tr><td>a<br>b <b>c</b> d<td>e</table>",
        "<table width=100><tr><td>alphabravocharliedeltaecho foxtrot golf</table>",
        // Two runs of one style that a wrap moved apart, not split: they stay two.
        "y<>H\xFF", "<table<td<table<td>>bl/h", "<table align><tr><td>.</table>"));

}  // namespace
