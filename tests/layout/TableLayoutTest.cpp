/*
 * Checks where tables put their cells and what they draw, comparing positions, sizes and port
 * calls with worked numbers. A test fills a table through the fixture, closes it, which hands it
 * to the page, lays the page out at a chosen width and, where painting matters, draws it. Painted
 * then shrinks the port's log to a few lines that can be compared whole, order included. Fake
 * cells count their layouts and the times they are asked for their bounds, so the tests can also
 * hold down how much work a layout or a drawing does.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/layout/TableTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// The drawing of the recording port in short: "anti" and "bevel" rings with their
// rectangles, "fill" rectangles with their colours, and "box" for the pictures in cells.
Lines Painted(const Lines& log)
{
    Lines painted;
    // The colour last set carries over from line to line, because rings and fills are told apart
    // by a SetColor logged before them.
    std::string color;
    for (size_t i = 0; i < log.size(); i++) {
        const std::string& line = log[i];
        float x = 0;
        float y = 0;
        if (line.rfind("SetColor ", 0) == 0) {
            color = line.substr(9);
        } else if (line.rfind("MoveTo ", 0) == 0 && i + 7 < log.size()) {
            // A ring: up the left side from the bottom, along the top, then the other half.
            float left = 0;
            float bottom = 0;
            sscanf(line.c_str(), "MoveTo %f %f", &left, &bottom);
            sscanf(log[i + 2].c_str(), "LineTo %f %f", &x, &y);
            // The lines run through the last pixel, so 1 is added on the right and bottom: MoveTo
            // 0 21 with a corner at 41 0 becomes "0 0 42 22". The corner comes from the second
            // call after the MoveTo.
            painted.push_back(std::string(color == "176 176 176" ? "bevel " : "anti ") +
                              RectText(ZRect(left, y, x + 1, bottom + 1)));
            // With the loop's own step this passes the eight calls of the ring, so its second half
            // is not read as another ring. A SetColor among them does not reach color.
            i += 7;
        } else if (line.rfind("PaintRect ", 0) == 0) {
            painted.push_back("fill " + line.substr(10) + " " + color);
        } else if (line.rfind("FrameRect ", 0) == 0) {
            painted.push_back("box " + line.substr(10));
        }
    }
    return painted;
}

class TableLayoutTest : public TableFixture {
protected:
    // A cell holding a picture of the size.
    CellGlyph* PictureCell(float width, float height, const Attributes& attributes = {})
    {
        CellGlyph* cell = Cell(attributes);
        cell->AddChild(new FixedBox(width, height));
        return cell;
    }

    // A chain of tables each nested in the single cell of the one around it, the innermost
    // holding a fake cell; answers the innermost cell.
    FakeCell* Nest(int32 depth, const Attributes& attributes = {})
    {
        Apply(mTable, attributes);
        Row();
        CellGlyph* cell = Cell();
        for (int32 level = 1; level < depth; level++) {
            // Unlike the outermost table, which joins the page only in Close(), an inner table
            // becomes its cell's child while it is still open.
            auto* inner = new TableGlyph(nullptr);
            Apply(inner, attributes);
            inner->SetParent(cell);
            inner->Open();
            inner->OpenRow();
            CellGlyph* next = inner->NewCell(CellKind::Data);
            inner->OpenCell(next);
            cell->AddChild(inner);
            cell = next;
        }
        auto* table = static_cast<TableGlyph*>(cell->GetParent());
        // The loop leaves an empty cell open in the deepest table. The fake cell is opened after
        // it in the same row, so that table ends up with two cells.
        auto* innermost = new FakeCell(20, 20);
        table->OpenCell(innermost);
        // Closes the tables from the inside out. The parent of a nested table is a cell and the
        // parent of that cell is the next table, hence two steps up each time.
        for (Glyph* up = table; up && up->IsTable(); up = up->GetParent()->GetParent()) {
            static_cast<TableGlyph*>(up)->CloseTable();
            if (up == mTable)
                break;
        }
        Close();
        return innermost;
    }
};

TEST_F(TableLayoutTest, TheTableWidthStartsFromItsContainer)
{
    struct Case {
        const char* name;
        Attribute width;
        float tableWidth;
    };
    // 80% of 500 is 400, and the added half pixel stays because widths are floats. The content
    // needs only 10, so the results come from WIDTH, with 900 held to the container's 500.
    const Case cases[] = {
        {"80% of 500, not rounded", {kAttrWidth, 80, true}, 400.5f},
        {"wider than the container", {kAttrWidth, 900}, 500},
        {"narrower", {kAttrWidth, 120}, 120},
    };
    for (const Case& c : cases) {
        NewTable({c.width});
        Row();
        Fake(10, 10);
        Close();
        LayOut(500);
        EXPECT_EQ(mTable->GetWidth(), c.tableWidth) << c.name;
    }
}

TEST_F(TableLayoutTest, KnownHeightAndVerticalAlignment)
{
    struct Case {
        int16 vAlign;
        float offset;
    };
    // The picture is 20 high in a cell of 100, which leaves 80 to share out: all of it above for
    // BOTTOM, half for MIDDLE and CENTER, none for TOP and BASELINE.
    const Case cases[] = {{kValueBottom, 80}, {kValueMiddle, 40}, {kValueCenter, 40}, {kValueTop, 0},
        {kValueBaseline, 0}};
    for (const Case& c : cases) {
        NewTable();
        Row();
        CellGlyph* cell = PictureCell(30, 20, {{kAttrHeight, 100}, {kAttrVAlign, c.vAlign}});
        Close();
        LayOut(500);
        EXPECT_EQ(mTable->GetRowHeights(), std::vector<float>{100});
        EXPECT_EQ(cell->GetHeight(), 100);
        EXPECT_EQ(cell->GetChildren()->GetTop() - cell->GetTop(), c.offset) << c.vAlign;
        // 100 for the row and, on both sides, a spacing of 2 and a padding of 1.
        EXPECT_EQ(mTable->GetHeight(), 106) << "spacing and padding above and below";
    }
}

TEST_F(TableLayoutTest, RowsAndSpanningRows)
{
    Row();
    FakeCell* tall = Fake(10, 10, {{kAttrRowSpan, 2}}, 60);
    FakeCell* first = Fake(10, 10);
    Row();
    FakeCell* second = Fake(10, 10, {}, 20);
    Close();
    LayOut(500);
    // Rows of 12 and 20 with padding give 36 of the 62 the tall cell needs: each row gets
    // half the difference plus half a pixel.
    EXPECT_EQ(first->GetTop(), 3);
    // The difference is 62 - 36 = 26, so each row grows by 13 + 0.5: 12 becomes 25.5 and 20
    // becomes 33.5.
    EXPECT_EQ(first->GetHeight(), 25.5f);
    // The 4 between the rows is the padding under one cell, the spacing and the padding over the
    // next: 1 + 2 + 1.
    EXPECT_EQ(second->GetTop(), 3 + 25.5f + 4);
    EXPECT_EQ(second->GetHeight(), 33.5f);
    // The spanning cell also covers the gap between its rows, which makes it 63 high, a little
    // more than the 60 it asked for.
    EXPECT_EQ(tall->GetHeight(), 25.5f + 4 + 33.5f);
    EXPECT_EQ(mTable->GetHeight(), 3 + 25.5f + 4 + 33.5f + 4 - 1);
    EXPECT_EQ(mTable->GetRowHeights(), (std::vector<float>{12, 20})) << "the rows' own heights are remembered";
}

TEST_F(TableLayoutTest, EveryCellIsLaidOutOncePerChange)
{
    Row();
    FakeCell* fixed = Fake(50, 50, {{kAttrWidth, 50}});
    FakeCell* flexible = Fake(10, 300);
    Close();
    LayOut(500);
    EXPECT_EQ(fixed->Layouts(), 1) << "the row step does not repeat what the column step did";
    EXPECT_EQ(flexible->Layouts(), 1);
    EXPECT_TRUE(mTable->IsLayoutComplete());

    LayOut(500);
    EXPECT_EQ(fixed->Layouts(), 1) << "nothing changed";
    EXPECT_EQ(flexible->Layouts(), 1);

    // The new content height is not seen until the cell is laid out again. At 200 there is no room
    // for the cell's maximum of 300, so its width changes and brings that layout about.
    flexible->SetContentHeight(40);
    LayOut(200);
    EXPECT_EQ(flexible->Layouts(), 2) << "its width changed";
    EXPECT_EQ(fixed->Layouts(), 2) << "its row's height changed";
    EXPECT_EQ(fixed->GetHeight(), 40);

    // The width stays at 200, so without the reset this layout would find nothing to do, like the
    // second one at 500.
    mPage->ResetLayout();
    LayOut(200);
    EXPECT_EQ(fixed->Layouts(), 3) << "a reset lays everything out again";
}

TEST_F(TableLayoutTest, NestedTablesCostLinearly)
{
    struct Case {
        const char* name;
        Attributes attributes;
    };
    const Case cases[] = {
        {"tables in the flow", {}},
        {"floating tables as wide as their cells", {{kAttrAlign, kValueLeft}, {kAttrWidth, 100, true}}},
    };
    for (const Case& c : cases) {
        NewTable();
        // If each of the 20 tables laid its content out twice, the innermost cell would be laid
        // out 2^20 times, about a million. A count of 1 shows that no level repeats the work.
        FakeCell* innermost = Nest(20, c.attributes);
        LayOut(800);
        EXPECT_EQ(innermost->Layouts(), 1) << c.name;
        LayOut(800);
        EXPECT_EQ(innermost->Layouts(), 1) << c.name << ": nothing changed";
        mPage->ResetLayout();
        LayOut(600);
        EXPECT_EQ(innermost->Layouts(), 2) << c.name;
    }
}

TEST_F(TableLayoutTest, DeepNestingIsCutOffNotOverflowed)
{
    // The chain is far deeper than layout will follow, so the fake cell is not reached, while the
    // outer tables must still get a width and draw something.
    FakeCell* innermost = Nest(2000, {{kAttrBorder, 1}});
    LayOut(800);
    EXPECT_EQ(innermost->Layouts(), 0) << "below the nesting limit nothing is laid out";
    EXPECT_GT(mTable->GetWidth(), 0);
    EXPECT_GT(mTable->GetMinUsedWidth(&mPort), 0);
    Draw();
    EXPECT_FALSE(mPort.Log().empty());
    // Resetting and moving walk the whole depth too.
    mPage->ResetLayout();
    mPage->SetTop(10);
}

TEST_F(TableLayoutTest, Caption)
{
    for (int16 align : {kValueTop, kValueBottom}) {
        NewTable({{kAttrBorder, 2}});
        auto* caption = new CellGlyph(nullptr);
        caption->SetAttribute(kAttrAlign, align, false);
        mTable->OpenCaption(caption);
        caption->AddChild(new FixedBox(30, 10));
        mTable->CloseCaption();
        Row();
        CellGlyph* cell = PictureCell(30, 10);
        Close();
        LayOut(500);
        // 42 wide and 22 high without the caption, which is 40 wide and 12 high with its
        // padding.
        EXPECT_EQ(mTable->GetWidth(), 42);
        EXPECT_EQ(mTable->GetHeight(), 22 + 12);
        EXPECT_EQ(caption->GetWidth(), 40);
        EXPECT_EQ(caption->GetHeight(), 12);
        EXPECT_EQ(caption->GetLeft(), 0);
        Draw();
        if (align == kValueBottom) {
            EXPECT_EQ(caption->GetTop(), 22) << "under the last row";
            EXPECT_EQ(cell->GetTop(), 6);
            EXPECT_EQ(Painted(mPort.Log()), (Lines{"anti 0 0 42 22", "anti 1 1 41 21", "box 0 23 30 33",
                                                "bevel 4 4 38 18", "box 6 6 36 16"}));
        } else {
            EXPECT_EQ(caption->GetTop(), 0) << "above the first row";
            // The 12 of the caption push the cell from 6 down to 18, and the outer rings from 0
            // down to 12.
            EXPECT_EQ(cell->GetTop(), 18);
            EXPECT_EQ(Painted(mPort.Log()), (Lines{"anti 0 12 42 34", "anti 1 13 41 33", "box 0 1 30 11",
                                                "bevel 4 16 38 30", "box 6 18 36 28"}))
                << "the outer border leaves the caption out";
        }
    }
}

TEST_F(TableLayoutTest, BordersAndBackgrounds)
{
    NewTable({{kAttrCellBorder, 1}, {kAttrBgColor, 0xFF0000}});
    Row();
    PictureCell(30, 10);
    Cell({{kAttrBgColor, 0x00FF00}});
    Close();
    LayOut(500);
    Draw();
    // The picture starts at 4, after spacing 2, cell border 1 and padding 1; the bevel starts at 2
    // and the cell's fill at 3, just inside it. The first cell has no colour of its own and is
    // filled with the table's.
    EXPECT_EQ(Painted(mPort.Log()), (Lines{
                                        "fill 0 0 38 18 255 0 0",
                                        "bevel 2 2 36 16",
                                        "fill 3 3 35 15 255 0 0",
                                        "box 4 4 34 14",
                                        "fill 39 3 41 15 0 255 0",
                                    }))
        << "no outer bevel without BORDER; the empty cell gets only its background";
}

TEST_F(TableLayoutTest, BevelsAreBounded)
{
    // A border is drawn as one ring for each pixel of its width, so the number of rings shows the
    // width that was really used.
    NewTable({{kAttrBorder, 2000000000}, {kAttrCellBorder, 2000000000}});
    Row();
    PictureCell(30, 10);
    Close();
    LayOut(10000);
    Draw();
    int32 anti = 0;
    int32 bevel = 0;
    // A box line falls to the bevel counter but adds 0, so only rings are counted.
    for (const std::string& line : Painted(mPort.Log()))
        (line.rfind("anti", 0) == 0 ? anti : bevel) += line.rfind("box", 0) != 0;
    EXPECT_EQ(anti, TableGlyph::kMaxSpacing);
    EXPECT_EQ(bevel, TableGlyph::kMaxSpacing);
}

TEST_F(TableLayoutTest, CellsOutsideTheClipAreSkipped)
{
    for (int32 row = 0; row < 3; row++) {
        Row();
        PictureCell(30, 10);
    }
    Close();
    LayOut(500);
    // Rows are 10 + 4 = 14 apart, so the pictures start at 3, 17 and 31. The second ends at 27,
    // above the clip, and only the third, from 31 to 41, meets it.
    Draw(ZRect(0, 35, 100, 50));
    EXPECT_EQ(Painted(mPort.Log()), Lines{"box 3 31 33 41"}) << "the walk goes on past skipped cells";
}

}  // namespace

// Drawing a band of a long table visits only the rows that meet it, so a page drawn band by
// band costs what the table holds once, not once for every band; a cell spanning rows from
// far above the band is still drawn.
TEST_F(TableLayoutTest, DrawingABandVisitsOnlyTheRowsThatMeetIt)
{
    NewTable({});
    std::vector<FakeCell*> cells;
    Row();
    // Takes column 0 of rows 0 to 59, so it reaches the band at row 50 although it starts far
    // above. It is kept out of the list of cells and checked by itself.
    FakeCell* tall = Fake(30, 30, {{kAttrRowSpan, 60}});
    for (int32 row = 0; row < 1000; row++) {
        if (row > 0)
            Row();
        cells.push_back(Fake(30, 30));
    }
    Close();
    LayOut(500);
    // Clears what was counted before the drawing, so that only the drawing's own questions remain.
    for (FakeCell* cell : cells)
        cell->ForgetBoundsAsked();
    tall->ForgetBoundsAsked();
    const float top = cells[50]->GetTop();
    // The band starts at row 50 and is twice the distance between two rows high, so it holds rows
    // 50 and 51.
    Draw(ZRect(0, top, 500, top + 2 * (cells[51]->GetTop() - top)));
    int32 visited = 0;
    // Adds 1 for a cell however often it was asked, so this counts cells and not questions. The
    // limit of 6 leaves room for a few neighbours of the two rows.
    for (FakeCell* cell : cells)
        visited += cell->BoundsAsked() > 0;
    EXPECT_LE(visited, 6) << "only the rows about the band are visited";
    EXPECT_GE(cells[50]->BoundsAsked(), 1);
    EXPECT_GE(cells[51]->BoundsAsked(), 1);
    EXPECT_GE(tall->BoundsAsked(), 1) << "the cell spanning rows from above the band is drawn";
}
