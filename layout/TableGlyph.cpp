/*
 * Builds a table's structure from a sequence of open and close calls, giving cells their row and
 * column as they arrive. OpenTable resets the counts, OpenRow and OpenCell first close whatever is
 * still open, and CloseTable closes the last row. mCoverage carries row spans forward so that
 * later cells skip the columns they take. Row attributes overwrite the table's own fields, which
 * are saved at the row's start and put back at its end.
 */
#include "layout/TableGlyph.h"

#include <algorithm>
#include <limits>

#include "html/HTMLTags.h"
#include "layout/CellGlyph.h"

namespace {

// A measure from markup: no value means 1; a negative one means none.
int32 SpacingValue(int32 value)
{
    // So -1 gives 1, -5 gives 0 and 5000 gives 1000.
    if (value == -1)
        return 1;
    return std::clamp(value, 0, TableGlyph::kMaxSpacing);
}

}  // namespace

TableGlyph::TableGlyph(LayoutDocument* document)
    : PageGlyph(document), mRowVAlign(kValueMiddle), mRowAlign(kValueBaseline)
{
    SetAlign(kValueBaseline);
    SetBreakType(kBreakBlock);
    // Gives mSaved defined values before a row has opened.
    SaveAttributes();
}

bool TableGlyph::IsTable() const
{
    return true;
}

bool TableGlyph::Floating() const
{
    return GetAlign() == kValueLeft || GetAlign() == kValueRight;
}

bool TableGlyph::IsInCell() const
{
    return mCurrentCell != nullptr;
}

bool TableGlyph::IsInRow() const
{
    return mInRow;
}

void TableGlyph::LayoutComplete(DrawPort*)
{
    mLayoutComplete = true;
}

bool TableGlyph::IsLayoutComplete() const
{
    return mLayoutComplete;
}

void TableGlyph::SetAttribute(int32 code, int32 value, bool relative)
{
    switch (code) {
    case kAttrAlign:
        // An ALIGN without a value it knows leaves the table as it was: alignment 0 is the
        // text's own, which sits on the baseline by a top that layout gives text alone.
        if (value != 0)
            SetAlign(int16(value == kValueMiddle ? kValueCenter : value));
        break;
    case kAttrBgColor:
        mBGColor = value;
        break;
    case kAttrBorder:
        mSpacing.border = SpacingValue(value);
        // A visible outer border gives the cells one too, unless they already have their own; a
        // cell border attribute applied later still overrides this.
        if (mSpacing.border != 0 && mSpacing.cellBorder == 0)
            mSpacing.cellBorder = 1;
        break;
    case kAttrCellBorder:
        mSpacing.cellBorder = SpacingValue(value);
        break;
    case kAttrCellPadding:
        mSpacing.padding = SpacingValue(value);
        break;
    case kAttrCellSpacing:
        mSpacing.spacing = SpacingValue(value);
        break;
    case kAttrVAlign:
        mRowVAlign = int16(value == kValueCenter ? kValueMiddle : value);
        break;
    case kAttrWidth:
        // A zero or negative width is ignored, leaving the earlier width and its percent flag as a
        // pair.
        if (value > 0) {
            mTableWidth = float(value);
            mWidthIsPercent = relative;
        }
        break;
    default:
        break;
    }
}

void TableGlyph::AddChild(Glyph* child)
{
    if (!child)
        return;
    if (child->IsCell()) {
        PageGlyph::AddChild(child);
        return;
    }
    // Enclosing tables are skipped, since they would only pass the child on again. With no
    // container left the child is deleted, so the caller must not use it after this call.
    Glyph* container = GetParent();
    while (container && container->IsTable())
        container = container->GetParent();
    if (container)
        container->AddChild(child);
    else
        delete child;
}

void TableGlyph::DeleteChild(Glyph* child)
{
    if (!child || child->GetParent() != this)
        return;
    if (child == mCurrentCell)
        mCurrentCell = nullptr;
    if (child == mCaption)
        mCaption = nullptr;
    // Both lists hold plain cell pointers, which would dangle after the deletion. While the row
    // index is empty, drawing walks all children instead; the next layout fills it again.
    mRowIndex.clear();
    mSpanningCells.clear();
    PageGlyph::DeleteChild(child);
}

void TableGlyph::SaveAttributes()
{
    mSaved = Attributes{mSpacing, GetAlign(), mRowVAlign, mTableWidth, mWidthIsPercent, mBGColor};
}

void TableGlyph::RestoreAttributes()
{
    mSpacing = mSaved.spacing;
    SetAlign(mSaved.align);
    mRowVAlign = mSaved.rowVAlign;
    mTableWidth = mSaved.tableWidth;
    mWidthIsPercent = mSaved.widthIsPercent;
    mBGColor = mSaved.bgColor;
}

void TableGlyph::OpenTable()
{
    mRowCount = 0;
    mColCount = 0;
    mCurrentCol = 0;
    mCoverage.Clear();
    Open();
}

void TableGlyph::OpenRow()
{
    // Closing first restores the table's own attributes, so the save below does not capture those
    // of the previous row.
    CloseRow();
    SaveAttributes();
    mInRow = true;
    mCurrentCol = 0;
    mRowAlign = kValueBaseline;
    mRowVAlign = kValueMiddle;
}

CellGlyph* TableGlyph::NewCell(CellKind kind)
{
    auto* cell = new CellGlyph(GetDocument());
    cell->SetBGColor(mBGColor);
    cell->SetAttribute(kAttrVAlign, mRowVAlign, false);
    cell->SetAttribute(kAttrAlign, kind == CellKind::Header ? kValueCenter : mRowAlign, false);
    return cell;
}

void TableGlyph::OpenCell(CellGlyph* cell)
{
    if (!cell)
        return;
    CloseCell();
    if (!mInRow)
        OpenRow();
    // Must follow OpenRow, which sets the column back to 0. Columns held by cells spanning down
    // from earlier rows are passed over.
    mCurrentCol = mCoverage.FirstFree(mCurrentCol, mRowCount);
    // A cell past the limit lands in the last column: column 70000 becomes 65535, with its span
    // cut to 1.
    int32 column = std::min(mCurrentCol, kMaxColumns - 1);
    int32 span = std::min(cell->GetColSpan(), kMaxColumns - column);
    cell->SetRowAndCol(mRowCount, column);
    cell->SetColSpan(span);
    // Only the starting column counts, so a cell in column 2 spanning 5 makes three columns, not
    // seven. TableGrid later trims the overhang.
    mColCount = std::max(mColCount, column + 1);
    mCurrentCol = column + span;
    if (cell->GetRowSpan() != 1) {
        // A row span of 0 covers all the rows that follow. Otherwise row 2 with span 3 ends at 5,
        // the first row below the cell; the 64-bit sum keeps a huge span from overflowing.
        int64 end = cell->GetRowSpan() == 0 ? std::numeric_limits<int32>::max()
                                             : int64(mRowCount) + cell->GetRowSpan();
        mCoverage.Cover(column, span, int32(std::min<int64>(end, std::numeric_limits<int32>::max())));
    }
    PageGlyph::AddChild(cell);
    mCurrentCell = cell;
    cell->Open();
}

void TableGlyph::CloseCell()
{
    if (!mCurrentCell)
        return;
    mCurrentCell->Close();
    mCurrentCell = nullptr;
}

void TableGlyph::CloseRow()
{
    CloseCell();
    if (!mInRow)
        return;
    // Counted at the close, so while a row is open mRowCount is that row's index.
    mRowCount++;
    mInRow = false;
    RestoreAttributes();
}

void TableGlyph::CloseTable()
{
    CloseRow();
    Close();
    mCoverage.Clear();
}

void TableGlyph::OpenCaption(CellGlyph* cell)
{
    if (!cell)
        return;
    mCaption = cell;
    // Read before the cell is centred, because it decides later whether the caption goes below the
    // table or above it. Row and column -1 keep the caption out of the grid.
    mCaptionAlign = cell->GetAlign();
    cell->SetAlign(kValueCenter);
    cell->SetRowAndCol(-1, -1);
    PageGlyph::AddChild(cell);
}

void TableGlyph::CloseCaption() {}

float TableGlyph::GetMaxCelWidth() const
{
    return mColCount > 0 ? GetWidth() / float(mColCount) : GetWidth();
}
