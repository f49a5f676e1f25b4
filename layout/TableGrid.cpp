#include "layout/TableGrid.h"

#include <algorithm>

#include "layout/CellGlyph.h"

namespace {

// The span that keeps a cell within `count` columns or rows from `first` on; 0 reaches the
// end.
int32 Clamp(int32 first, int32 span, int32 count)
{
    if (span == 0 || int64(first) + span > count)
        return count - first;
    return span;
}

}  // namespace

template <typename Key>
void TableGrid::Buckets::Fill(int32 count, int32 cells, Key key)
{
    mStarts.assign(size_t(count) + 1, 0);
    for (int32 i = 0; i < cells; i++)
        mStarts[size_t(key(i)) + 1]++;
    for (size_t k = 1; k < mStarts.size(); k++)
        mStarts[k] += mStarts[k - 1];
    mIndexes.resize(size_t(cells));
    std::vector<int32> next(mStarts.begin(), mStarts.end() - 1);
    for (int32 i = 0; i < cells; i++)
        mIndexes[size_t(next[size_t(key(i))]++)] = i;
}

std::span<const int32> TableGrid::Buckets::At(int32 key) const
{
    if (key < 0 || size_t(key) + 1 >= mStarts.size())
        return {};
    return std::span<const int32>(mIndexes).subspan(size_t(mStarts[size_t(key)]),
        size_t(mStarts[size_t(key) + 1] - mStarts[size_t(key)]));
}

TableGrid::TableGrid(Glyph* firstChild, int32 columns, int32 rows)
    : mColumns(std::max(columns, 0)), mRows(std::max(rows, 0))
{
    for (Glyph* child = firstChild; child; child = child->NextSibling()) {
        if (!child->IsCell())
            continue;
        auto* cell = static_cast<CellGlyph*>(child);
        if (cell->GetCol() >= 0 && cell->GetCol() < mColumns && cell->GetRow() >= 0 &&
            cell->GetRow() < mRows)
            mCells.push_back(cell);
    }
    mLaidOut.assign(mCells.size(), false);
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
