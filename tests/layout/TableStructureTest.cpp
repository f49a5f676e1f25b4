/*
 * Checks how a table is built up, mostly apart from its final sizes: which attribute values it
 * keeps, which row and column each cell gets, and what opening, closing and deleting do to its
 * state. Cells are placed on the grid as they are opened, after the spans of earlier cells, so the
 * order of the calls decides the result. Attributes set on the table while a row is open belong to
 * that row and are undone when it ends. A few tests also lay out or draw, to show that extreme or
 * empty tables still give usable numbers.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "tests/layout/LayoutTestSupport.h"
#include "tests/layout/TableTestSupport.h"

namespace {

using Positions = std::vector<std::pair<int32, int32>>;

class TableStructureTest : public TableFixture {
protected:
    // Row and column of every cell of the table, in child order.
    Positions Grid() const
    {
        Positions positions;
        // The cast is not checked, so this is only for tables whose children are all cells.
        for (Glyph* child = mTable->GetChildren(); child; child = child->NextSibling()) {
            auto* cell = static_cast<CellGlyph*>(child);
            positions.emplace_back(cell->GetRow(), cell->GetCol());
        }
        return positions;
    }
};

TEST_F(TableStructureTest, BorderAndCellBorder)
{
    struct Case {
        const char* name;
        Attributes attributes;
        int32 border;
        int32 cellBorder;
    };
    // Attributes are applied in the order listed, and the order counts. BORDER brings a cell
    // border of 1 unless one was set before it, and a later CELLBORDER replaces that. The value -1
    // stands for an attribute written without a value and gives 1, while -7 gives 0.
    const Case cases[] = {
        {"BORDER without a value", {{kAttrBorder, -1}}, 1, 1},
        {"BORDER=3", {{kAttrBorder, 3}}, 3, 1},
        {"CELLBORDER=2 alone", {{kAttrCellBorder, 2}}, 0, 2},
        {"BORDER keeps a cell border set before it", {{kAttrCellBorder, 2}, {kAttrBorder, 4}}, 4, 2},
        {"a CELLBORDER after BORDER wins", {{kAttrBorder, 4}, {kAttrCellBorder, 0}}, 4, 0},
        {"BORDER=0", {{kAttrBorder, 0}}, 0, 0},
        {"a negative BORDER is none", {{kAttrBorder, -7}}, 0, 0},
        {"a huge BORDER is held", {{kAttrBorder, 2000000000}}, TableGlyph::kMaxSpacing, 1},
    };
    for (const Case& c : cases) {
        NewTable(c.attributes);
        EXPECT_EQ(mTable->GetSpacing().border, c.border) << c.name;
        EXPECT_EQ(mTable->GetSpacing().cellBorder, c.cellBorder) << c.name;
    }
    NewTable({{kAttrCellPadding, -1}, {kAttrCellSpacing, 5}});
    EXPECT_EQ(mTable->GetSpacing().padding, 1) << "CELLPADDING without a value";
    EXPECT_EQ(mTable->GetSpacing().spacing, 5);
    NewTable();
    EXPECT_EQ(mTable->GetSpacing().padding, 1) << "default padding";
    EXPECT_EQ(mTable->GetSpacing().spacing, 2) << "default spacing";
}

TEST_F(TableStructureTest, TableDefaults)
{
    EXPECT_EQ(mTable->GetAlign(), kValueBaseline);
    EXPECT_EQ(mTable->GetBreakType(), Glyph::kBreakBlock);
    EXPECT_FALSE(mTable->Floating());
    EXPECT_TRUE(mTable->IsTable());
    mTable->SetAttribute(kAttrAlign, kValueMiddle, false);
    EXPECT_EQ(mTable->GetAlign(), kValueCenter) << "MIDDLE is stored as CENTER";
    mTable->SetAttribute(kAttrAlign, kValueRight, false);
    EXPECT_TRUE(mTable->Floating());
    // Only the 50% is kept. The last call shows that a bad width leaves an earlier good one in
    // place, unlike on a cell, where a WIDTH of -1 clears it.
    mTable->SetAttribute(kAttrWidth, 0, false);
    mTable->SetAttribute(kAttrWidth, -5, true);
    mTable->SetAttribute(kAttrWidth, 50, true);
    mTable->SetAttribute(kAttrWidth, -1, false);
    Row();
    CellGlyph* cell = Cell();
    Close();
    LayOut(300);
    // 300 * 0.5 is 150, plus the half pixel that percentage widths get.
    EXPECT_EQ(mTable->GetWidth(), 150.5f) << "WIDTH=50% of 300, widths of 0 or less ignored";
    // The table's left edge is at 300 - 150.5 = 149.5, and spacing 2 and padding 1 put the cell at
    // 152.5. Cells have page coordinates, so moving the table has to move them too.
    EXPECT_EQ(cell->GetLeft(), 300 - 150.5f + 3) << "floated to the right margin, its cells with it";
}

TEST_F(TableStructureTest, CellsFindTheirColumns)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Attributes>> rows;
        Positions grid;
        int32 columns;
    };
    // In the third case row 0 fills columns 0 to 3, the last cell taking 2 and 3. In row 1 columns
    // 1 to 3 are still taken, so the second cell goes to 4 and makes the count 5. In row 2 only
    // column 1 is still taken, so the second cell goes to 2. A last cell's span thus blocks places
    // in later rows though it adds no columns itself.
    const Case cases[] = {
        {"ROWSPAN=2 pushes the next row's first cell",
            {{{{kAttrRowSpan, 2}}, {}}, {{}, {}}},
            {{0, 0}, {0, 1}, {1, 1}, {1, 2}}, 3},
        {"a last cell's span adds no columns",
            {{{}, {}, {{kAttrColSpan, 3}}}}, {{0, 0}, {0, 1}, {0, 2}}, 3},
        {"cells of earlier rows are skipped until their last row",
            {{{}, {{kAttrRowSpan, 3}}, {{kAttrRowSpan, 2}, {kAttrColSpan, 2}}}, {{}, {}}, {{}, {}}},
            {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 4}, {2, 0}, {2, 2}}, 5},
        {"ROWSPAN=0 reaches every later row",
            {{{{kAttrRowSpan, 0}}, {}}, {{}}, {{}}, {{}}},
            {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}, 2},
        {"a span below 1 is 1", {{{{kAttrColSpan, 0}}, {{kAttrColSpan, -4}}, {}}}, {{0, 0}, {0, 1}, {0, 2}}, 3},
        {"a negative ROWSPAN is 1", {{{{kAttrRowSpan, -3}}}, {{}}}, {{0, 0}, {1, 0}}, 1},
        {"a huge COLSPAN is held", {{{{kAttrColSpan, 1 << 30}}, {}}},
            {{0, 0}, {0, CellGlyph::kMaxColSpan}}, CellGlyph::kMaxColSpan + 1},
    };
    for (const Case& c : cases) {
        NewTable();
        for (const auto& row : c.rows) {
            Row();
            for (const Attributes& cell : row)
                Cell(cell);
        }
        Close();
        EXPECT_EQ(Grid(), c.grid) << c.name;
        EXPECT_EQ(mTable->GetColCount(), c.columns) << c.name;
        EXPECT_EQ(mTable->GetRowCount(), int32(c.rows.size())) << c.name;
    }
}

// Column counts and row counts are not bounded by 16 bits, and placing a cell costs the
// same however many cells came before it.
TEST_F(TableStructureTest, LargeGrids)
{
    // 40000 is more than a signed 16-bit number can hold, so a narrower counter would show up in
    // the results.
    Row();
    for (int32 i = 0; i < 40000; i++)
        Cell();
    Row();
    // ROWSPAN=0 holds column 0 for all the rows that follow, so their cells go to column 1. The
    // rows are 1 + 1 + 40000 = 40002, the last with index 40001.
    Cell({{kAttrRowSpan, 0}});
    for (int32 i = 0; i < 40000; i++)
        Row(), Cell();
    Close();
    EXPECT_EQ(mTable->GetColCount(), 40000);
    EXPECT_EQ(mTable->GetRowCount(), 40002);
    auto* last = static_cast<CellGlyph*>(mTable->GetLastChild());
    EXPECT_EQ(last->GetRow(), 40001);
    EXPECT_EQ(last->GetCol(), 1) << "column 0 is taken by the cell spanning to the end";

    NewTable();
    // A staircase: each row's cell spans every later row, so each starts one column on.
    for (int32 i = 0; i < 3000; i++)
        Row(), Cell({{kAttrRowSpan, 0}});
    Close();
    EXPECT_EQ(mTable->GetColCount(), 3000);
    EXPECT_EQ(static_cast<CellGlyph*>(mTable->GetLastChild())->GetCol(), 2999);
    LayOut(800);
    // An infinite or undefined height would mean that sharing space among so many spanning cells
    // went wrong.
    EXPECT_TRUE(std::isfinite(mTable->GetHeight()));
}

TEST_F(TableStructureTest, ColumnsPastTheLimitShareTheLastOne)
{
    Row();
    // The test needs 70 times kMaxColSpan to reach kMaxColumns. If either limit changes, this
    // number may have to change with it.
    for (int32 i = 0; i < 70; i++)
        Cell({{kAttrColSpan, CellGlyph::kMaxColSpan}});
    Cell();
    Close();
    EXPECT_EQ(mTable->GetColCount(), TableGlyph::kMaxColumns);
    auto* last = static_cast<CellGlyph*>(mTable->GetLastChild());
    // The cell is kept although the grid is full, and it goes to the last valid index, one below
    // the column count.
    EXPECT_EQ(last->GetCol(), TableGlyph::kMaxColumns - 1);
    EXPECT_EQ(last->GetColSpan(), 1);
}

TEST_F(TableStructureTest, CellAttributes)
{
    struct Case {
        const char* name;
        Attributes attributes;
        CellKind kind;
        int16 align;
        int16 vAlign;
    };
    // Each attribute keeps one of two equal names, and not the same one: ALIGN turns MIDDLE into
    // CENTER, VALIGN turns CENTER into MIDDLE. Code that compares alignments has to test for the
    // stored name.
    const Case cases[] = {
        {"TD starts at BASELINE and MIDDLE", {}, CellKind::Data, kValueBaseline, kValueMiddle},
        {"TH is centred", {}, CellKind::Header, kValueCenter, kValueMiddle},
        {"TH with its own ALIGN", {{kAttrAlign, kValueLeft}}, CellKind::Header, kValueLeft, kValueMiddle},
        {"ALIGN=MIDDLE is CENTER", {{kAttrAlign, kValueMiddle}}, CellKind::Data, kValueCenter, kValueMiddle},
        {"VALIGN=CENTER is MIDDLE", {{kAttrVAlign, kValueCenter}}, CellKind::Data, kValueBaseline, kValueMiddle},
        {"VALIGN=BOTTOM", {{kAttrVAlign, kValueBottom}}, CellKind::Data, kValueBaseline, kValueBottom},
    };
    for (const Case& c : cases) {
        NewTable();
        Row();
        CellGlyph* cell = Cell(c.attributes, c.kind);
        EXPECT_EQ(cell->GetAlign(), c.align) << c.name;
        EXPECT_EQ(cell->GetVAlign(), c.vAlign) << c.name;
    }

    CellGlyph cell(nullptr);
    // All the calls from here on go to the same cell, so each set also shows what happens to the
    // values before it. A percentage is kept as the known width, but as a height it leaves only
    // the flag.
    Apply(&cell, {{kAttrHeight, 50, true}, {kAttrWidth, 40, true}, {kAttrNoWrap, -1}});
    EXPECT_EQ(cell.GetKnownHeight(), 0) << "HEIGHT=50% leaves no known height";
    EXPECT_TRUE(cell.IsKnownHeightPercentage());
    EXPECT_EQ(cell.GetKnownWidth(), 40);
    EXPECT_TRUE(cell.IsKnownWidthPercentage());
    EXPECT_TRUE(cell.IsNoWrap());
    Apply(&cell, {{kAttrHeight, 30}, {kAttrWidth, -1}});
    EXPECT_EQ(cell.GetKnownHeight(), 30);
    EXPECT_EQ(cell.GetKnownWidth(), 0) << "an unreadable WIDTH is none";
    // Clears the 30 set just before, so an unreadable HEIGHT does not leave the older value
    // standing.
    Apply(&cell, {{kAttrHeight, -1}});
    EXPECT_EQ(cell.GetKnownHeight(), 0);
}

TEST_F(TableStructureTest, RowAttributesLastUntilTheRowEnds)
{
    NewTable({{kAttrBgColor, 0x112233}, {kAttrCellPadding, 4}});
    // Row() opens the row before it applies these to the table, which is what makes them the
    // row's. Applied before OpenRow they would be the table's own and would last.
    Row({{kAttrBgColor, 0xFF0000}, {kAttrVAlign, kValueTop}, {kAttrCellPadding, 9}, {kAttrBorder, 2},
        {kAttrAlign, kValueRight}});
    CellGlyph* red = Cell();
    EXPECT_EQ(mTable->GetSpacing().padding, 9);
    EXPECT_EQ(mTable->GetAlign(), kValueRight) << "a row's ALIGN reaches the table";
    // Opening a row ends the one before, so the red, the TOP and the padding of 9 are gone before
    // the next cell is made.
    Row();
    CellGlyph* plain = Cell();
    CellGlyph* own = Cell({{kAttrBgColor, 0x00FF00}});
    Close();

    EXPECT_EQ(red->GetBGColor(), 0xFF0000);
    EXPECT_EQ(red->GetVAlign(), kValueTop);
    EXPECT_EQ(red->GetAlign(), kValueBaseline) << "cells start from the row's alignment, reset by each row";
    EXPECT_EQ(plain->GetBGColor(), 0x112233);
    EXPECT_EQ(plain->GetVAlign(), kValueMiddle);
    EXPECT_EQ(own->GetBGColor(), 0x00FF00);
    // With the last row closed the table shows its own values again: the padding is back from 9 to
    // 4, and the row's border of 2 has left no trace.
    EXPECT_EQ(mTable->GetBGColor(), 0x112233);
    EXPECT_EQ(mTable->GetSpacing().padding, 4);
    EXPECT_EQ(mTable->GetSpacing().border, 0);
    EXPECT_EQ(mTable->GetAlign(), kValueBaseline);
}

TEST_F(TableStructureTest, CellColourReachesItsText)
{
    NewTable({{kAttrBgColor, 0x0000FF}});
    Row();
    CellGlyph* cell = Cell();
    // -1 means no colour, which is different from 0, a real colour (black). The cell then answers
    // with its table's colour, or with -1 if the table has none either.
    cell->SetBGColor(-1);
    EXPECT_EQ(cell->GetBGColor(), 0x0000FF) << "a cell without a colour shows the table's";
    NewTable();
    Row();
    cell = Cell();
    EXPECT_EQ(cell->GetBGColor(), -1) << "neither gives a colour";
    CellGlyph loose(nullptr);
    EXPECT_EQ(loose.GetBGColor(), 0) << "a cell outside any table";

    CBucket pool;
    pool.AddData("hi", 2);
    cell->SetBGColor(0xABCDEF);
    auto* text = new TextGlyph(nullptr);
    text->SetText(&pool, 0, 2, Style());
    cell->AddChild(text);
    // The port starts with another background, and its log is cleared, so the first SetBackColor
    // found below comes from drawing the text.
    mPort.SetBackColor(0xFFFFFF);
    mPort.Clear();
    text->Draw(&mPort);
    // 0xABCDEF split into its bytes: AB is 171, CD is 205 and EF is 239.
    EXPECT_EQ(mPort.Calls("SetBackColor").front(), "SetBackColor 171 205 239");
}

TEST_F(TableStructureTest, GlyphsBetweenRowsGoToTheContainer)
{
    Row();
    Cell();
    mTable->CloseRow();
    auto* stray = new FixedBox(10, 10);
    // With no cell open there is no place for the box in the table, so it goes to the table's
    // parent. The table itself joins the page only when closed, so the box is the page's first
    // child.
    mTable->AddChild(stray);
    EXPECT_EQ(stray->GetParent(), mPage.get());
    EXPECT_EQ(mPage->GetChildren(), stray);
    auto* cell = new CellGlyph(nullptr);
    // A cell is taken by the table even when no row is open; only other glyphs are passed on.
    mTable->AddChild(cell);
    EXPECT_EQ(cell->GetParent(), mTable);

    TableGlyph orphan(nullptr);
    orphan.AddChild(new FixedBox(1, 1));
    EXPECT_EQ(orphan.GetChildren(), nullptr) << "nowhere to go: dropped, not leaked";
}

TEST_F(TableStructureTest, OpenAndCloseTrackTheBuilding)
{
    EXPECT_FALSE(mTable->IsInRow());
    EXPECT_FALSE(mTable->IsInCell());
    CellGlyph* first = Cell();
    EXPECT_TRUE(mTable->IsInRow()) << "opening a cell opens a row";
    EXPECT_TRUE(mTable->IsInCell());
    EXPECT_TRUE(first->IsOpen());
    Cell();
    EXPECT_FALSE(first->IsOpen()) << "opening a cell closes the open one";
    mTable->CloseCell();
    EXPECT_FALSE(mTable->IsInCell());
    // No cell is open any more, so this changes nothing, and above all it does not close the row.
    mTable->CloseCell();
    EXPECT_TRUE(mTable->IsInRow());
    mTable->CloseRow();
    EXPECT_EQ(mTable->GetRowCount(), 1);
    mTable->CloseRow();
    EXPECT_EQ(mTable->GetRowCount(), 1) << "closing no row counts nothing";
    // No row is open here, so this cell opens the second one. That row still counts at the end,
    // although its only cell is deleted.
    CellGlyph* open = Cell();
    mTable->DeleteChild(open);
    EXPECT_FALSE(mTable->IsInCell()) << "a deleted cell is no longer open";
    Close();
    EXPECT_FALSE(mTable->IsOpen());
    EXPECT_EQ(mTable->GetRowCount(), 2);
}

TEST_F(TableStructureTest, Caption)
{
    auto* caption = new CellGlyph(nullptr);
    // On a caption ALIGN chooses the side of the table, so BOTTOM does not become its text
    // alignment, which stays CENTER.
    caption->SetAttribute(kAttrAlign, kValueBottom, false);
    mTable->OpenCaption(caption);
    mTable->CloseCaption();
    Row();
    CellGlyph* cell = Cell();
    Close();
    EXPECT_EQ(mTable->GetCaption(), caption);
    EXPECT_EQ(caption->GetAlign(), kValueCenter);
    EXPECT_TRUE(caption->IsCaption());
    EXPECT_EQ(caption->GetRow(), -1);
    EXPECT_EQ(cell->GetRow(), 0);
    EXPECT_EQ(cell->GetCol(), 0) << "the caption takes no place on the grid";
    EXPECT_EQ(mTable->GetColCount(), 1);
}

TEST_F(TableStructureTest, EmptyTables)
{
    // Asked before there is any cell, when dividing a width among the columns would divide by 0.
    EXPECT_EQ(mTable->GetMaxCelWidth(), 0) << "no columns, no division";
    Close();
    LayOut(300);
    EXPECT_EQ(mTable->GetHeight(), 0);
    EXPECT_EQ(mTable->GetMinUsedWidth(&mPort), 2);
    Draw();

    NewTable();
    // Rows without cells are counted but give no columns, so layout has rows to place and nothing
    // to share the width among. The sizes must still be finite.
    Row();
    Row();
    Close();
    LayOut(300);
    EXPECT_EQ(mTable->GetRowCount(), 2);
    EXPECT_EQ(mTable->GetColCount(), 0);
    EXPECT_TRUE(std::isfinite(mTable->GetWidth()));
    EXPECT_TRUE(std::isfinite(mTable->GetHeight()));
}

}  // namespace
