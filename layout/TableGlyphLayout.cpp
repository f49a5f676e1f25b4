// Layout and drawing of TableGlyph: the table's width, then its columns, its rows and its
// caption; then its border, its background, and each cell's border, background and content.

#include <algorithm>

#include "html/HTMLTags.h"
#include "layout/CellGlyph.h"
#include "layout/ColumnWidths.h"
#include "draw/DrawPort.h"
#include "layout/NestingGuard.h"
#include "layout/RowHeightSums.h"
#include "layout/TableGlyph.h"
#include "layout/TableGrid.h"

namespace {

// Whether two rectangles with exclusive right and bottom edges share a pixel.
bool Meets(const ZRect& a, const ZRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Draws up to `count` nested bevels, from the rectangle inwards, and answers the rectangle
// inside them. A ring that would have no inside is not drawn, so the number drawn is bounded
// by the rectangle's size whatever the count.
template <typename DrawRing>
ZRect DrawRings(ZRect rect, int32 count, DrawRing drawRing)
{
    for (int32 i = 0; i < count && rect.right > rect.left && rect.bottom > rect.top; i++) {
        drawRing(rect);
        rect.InsetBy(1, 1);
    }
    return rect;
}

}  // namespace

float TableGlyph::GetWidth() const
{
    Glyph* parent = GetParent();
    if (mWidth != 0 || !parent || !parent->IsPage())
        return mWidth;
    auto* page = static_cast<PageGlyph*>(parent);
    float space = page->SpaceLeftOnLine();
    return space > 0 && space < page->GetWidth() ? space : page->GetWidth();
}

// A page lays out its floats when it starts a pass, and each again when it meets it and the
// room beside it is known. A floating table waits for the second: laying it out at both
// would lay the floating tables nested in it out twice at every level.
bool TableGlyph::AwaitsPlacing() const
{
    Glyph* parent = GetParent();
    return Floating() && parent && parent->IsPage() && static_cast<PageGlyph*>(parent)->LastPlaced() != this;
}

float TableGlyph::ParentMarginWidth() const
{
    for (Glyph* ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent()) {
        if (ancestor->IsPage())
            return static_cast<PageGlyph*>(ancestor)->GetMarginWidth();
    }
    return 0;
}

float TableGlyph::GetMinUsedWidth(DrawPort* port)
{
    NestingGuard guard;
    if (guard.TooDeep())
        return 0;
    if (mMinWidth == 0)
        LayoutCols(port, ColumnPass::Measure);
    return mMinWidth;
}

float TableGlyph::GetMaxUsedWidth(DrawPort* port)
{
    NestingGuard guard;
    if (guard.TooDeep())
        return 0;
    if (mMaxWidth == 0)
        LayoutCols(port, ColumnPass::Measure);
    return mMaxWidth;
}

void TableGlyph::ResetLayout()
{
    mMinWidth = 0;
    mMaxWidth = 0;
    // The width of the last layout goes too: measured before it is laid out again, the table
    // would fit its columns to that width, and a narrow layout would narrow every later one.
    mWidth = 0;
    PageGlyph::ResetLayout();
}

void TableGlyph::Layout(DrawPort* port)
{
    mLayoutComplete = false;
    NestingGuard guard;
    if (guard.TooDeep() || AwaitsPlacing())
        return;
    mUsedSpacing = mSpacing;
    if (!GetChildren())
        return;
    float margin = ParentMarginWidth();
    float width = mTableWidth;
    if (width != 0) {
        if (mWidthIsPercent)
            width = (width * margin + 50) / 100;
        if (width > margin && margin > 0)
            width = margin;
    }
    // Without a width of its own the table takes the room its line offers (GetWidth).
    mWidth = width;
    TableGrid grid(GetChildren(), mColCount, mRowCount);
    LayoutCols(port, grid, ColumnPass::Place);
    LayoutRows(port, grid);
    if (mCaption)
        LayoutCaption(port);
}

void TableGlyph::LayoutCols(DrawPort* port, ColumnPass pass)
{
    TableGrid grid(GetChildren(), mColCount, mRowCount);
    LayoutCols(port, grid, pass);
}

void TableGlyph::LayoutCols(DrawPort* port, TableGrid& grid, ColumnPass pass)
{
    ColumnWidths widths(grid, port, mSpacing, TableWidth{mTableWidth, mWidthIsPercent});
    float available = GetWidth();
    widths.Measure(available);
    mMinWidth = widths.MinTotal();
    mMaxWidth = widths.MaxTotal();
    if (pass == ColumnPass::Measure)
        return;
    widths.Fit(available, ParentMarginWidth());
    mUsedSpacing = widths.Spacing();
    float right = widths.Place(mLeft);
    SetMaxX(right);
    mWidth = right - mLeft;
}

void TableGlyph::LayoutRows(DrawPort* port)
{
    TableGrid grid(GetChildren(), mColCount, mRowCount);
    LayoutRows(port, grid);
}

// Rows whose height changed since the last layout lay their cells out again, once, unless
// the column step has just done so at their present width.
void TableGlyph::LayoutRows(DrawPort* port, TableGrid& grid)
{
    if (mRowHeights.size() != size_t(mRowCount))
        mRowHeights.assign(size_t(mRowCount), -1);
    std::vector<float> heights(size_t(mRowCount), 0.0f);
    for (int32 row = 0; row < mRowCount; row++) {
        float height = RowHeight(grid, row);
        if (height != mRowHeights[size_t(row)]) {
            for (int32 index : grid.StartingInRow(row)) {
                if (!grid.WasLaidOut(index))
                    grid.Cell(index)->Layout(port);
            }
            height = RowHeight(grid, row);
        }
        heights[size_t(row)] = height;
        mRowHeights[size_t(row)] = height;
    }
    SpreadSpanningRows(grid, heights);
    PlaceRows(grid, heights);
    IndexRows(grid);
}

void TableGlyph::IndexRows(const TableGrid& grid)
{
    mRowIndex.clear();
    mSpanningCells.clear();
    for (int32 i = 0; i < grid.CountCells(); i++) {
        CellGlyph* cell = grid.Cell(i);
        if (cell->GetRowSpan() > 1)
            mSpanningCells.push_back(cell);
        if (!mRowIndex.empty() && mRowIndex.back().row == cell->GetRow())
            continue;
        // Cells come in child order, whose rows never go back.
        if (!mRowIndex.empty() && cell->GetRow() < mRowIndex.back().row) {
            mRowIndex.clear();
            return;
        }
        mRowIndex.push_back(RowEntry{cell, cell->GetRow()});
    }
}

void TableGlyph::DrawRows(DrawPort* port, float top, float bottom, const ZRect& clip)
{
    if (mRowIndex.empty()) {
        for (Glyph* child = GetChildren(); child; child = child->NextSibling()) {
            if (child->IsCell() && child != mCaption)
                DrawCell(port, static_cast<CellGlyph*>(child), clip);
        }
        return;
    }
    auto startsBelow = [](float y, const RowEntry& entry) { return y < entry.first->GetTop(); };
    // The last row starting at or above the band's top, and the last at or above its bottom.
    auto first = std::upper_bound(mRowIndex.begin(), mRowIndex.end(), top, startsBelow);
    if (first != mRowIndex.begin())
        --first;
    auto last = std::upper_bound(first, mRowIndex.end(), bottom, startsBelow);
    if (last == first)
        return;
    int32 firstRow = first->row;
    int32 lastRow = std::prev(last)->row;
    for (CellGlyph* cell : mSpanningCells) {
        if (cell->GetRow() >= firstRow)
            break;
        if (cell->GetRow() + cell->GetRowSpan() > firstRow)
            DrawCell(port, cell, clip);
    }
    for (Glyph* child = first->first; child; child = child->NextSibling()) {
        if (!child->IsCell() || child == mCaption)
            continue;
        auto* cell = static_cast<CellGlyph*>(child);
        if (cell->GetRow() > lastRow)
            break;
        DrawCell(port, cell, clip);
    }
}

// The tallest cell of span 1 that starts in the row, by content or HEIGHT; -1 for none.
float TableGlyph::RowHeight(const TableGrid& grid, int32 row) const
{
    float height = -1;
    for (int32 index : grid.StartingInRow(row)) {
        CellGlyph* cell = grid.Cell(index);
        if (cell->GetRowSpan() == 1)
            height = std::max(height, std::max(cell->GetHeight(), cell->GetKnownHeight()));
    }
    return height;
}

// A cell spanning rows that are together too short for it lengthens each of them equally.
void TableGlyph::SpreadSpanningRows(const TableGrid& grid, std::vector<float>& heights) const
{
    RowHeightSums sums(heights);
    bool spread = false;
    float padding = 2.0f * float(mUsedSpacing.padding);
    for (int32 i = 0; i < grid.CountCells(); i++) {
        CellGlyph* cell = grid.Cell(i);
        int32 span = cell->GetRowSpan();
        if (span <= 1)
            continue;
        float sum = float(sums.Sum(cell->GetRow(), span)) + float(span) * padding;
        float need = cell->GetHeight() + padding;
        if (sum < need) {
            sums.AddToEach(cell->GetRow(), span, ((need - sum) + float(span / 2)) / float(span));
            spread = true;
        }
    }
    for (int32 row = 0; spread && row < mRowCount; row++)
        heights[size_t(row)] = sums.Height(row);
}

void TableGlyph::PlaceRows(const TableGrid& grid, const std::vector<float>& heights)
{
    float gap = float(mUsedSpacing.spacing) + 2.0f * float(mUsedSpacing.padding) +
                2.0f * float(mUsedSpacing.cellBorder);
    float y = mTop + mUsedSpacing.Inset();
    for (int32 row = 0; row < mRowCount; row++) {
        float height = heights[size_t(row)];
        for (int32 index : grid.StartingInRow(row))
            grid.Cell(index)->SetTop(y);
        // A cell spanning rows gets, at its last row, the height down to that row's bottom.
        for (int32 index : grid.EndingInRow(row)) {
            CellGlyph* cell = grid.Cell(index);
            cell->VAlignCell(y + height - cell->GetTop());
        }
        y += height + gap;
    }
    mHeight = y + float(mUsedSpacing.border - mUsedSpacing.cellBorder - mUsedSpacing.padding) - mTop;
}

void TableGlyph::LayoutCaption(DrawPort* port)
{
    float padding = 2.0f * float(mUsedSpacing.padding);
    mCaption->SetLeft(mLeft);
    mCaption->SetWidth(GetWidth() - padding);
    mCaption->Layout(port);
    mCaption->VAlignCell(mCaption->GetHeight() + padding);
    float height = mCaption->GetHeight();
    float top = mTop;
    if (mCaptionAlign == kValueBottom) {
        mCaption->SetTop(top + mHeight);
    } else {
        // Everything moves down under the caption; the table's own top stays.
        SetTop(top + height);
        SpatialGlyph::SetTop(top);
        mCaption->SetTop(top);
    }
    mHeight += height;
}

void TableGlyph::Draw(DrawPort* port)
{
    NestingGuard guard;
    if (guard.TooDeep())
        return;
    ZRect inside;
    GetBounds(&inside);
    if (mUsedSpacing.border > 0)
        inside = DrawBorder(port, inside);
    if (mBGColor != -1) {
        port->SetColor(mBGColor);
        port->PaintRect(inside);
    }
    ZRect clip = port->GetClip();
    if (mCaption)
        DrawCell(port, mCaption, clip);
    // Borders and padding reach outside a cell's bounds.
    float reach = float(mUsedSpacing.cellBorder + mUsedSpacing.padding + mUsedSpacing.spacing) + 1;
    DrawRows(port, clip.top - reach, clip.bottom + reach, clip);
}

// The outer border goes around the rows, not around the caption.
ZRect TableGlyph::DrawBorder(DrawPort* port, ZRect bounds)
{
    if (mCaption) {
        if (mCaptionAlign == kValueBottom)
            bounds.bottom -= mCaption->GetHeight();
        else
            bounds.top += mCaption->GetHeight();
    }
    return DrawRings(bounds, mUsedSpacing.border, [port](const ZRect& ring) { port->DrawAntiBevel(ring); });
}

void TableGlyph::DrawCell(DrawPort* port, CellGlyph* cell, const ZRect& clip)
{
    ZRect rect;
    cell->GetBounds(&rect);
    float padding = float(mUsedSpacing.padding);
    int32 border = mUsedSpacing.cellBorder;
    bool bevelled = border != 0 && (cell->GetChildren() || cell->HasLeadingBreak()) && !cell->IsCaption();
    float grow = bevelled ? float(border) + padding : padding;
    rect.InsetBy(-grow, -grow);
    if (rect.top > clip.bottom || !Meets(rect, clip))
        return;
    if (bevelled && cell->GetWidth() > 0)
        rect = DrawRings(rect, border, [port](const ZRect& ring) { port->DrawBevel(ring); });
    int32 color = cell->GetBGColor();
    if (color != -1) {
        port->SetColor(color);
        port->PaintRect(rect);
    }
    cell->Draw(port);
}
