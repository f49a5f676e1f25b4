/*
 * Gives layout an indexed view of a table's cells, built from the child list. The constructor
 * gathers the cells that lie within the table, trims their spans to its edges, then groups them by
 * first and last row. Buckets does the grouping with a counting sort, so building takes time in
 * proportion to cells plus rows.
 */
#include "layout/TableGrid.h"

#include <algorithm>

#include "layout/CellGlyph.h"

namespace {

// The span that keeps a cell within `count` columns or rows from `first` on; 0 reaches the
// end.
int32 Clamp(int32 first, int32 span, int32 count)
{
    // From column 2 of 4, a span of 5 or of 0 becomes 2.
    if (span == 0 || int64(first) + span > count)
        return count - first;
    return span;
}

}  // namespace

template <typename Key>
void TableGrid::Buckets::Fill(int32 count, int32 cells, Key key)
{
    mStarts.assign(size_t(count) + 1, 0);
    bool inOrder = true;
    for (int32 i = 0; i < cells; i++) {
        // Counting one slot up lets the running sums below turn each entry into its bucket's
        // start. Keys 0, 0, 2 with three buckets give 0, 2, 2, 3, so bucket 1 is empty.
        mStarts[size_t(key(i)) + 1]++;
        inOrder = inOrder && (i == 0 || key(i - 1) <= key(i));
    }
    for (size_t k = 1; k < mStarts.size(); k++)
        mStarts[k] += mStarts[k - 1];
    mIndexes.clear();
    // With keys already in order, a position in the run is itself the cell's index, and At passes
    // null instead of a list.
    if (inOrder)
        return;
    mIndexes.resize(size_t(cells));
    std::vector<int32> next(mStarts.begin(), mStarts.end() - 1);
    for (int32 i = 0; i < cells; i++)
        mIndexes[size_t(next[size_t(key(i))]++)] = i;
}

TableGrid::IndexRun TableGrid::Buckets::At(int32 key) const
{
    if (key < 0 || size_t(key) + 1 >= mStarts.size())
        return {};
    return IndexRun(mIndexes.empty() ? nullptr : mIndexes.data(), mStarts[size_t(key)], mStarts[size_t(key) + 1]);
}

TableGrid::TableGrid(Glyph* firstChild, int32 columns, int32 rows)
    : mColumns(std::max(columns, 0)), mRows(std::max(rows, 0))
{
    auto onTheGrid = [this](Glyph* child) {
        if (!child->IsCell())
            return false;
        auto* cell = static_cast<CellGlyph*>(child);
        return cell->GetCol() >= 0 && cell->GetCol() < mColumns && cell->GetRow() >= 0 && cell->GetRow() < mRows;
    };
    // Counted first, so that the list of a large table is made once at its size.
    size_t count = 0;
    for (Glyph* child = firstChild; child; child = child->NextSibling())
        count += onTheGrid(child);
    mCells.reserve(count);
    for (Glyph* child = firstChild; child; child = child->NextSibling()) {
        if (onTheGrid(child))
            mCells.push_back(static_cast<CellGlyph*>(child));
    }
    mLaidOut.assign(mCells.size(), false);
    // Must come before the grouping by last row: an untrimmed span could give a row outside the
    // buckets.
    ClampSpans();
    int32 cells = CountCells();
    mByFirstRow.Fill(mRows, cells, [this](int32 i) { return Cell(i)->GetRow(); });
    mByLastRow.Fill(mRows, cells,
        [this](int32 i) { return Cell(i)->GetRow() + Cell(i)->GetRowSpan() - 1; });
}

void TableGrid::ClampSpans()
{
    for (CellGlyph* cell : mCells) {
        cell->SetColSpan(Clamp(cell->GetCol(), cell->GetColSpan(), mColumns));
        cell->SetRowSpan(Clamp(cell->GetRow(), cell->GetRowSpan(), mRows));
    }
}
