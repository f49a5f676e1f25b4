#include "layout/ColumnWidths.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "layout/CellGlyph.h"
#include "layout/TableGrid.h"

namespace {

// A preferred width this close to the minimum is taken as fixed.
constexpr float kSlack = 16;

// Lowers value one pixel at a time, each taking step from total, while total exceeds the
// target and value is above 1.
void Lower(int32& value, float& total, float step, float target)
{
    while (target < total && value > 1) {
        value--;
        total -= step;
    }
}

}  // namespace

ColumnWidths::ColumnWidths(TableGrid& grid, DrawPort* port, const TableSpacing& spacing,
    TableWidth tableWidth)
    : mGrid(grid), mPort(port), mSpacing(spacing), mTableWidth(tableWidth),
      mCount(grid.Columns()), mColumns(size_t(mCount))
{
}

float ColumnWidths::Edges() const
{
    return float(mSpacing.spacing) + 4.0f * float(mSpacing.border);
}

void ColumnWidths::Measure(float available)
{
    RescalePercentages(available);
    MeasureColumns(available);
    WidenForSpanningCells();
    SumTotals();
}

// When every column has a width of its own, the percentages share what the fixed columns
// leave, in proportion.
void ColumnWidths::RescalePercentages(float available)
{
    std::vector<float> entries(size_t(mCount), 0);
    for (int32 i = 0; i < mGrid.CountCells(); i++) {
        CellGlyph* cell = mGrid.Cell(i);
        float& entry = entries[size_t(cell->GetCol())];
        if (cell->GetColSpan() == 1 && entry == 0 && cell->GetKnownWidth() != 0)
            entry = cell->IsKnownWidthPercentage() ? -cell->GetKnownWidth() : cell->GetKnownWidth();
    }
    if (std::find(entries.begin(), entries.end(), 0.0f) != entries.end())
        return;
    float fixed = 0;
    float percents = 0;
    for (float entry : entries)
        (entry > 0 ? fixed : percents) += std::abs(entry);
    if (percents <= 0 || (percents == 100 && fixed <= 0) || available == 0)
        return;
    // Fixed columns wider than the table leave the percentages nothing.
    auto share = [&](float entry) { return std::max(-(available - fixed) * (entry / percents) / available * 100, 0.0f); };
    for (int32 i = 0; i < mGrid.CountCells(); i++) {
        CellGlyph* cell = mGrid.Cell(i);
        float entry = entries[size_t(cell->GetCol())];
        if (entry < 0 && cell->GetColSpan() == 1)
            cell->SetKnownWidth(share(entry), true);
    }
}

PageWidth ColumnWidths::MeasureCell(CellGlyph* cell, float available) const
{
    bool percent = cell->IsKnownWidthPercentage();
    float known = cell->GetKnownWidth();
    if (known == 0 || available == 0) {
        known = 0;
    } else if (percent) {
        float spacing = float(mCount + 1) * float(mSpacing.spacing) +
                        2 * (float(mSpacing.border) + float(mCount) * float(mSpacing.padding));
        known = ((available - spacing) * known + 50) / 100;
    }
    float least = cell->GetMinUsedWidth(mPort);
    float natural = least;
    if (known != 0 && known < least)
        known = least;
    float wanted = std::min(known, std::max(available, least));
    bool tableFixed = mTableWidth.width != 0 && !mTableWidth.percent;
    if (wanted > 0 && (tableFixed || (known != 0 && !percent)))
        least = percent ? std::max(least, std::min(wanted, available * 0.5f)) : wanted;
    else
        wanted = cell->GetMaxUsedWidth(mPort);
    if (known != 0 && (available > 0 || !percent))
        wanted = known;
    if (wanted > available && available > 0)
        wanted = available;
    if (least > wanted)
        wanted = least;
    else if (wanted - least <= kSlack)
        least = wanted;
    if (least - natural <= kSlack)
        natural = least;
    if (cell->IsNoWrap())
        least = natural = wanted;
    return PageWidth{least, wanted, known, natural};
}

// A column takes the widest needs of the cells of span 1 that start in it; without any, the
// record of the narrowest spanning cell that starts there, the widest among equals; a column
// in which no cell starts takes no room at all. The cells are visited once, in child order,
// which within each column is the order the choice among equals relies on: a large table is
// walked once instead of once for every column.
void ColumnWidths::MeasureColumns(float available)
{
    struct Candidate {
        PageWidth need;
        int32 span = 0;
    };
    std::vector<PageWidth> singles(static_cast<size_t>(mCount));
    std::vector<Candidate> candidates(static_cast<size_t>(mCount));
    for (int32 index = 0; index < mGrid.CountCells(); index++) {
        CellGlyph* cell = mGrid.Cell(index);
        PageWidth need = MeasureCell(cell, available);
        int32 span = cell->GetColSpan();
        size_t column = size_t(cell->GetCol());
        if (span == 1) {
            PageWidth& single = singles[column];
            single.min = std::max(single.min, need.min);
            single.max = std::max(single.max, need.max);
            single.nat = std::max(single.nat, need.nat);
            continue;
        }
        Candidate& candidate = candidates[column];
        if (candidate.span == 0 || span < candidate.span ||
            (span == candidate.span && candidate.need.min < need.min))
            candidate = Candidate{need, span};
    }
    for (size_t column = 0; column < size_t(mCount); column++) {
        const PageWidth& single = singles[column];
        if (single.min > -1)
            mColumns[column] = PageWidth{single.min, single.max, -1, single.nat};
        else if (candidates[column].span > 0)
            mColumns[column] = candidates[column].need;
        else
            mColumns[column] = PageWidth{0, 0, -1, 0};
    }
}

void ColumnWidths::WidenForSpanningCells()
{
    for (int32 i = 0; i < mGrid.CountCells(); i++) {
        CellGlyph* cell = mGrid.Cell(i);
        if (cell->GetColSpan() == 1)
            continue;
        WidenMinimums(cell);
        WidenMaximums(cell);
    }
}

// The cell's columns together must be as wide as the cell needs; the columns that may still
// grow share the difference, or all of them when none may.
void ColumnWidths::WidenMinimums(CellGlyph* cell)
{
    std::span<PageWidth> columns(mColumns.data() + cell->GetCol(), size_t(cell->GetColSpan()));
    float gap = mSpacing.ColumnGap();
    float sum = 0;
    int32 growing = 0;
    for (const PageWidth& column : columns) {
        sum += column.min + gap;
        growing += column.min < column.max;
    }
    bool fixed = cell->GetKnownWidth() != 0 && !cell->IsKnownWidthPercentage();
    float need = fixed ? cell->GetKnownWidth() : cell->GetMinUsedWidth(mPort) + gap;
    if (sum >= need)
        return;
    int32 sharing = growing > 0 ? growing : int32(columns.size());
    float share = ((need - sum) + float(sharing / 2)) / float(sharing);
    for (PageWidth& column : columns) {
        if (growing > 0 && column.min >= column.max)
            continue;
        column.min += share;
        column.max = std::max(column.min, column.max);
    }
}

void ColumnWidths::WidenMaximums(CellGlyph* cell)
{
    std::span<PageWidth> columns(mColumns.data() + cell->GetCol(), size_t(cell->GetColSpan()));
    float gap = mSpacing.ColumnGap();
    float sum = 0;
    int32 sharing = 0;
    for (const PageWidth& column : columns) {
        if (column.max > 0) {
            sum += column.max + gap;
            sharing++;
        }
    }
    bool fixed = cell->GetKnownWidth() != 0 && !cell->IsKnownWidthPercentage();
    float need = fixed ? cell->GetKnownWidth() : cell->GetMinUsedWidth(mPort);
    if (sum >= need || sharing == 0)
        return;
    float share = ((need - sum) + float(sharing / 2)) / float(sharing);
    for (PageWidth& column : columns) {
        if (column.max > 0)
            column.max += share;
    }
}

void ColumnWidths::SumTotals()
{
    float gap = mSpacing.ColumnGap();
    mMinTotal = mMaxTotal = Edges();
    for (const PageWidth& column : mColumns) {
        mMinTotal += column.min + gap;
        mMaxTotal += column.max + gap;
    }
}

void ColumnWidths::Fit(float available, float pageWidth)
{
    if (available < mMinTotal && available < pageWidth)
        available = mMinTotal < pageWidth ? mMinTotal : pageWidth;
    if (mMaxTotal <= available) {
        SpreadRoom(available);
    } else if (mMinTotal < available && mMinTotal < mMaxTotal) {
        float range = mMaxTotal - mMinTotal;
        for (PageWidth& column : mColumns)
            column.min += ((column.max - column.min) * (available - mMinTotal) + range * 0.5f) / range;
    } else if (available < mMinTotal) {
        Shrink(available);
    }
}

// Everything fits at its preferred width. A table without a WIDTH of its own takes just
// that; one with a WIDTH gives the room left to the columns that have content and no known
// width of their own.
void ColumnWidths::SpreadRoom(float available)
{
    if (mTableWidth.width == 0) {
        for (PageWidth& column : mColumns)
            column.min = column.max;
        return;
    }
    auto takesRoom = [this](const PageWidth& column) {
        return column.max > 0 && (column.kw <= 0 || mCount == 1);
    };
    int32 taking = int32(std::count_if(mColumns.begin(), mColumns.end(), takesRoom));
    float room = available - mMaxTotal;
    if (taking > 0) {
        for (PageWidth& column : mColumns) {
            if (takesRoom(column))
                column.min = column.max + room / float(taking);
        }
    } else if (mCount == 1) {
        mColumns[0].min = mColumns[0].max = room;
    }
}

// Too wide even at the minimums: columns give up what they hold above their natural
// minimums, in proportion, and then the border, the cell border, the padding and the
// spacing are lowered a pixel at a time, down to 1 each.
void ColumnWidths::Shrink(float available)
{
    float gap = mSpacing.ColumnGap();
    float shrunk = Edges();
    int32 shrinkable = 0;
    for (const PageWidth& column : mColumns) {
        bool canShrink = column.nat < column.min;
        shrunk += (canShrink ? column.nat : column.min) + gap;
        shrinkable += canShrink;
    }
    if (shrunk < mMinTotal && shrinkable > 0) {
        float room = mMinTotal - shrunk;
        float take = std::min(mMinTotal - available, room);
        for (PageWidth& column : mColumns) {
            if (column.nat < column.min)
                column.min -= take * (column.min - column.nat) / room;
        }
    }
    float total = mMinTotal;
    float columns = float(mCount);
    Lower(mSpacing.border, total, 2, available);
    Lower(mSpacing.cellBorder, total, 2 * columns, available);
    Lower(mSpacing.padding, total, 2 * columns, available);
    Lower(mSpacing.spacing, total, columns + 1, available);
}

float ColumnWidths::Place(float left)
{
    // Where each column starts, and where its content ends.
    std::vector<float> starts(static_cast<size_t>(mCount));
    std::vector<float> ends(static_cast<size_t>(mCount));
    float x = left + mSpacing.Inset();
    for (int32 column = 0; column < mCount; column++) {
        starts[size_t(column)] = x;
        float width = mColumns[size_t(column)].min;
        x += width;
        ends[size_t(column)] = x;
        if (width > 0)
            x += mSpacing.ColumnGap();
    }
    // One walk over the cells in child order, so a large table is visited once.
    for (int32 index = 0; index < mGrid.CountCells(); index++) {
        CellGlyph* cell = mGrid.Cell(index);
        cell->SetLeft(starts[size_t(cell->GetCol())]);
        float cellWidth = ends[size_t(cell->GetCol() + cell->GetColSpan() - 1)] - cell->GetLeft();
        if (cellWidth == cell->GetWidth())
            continue;
        cell->SetWidth(cellWidth);
        if (cellWidth > 0) {
            cell->Layout(mPort);
            mGrid.MarkLaidOut(index);
        }
    }
    return x + float(mSpacing.border - mSpacing.cellBorder - mSpacing.padding);
}
