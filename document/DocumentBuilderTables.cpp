// The builder's tables: rows, cells and captions.

#include "document/DocumentBuilder.h"

#include <algorithm>
#include <limits>

#include "document/Document.h"
#include "html/HTMLTags.h"
#include "layout/CellGlyph.h"
#include "layout/TableGlyph.h"

// Turns table tags into TableGlyph and CellGlyph objects while the page is read. Opening a row or
// cell first closes the caption and the row or cell still open, and CloseTable closes what is left
// inside, so missing end tags are tolerated. EnterCell makes a cell or caption the container for
// what follows and records the builder's depths and margins in mCellFloors; LeaveCell puts them
// back. A finished table joins the surrounding content only in CloseTable, which also makes the
// enclosing table current again.
void DocumentBuilder::OpenTable(Tag* attributes)
{
    // A TABLE between the rows of the open table ends it; one inside its cell nests.
    bool inOwnCell = mContainer && mContainer->IsCell() && mContainer->GetParent() == mOpenTable;
    if (mOpenTable && !inOwnCell)
        CloseTable();
    if (mTableDepth >= kMaxTableNesting) {
        mIgnoredTables++;
        return;
    }
    auto* table = new TableGlyph(mDocument);
    SetGlyphAttributes(table, attributes);
    table->SetParentTable(mOpenTable);
    table->SetParent(mContainer);
    mOpenTable = table;
    mTableDepth++;
    table->Open();
}

void DocumentBuilder::OpenTableRow(Tag* attributes)
{
    if (!mOpenTable)
        return;
    if (CaptionIsOpen())
        CloseCaption();
    CloseTableRow();
    mOpenTable->OpenRow();
    SetGlyphAttributes(mOpenTable, attributes);
}

void DocumentBuilder::OpenTableCell(Tag* attributes, CellKind kind)
{
    if (!mOpenTable)
        return;
    if (CaptionIsOpen())
        CloseCaption();
    CloseTableCell();
    FlushPendingBreak();
    CellGlyph* cell = mOpenTable->NewCell(kind);
    // Attributes must be set before EnterCell, which reads the cell's alignment.
    SetGlyphAttributes(cell, attributes);
    mOpenTable->OpenCell(cell);
    EnterCell(cell, kind);
    mParagraphOpen = true;
}

void DocumentBuilder::CloseTableCell()
{
    // Must come before LeaveCell: the link's style lies above the cell's on the stack, and popping
    // it after the restore would remove one too many.
    CloseLink();
    if (!mOpenTable || !mOpenTable->IsInCell())
        return;
    FlushPendingBreak();
    // The open cell is the last one the table took; a caption may have come after it.
    Glyph* cell = mOpenTable->GetLastChild();
    if (cell && cell == mOpenTable->GetCaption())
        cell = cell->PreviousSibling();
    mOpenTable->CloseCell();
    if (cell)
        LeaveCell(static_cast<CellGlyph*>(cell));
}

void DocumentBuilder::CloseTableRow()
{
    if (!mOpenTable || !mOpenTable->IsInRow())
        return;
    CloseTableCell();
    mOpenTable->CloseRow();
}

void DocumentBuilder::CloseTable()
{
    // This end tag belongs to a table that OpenTable refused at the nesting limit, so it must not
    // close a real one: after two refused tables, the next two calls only count down to 0.
    if (mIgnoredTables > 0) {
        mIgnoredTables--;
        return;
    }
    if (!mOpenTable)
        return;
    if (CaptionIsOpen())
        CloseCaption();
    CloseTableRow();
    TableGlyph* table = mOpenTable;
    mOpenTable = table->GetParentTable();
    mTableDepth--;
    table->CloseTable();
    // Set before AddGlyph, so the table is added where it was opened.
    mContainer = table->GetParent();
    AddGlyph(table);
    mPendingBreak = Glyph::kBreakBlock;
}

void DocumentBuilder::CloseOpenTables()
{
    mIgnoredTables = 0;
    while (mOpenTable)
        CloseTable();
}

void DocumentBuilder::OpenCaption(Tag* attributes)
{
    if (!mOpenTable)
        return;
    if (CaptionIsOpen())
        CloseCaption();
    auto* caption = new CellGlyph(mDocument);
    SetGlyphAttributes(caption, attributes);
    mOpenTable->OpenCaption(caption);
    EnterCell(caption, CellKind::Data);
}

void DocumentBuilder::CloseCaption()
{
    if (!mOpenTable)
        return;
    mOpenTable->CloseCaption();
    // A stray /CAPTION must not restore the depths a second time.
    if (CaptionIsOpen())
        LeaveCell(mOpenTable->GetCaption());
}

bool DocumentBuilder::CaptionIsOpen() const
{
    // Without the container check, a table with no caption would match a null mContainer.
    return mOpenTable && mContainer && mContainer == mOpenTable->GetCaption();
}

void DocumentBuilder::EnterCell(CellGlyph* cell, CellKind kind)
{
    mContainer = cell;
    mStyles.Push();
    PushAlignment();
    // The depths are taken after the two pushes, so LeaveCell restores to them and then pops once:
    // a style depth of 3 becomes 4 here, content may raise it to 6, and leaving goes to 4 and then
    // 3.
    mCellFloors.push_back(CellFloors{cell, mStyles.Depth(), mAlignmentDepth, mListDepth, mLeftMargin, mRightMargin});
    Style style;
    style.bold = kind == CellKind::Header;
    mStyles.Current() = style;
    // The cell's alignment starts it. With no break pending, the cell stands for the block
    // break that sets it itself, rather than carrying a glyph for it.
    if (mPendingBreak == Glyph::kBreakNone) {
        cell->SetLeadingAlignment(cell->GetAlign());
        mAlignment = cell->GetAlign();
    } else {
        Align(cell->GetAlign(), true);
    }
    mLeftMargin = 0;
    mRightMargin = 0;
}

// Searches from the innermost cell outward. An unknown container yields the size, which makes the
// resize in LeaveCell keep every entry.
size_t DocumentBuilder::FloorsIndex(const Glyph* container) const
{
    for (size_t i = mCellFloors.size(); container && i > 0; i--) {
        if (mCellFloors[i - 1].cell == container)
            return i - 1;
    }
    return mCellFloors.size();
}

DocumentBuilder::CellFloors DocumentBuilder::FloorsOf(const Glyph* container) const
{
    size_t index = FloorsIndex(container);
    return index < mCellFloors.size() ? mCellFloors[index] : CellFloors{container, 0, 0, 0, 0, 0};
}

void DocumentBuilder::LeaveCell(CellGlyph* cell)
{
    size_t index = FloorsIndex(cell);
    // Copied before the resize drops the entry.
    CellFloors floors = FloorsOf(cell);
    // Cells opened inside it that were never left are gone with it.
    mCellFloors.resize(index);
    mLeftMargin = floors.leftMargin;
    mRightMargin = floors.rightMargin;
    mStyles.RestoreDepth(floors.style);
    mAlignmentDepth = floors.align;
    mListDepth = floors.list;
    mContainer = cell->GetParent() ? cell->GetParent()->GetParent() : mOpenTable->GetParent();
    PopStyle();
    mAlignment = PopAlignment();
}

void DocumentBuilder::FlushPendingBreak()
{
    if (mPendingBreak == Glyph::kBreakNone)
        return;
    AddNewLine(nullptr);
    mPendingBreak = Glyph::kBreakNone;
}
