// The builder's tables: rows, cells and captions.

#include "document/DocumentBuilder.h"

#include <algorithm>
#include <limits>

#include "document/Document.h"
#include "html/HTMLTags.h"
#include "layout/CellGlyph.h"
#include "layout/TableGlyph.h"

namespace {

// A cell keeps its floors in 16 bits; a deeper floor only lets pops inside the cell reach
// a little further down than they should.
int32 Floor(int32 depth)
{
    return std::clamp<int32>(depth, 0, std::numeric_limits<int16>::max());
}

}  // namespace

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
    SetGlyphAttributes(cell, attributes);
    mOpenTable->OpenCell(cell);
    EnterCell(cell, kind);
    mParagraphOpen = true;
}

void DocumentBuilder::CloseTableCell()
{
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
    return mOpenTable && mContainer && mContainer == mOpenTable->GetCaption();
}

void DocumentBuilder::EnterCell(CellGlyph* cell, CellKind kind)
{
    mContainer = cell;
    mStyles.Push();
    PushAlignment();
    cell->SetStack(Floor(mStyles.Depth()), Floor(mAlignmentDepth), Floor(mListDepth), Floor(mLeftMargin),
        Floor(mRightMargin));
    Style style;
    style.bold = kind == CellKind::Header;
    mStyles.Current() = style;
    Align(cell->GetAlign(), true);
    mLeftMargin = 0;
    mRightMargin = 0;
}

void DocumentBuilder::LeaveCell(CellGlyph* cell)
{
    int32 style = 0;
    int32 align = 0;
    int32 list = 0;
    cell->GetStack(&style, &align, &list, &mLeftMargin, &mRightMargin);
    mStyles.RestoreDepth(style);
    mAlignmentDepth = align;
    mListDepth = list;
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
