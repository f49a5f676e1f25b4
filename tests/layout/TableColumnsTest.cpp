#include <cmath>

#include <gtest/gtest.h>

#include "tests/layout/TableTestSupport.h"

namespace {

using Widths = std::vector<float>;

// With the default spacing 2 and padding 1 each column adds a gap of 4 around its content,
// and the table adds 2 more.
class TableColumnsTest : public TableFixture {
protected:
    // The widths of the cells that are on the grid, in child order.
    Widths CellWidths() const
    {
        Widths widths;
        for (Glyph* child = mTable->GetChildren(); child; child = child->NextSibling()) {
            if (!static_cast<CellGlyph*>(child)->IsCaption())
                widths.push_back(child->GetWidth());
        }
        return widths;
    }

    Widths KnownWidths() const
    {
        Widths widths;
        for (Glyph* child = mTable->GetChildren(); child; child = child->NextSibling())
            widths.push_back(static_cast<CellGlyph*>(child)->GetKnownWidth());
        return widths;
    }
};

TEST_F(TableColumnsTest, PercentagesShareWhatFixedColumnsLeave)
{
    struct Case {
        const char* name;
        std::vector<Attributes> cells;
        Widths known;
    };
    const Case cases[] = {
        {"30% and 30% become 50% each", {{{kAttrWidth, 30, true}}, {{kAttrWidth, 30, true}}}, {50, 50}},
        {"50% and 50% stay", {{{kAttrWidth, 50, true}}, {{kAttrWidth, 50, true}}}, {50, 50}},
        {"50% beside 100 pixels shares the 400 left of 500", {{{kAttrWidth, 50, true}}, {{kAttrWidth, 100}}},
            {80, 100}},
        {"a column without a width leaves them alone", {{{kAttrWidth, 30, true}}, {}}, {30, 0}},
        {"fixed columns wider than the table leave them nothing", {{{kAttrWidth, 50, true}}, {{kAttrWidth, 900}}},
            {0, 900}},
    };
    for (const Case& c : cases) {
        NewTable();
        Row();
        for (const Attributes& cell : c.cells)
            Fake(10, 10, cell);
        Close();
        LayOut(500);
        EXPECT_EQ(KnownWidths(), c.known) << c.name;
    }
}

// The table's minimum and maximum widths from one cell's needs, in a page 500 wide.
TEST_F(TableColumnsTest, WhatOneCellAsksFor)
{
    struct Case {
        const char* name;
        float min;
        float max;
        Attributes attributes;
        float tableMin;
        float tableMax;
    };
    const Case cases[] = {
        {"content wider than its WIDTH", 200, 300, {{kAttrWidth, 100}}, 206, 206},
        {"a pixel WIDTH is both widths", 20, 300, {{kAttrWidth, 100}}, 106, 106},
        {"a preferred width within 16 of the minimum is fixed", 50, 66, {}, 72, 72},
        {"one 17 above is not", 50, 67, {}, 56, 73},
        {"NOWRAP never shrinks below its preferred width", 20, 200, {{kAttrNoWrap, -1}}, 206, 206},
        {"a preferred width beyond the page is the page", 20, 900, {}, 26, 506},
        {"a lone percentage becomes 100% of what the spacing leaves", 10, 10, {{kAttrWidth, 50, true}}, 16, 500.5f},
    };
    for (const Case& c : cases) {
        NewTable();
        Row();
        Fake(c.min, c.max, c.attributes);
        Close();
        LayOut(500);
        EXPECT_EQ(mTable->GetMinUsedWidth(&mPort), c.tableMin) << c.name;
        EXPECT_EQ(mTable->GetMaxUsedWidth(&mPort), c.tableMax) << c.name;
    }
}

TEST_F(TableColumnsTest, SpanningCellsWidenTheirColumns)
{
    struct Case {
        const char* name;
        float min;
        float max;
        Widths columns;
    };
    const Case cases[] = {
        // (100 + 4) - (14 + 14) = 76 to share, rounded up by half a pixel per column.
        {"the columns that may still grow share what is missing", 10, 30, {48.5f, 48.5f}},
        {"all of them when none may", 20, 20, {48.5f, 48.5f}},
        {"nothing when the columns are wide enough", 60, 60, {60, 60}},
    };
    for (const Case& c : cases) {
        NewTable();
        Row();
        Fake(c.min, c.max);
        Fake(c.min, c.max);
        Row();
        FakeCell* spanning = Fake(100, 100, {{kAttrColSpan, 2}});
        Close();
        LayOut(500);
        EXPECT_EQ(CellWidths(), (Widths{c.columns[0], c.columns[1], c.columns[0] + 4 + c.columns[1]})) << c.name;
        EXPECT_EQ(spanning->GetLeft(), 3) << c.name;
    }
}

TEST_F(TableColumnsTest, AColumnWithoutItsOwnCellTakesTheNarrowestSpan)
{
    Row();
    Fake(300, 300, {{kAttrColSpan, 3}});
    Row();
    FakeCell* two = Fake(100, 100, {{kAttrColSpan, 2}});
    FakeCell* single = Fake(20, 20);
    Close();
    LayOut(1000);
    EXPECT_EQ(single->GetCol(), 2);
    // Column 0 starts from the two-column cell's 100; column 1, where no cell starts, takes
    // no room; the three-column cell then widens all three by ((300 + 4) - 132 + 1) / 3.
    const float share = 173.0f / 3;
    EXPECT_FLOAT_EQ(mTable->GetMinUsedWidth(&mPort), 2 + (100 + share + 4) + (share + 4) + (20 + share + 4));
    EXPECT_FLOAT_EQ(two->GetWidth(), 100 + share + 4 + share);
    EXPECT_FLOAT_EQ(single->GetWidth(), 20 + share);
}

// A cell spanning columns in which no other cell starts keeps its full width: the empty
// columns take no room instead of a pixel less than none each.
TEST_F(TableColumnsTest, EmptyColumnsUnderAWideSpanTakeNoRoom)
{
    Row();
    FakeCell* wide = Fake(35, 35, {{kAttrColSpan, 30}});
    FakeCell* next = Fake(35, 35);
    Close();
    LayOut(1000);
    // Its own column and the gap after it; the empty columns add nothing.
    EXPECT_EQ(wide->GetWidth(), 35 + 4);
    EXPECT_EQ(next->GetLeft() - wide->GetLeft(), 35 + 4);
}

TEST_F(TableColumnsTest, FittingTheAvailableWidth)
{
    struct Case {
        const char* name;
        Attributes table;
        std::vector<std::pair<float, float>> cells;
        float page;
        Widths widths;
        float tableWidth;
    };
    const Case cases[] = {
        {"content that fits is as wide as its maximum", {}, {{50, 100}, {50, 100}}, 500, {100, 100}, 210},
        {"a WIDTH wider than that goes to the columns with content", {{kAttrWidth, 400}},
            {{50, 100}, {0, 0}}, 500, {390, 0}, 396},
        {"a single column takes all of a WIDTH", {{kAttrWidth, 300}}, {{0, 0}}, 500, {294}, 300},
        // Halfway from the minimums (110) to the maximums (410); each column gets half a
        // pixel more.
        {"between minimum and maximum in proportion", {}, {{50, 150}, {50, 250}}, 260, {100.5f, 150.5f}, 261},
        {"too narrow at the minimums: the spacing gives way", {}, {{50, 150}, {50, 350}}, 100, {50, 50}, 107},
    };
    for (const Case& c : cases) {
        NewTable(c.table);
        Row();
        for (auto [min, max] : c.cells)
            Fake(min, max);
        Close();
        LayOut(c.page);
        EXPECT_EQ(CellWidths(), c.widths) << c.name;
        EXPECT_EQ(mTable->GetWidth(), c.tableWidth) << c.name;
    }
}

// Border 3 (cell border 1), padding 3 and spacing 3 around two cells of WIDTH=100 whose
// content could be 50 wide: 237 pixels at the least by the measure, 231 as placed.
TEST_F(TableColumnsTest, ANarrowWindowLowersSpacingOnlyWhileItIsNarrow)
{
    NewTable({{kAttrBorder, 3}, {kAttrCellPadding, 3}, {kAttrCellSpacing, 3}});
    Row();
    Fake(50, 50, {{kAttrWidth, 100}});
    Fake(50, 50, {{kAttrWidth, 100}});
    Close();
    LayOut(1000);
    EXPECT_EQ(CellWidths(), (Widths{100, 100}));
    EXPECT_EQ(mTable->GetWidth(), 231);

    LayOut(150);
    // Both give 87 of their 50 above the natural minimum, then border, padding and spacing
    // go down to 1.
    EXPECT_EQ(CellWidths(), (Widths{56.5f, 56.5f}));
    const TableSpacing& narrow = mTable->GetUsedSpacing();
    EXPECT_EQ(narrow.border, 1);
    EXPECT_EQ(narrow.cellBorder, 1);
    EXPECT_EQ(narrow.padding, 1);
    EXPECT_EQ(narrow.spacing, 1);
    EXPECT_EQ(mTable->GetWidth(), 126);

    LayOut(1000);
    const TableSpacing& wide = mTable->GetUsedSpacing();
    EXPECT_EQ(wide.border, 3) << "the border comes back";
    EXPECT_EQ(wide.padding, 3);
    EXPECT_EQ(wide.spacing, 3);
    EXPECT_EQ(CellWidths(), (Widths{100, 100}));
    EXPECT_EQ(mTable->GetWidth(), 231);
    EXPECT_EQ(mTable->GetSpacing().border, 3);
}

TEST_F(TableColumnsTest, LoweringStopsAtOnePixel)
{
    NewTable({{kAttrBorder, 5}, {kAttrCellBorder, 4}, {kAttrCellPadding, 6}, {kAttrCellSpacing, 7}});
    Row();
    Fake(400, 400);
    Close();
    LayOut(50);
    const TableSpacing& used = mTable->GetUsedSpacing();
    EXPECT_EQ(used.border, 1);
    EXPECT_EQ(used.cellBorder, 1);
    EXPECT_EQ(used.padding, 1);
    EXPECT_EQ(used.spacing, 1);
    EXPECT_EQ(CellWidths(), (Widths{400}));
}

TEST_F(TableColumnsTest, SpansPastTheLastColumnAreClamped)
{
    Row();
    Fake(40, 40);
    Fake(40, 40);
    FakeCell* last = Fake(40, 40, {{kAttrColSpan, 3}});
    Close();
    LayOut(500);
    EXPECT_EQ(mTable->GetColCount(), 3);
    EXPECT_EQ(last->GetColSpan(), 1);
    EXPECT_EQ(CellWidths(), (Widths{40, 40, 40}));
    EXPECT_EQ(mTable->GetWidth(), 2 + 3 * 44);
}

TEST_F(TableColumnsTest, TheCaptionTakesNoPartInTheColumns)
{
    auto* caption = new FakeCell(700, 900);
    mTable->OpenCaption(caption);
    Row();
    Fake(40, 60);
    Close();
    LayOut(500);
    EXPECT_EQ(mTable->GetMinUsedWidth(&mPort), 46);
    EXPECT_EQ(mTable->GetMaxUsedWidth(&mPort), 66);
    EXPECT_EQ(CellWidths(), (Widths{60}));
    EXPECT_EQ(caption->GetWidth(), 66 - 2) << "as wide as the table less its padding";
}

// Widths that would divide by zero, or have nothing to divide.
TEST_F(TableColumnsTest, DegenerateWidthsStayFinite)
{
    struct Case {
        const char* name;
        Attributes table;
        std::vector<Attributes> cells;
        float page;
    };
    const Case cases[] = {
        {"empty cells under a WIDTH", {{kAttrWidth, 300}}, {{}, {}}, 500},
        {"percentages in a page of no width", {}, {{{kAttrWidth, 30, true}}, {{kAttrWidth, 30, true}}}, 0},
        {"a percentage WIDTH in a page of no width", {{kAttrWidth, 50, true}}, {{}}, 0},
        {"fixed widths beyond the page", {}, {{{kAttrWidth, 900}}, {{kAttrWidth, 40, true}}}, 100},
        {"0% cells", {}, {{{kAttrWidth, 0, true}}, {{kAttrWidth, 0, true}}}, 100},
    };
    for (const Case& c : cases) {
        NewTable(c.table);
        Row();
        for (const Attributes& cell : c.cells)
            Fake(0, 0, cell);
        Close();
        LayOut(c.page);
        EXPECT_TRUE(std::isfinite(mTable->GetWidth())) << c.name;
        EXPECT_TRUE(std::isfinite(mTable->GetHeight())) << c.name;
        for (float width : CellWidths())
            EXPECT_TRUE(std::isfinite(width)) << c.name;
        for (float width : KnownWidths())
            EXPECT_TRUE(std::isfinite(width)) << c.name;
    }
}

}  // namespace
