#pragma once
// The cells of a laid-out table arranged for one layout pass. Each cell's spans are clamped
// to the grid (a span of 0 or one reaching past the last column or row ends there), and the
// cells are listed, in child order, by the row in which they start and in which they end, so
// that every step of the layout visits each cell once for each role instead of scanning
// every cell for every row; the column steps walk the cells once in child order. The
// caption, and any cell outside the grid, take no part.

#include <vector>

#include "zel/support/SupportDefs.h"

class CellGlyph;
class Glyph;

class TableGrid {
public:
    // The cell indexes of one group, in child order: a run of an index list or, where the
    // cells lie in child order already, a run of the indexes themselves.
    class IndexRun {
    public:
        class Iterator {
        public:
            Iterator(const int32* list, int32 at) : mList(list), mAt(at) {}
            int32 operator*() const { return mList ? mList[mAt] : mAt; }
            Iterator& operator++()
            {
                mAt++;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return mAt != other.mAt; }

        private:
            const int32* mList;
            int32 mAt;
        };

        IndexRun() = default;
        IndexRun(const int32* list, int32 begin, int32 end) : mList(list), mBegin(begin), mEnd(end) {}
        Iterator begin() const { return Iterator(mList, mBegin); }
        Iterator end() const { return Iterator(mList, mEnd); }
        int32 size() const { return mEnd - mBegin; }

    private:
        const int32* mList = nullptr;
        int32 mBegin = 0;
        int32 mEnd = 0;
    };

    TableGrid(Glyph* firstChild, int32 columns, int32 rows);

    int32 Columns() const { return mColumns; }
    int32 Rows() const { return mRows; }
    // The cells in child order; the groups below hold indexes into it.
    int32 CountCells() const { return int32(mCells.size()); }
    CellGlyph* Cell(int32 index) const { return mCells[size_t(index)]; }
    IndexRun StartingInRow(int32 row) const { return mByFirstRow.At(row); }
    IndexRun EndingInRow(int32 row) const { return mByLastRow.At(row); }

    // Whether the pass has laid a cell out already, at the width it now has.
    void MarkLaidOut(int32 index) { mLaidOut[size_t(index)] = true; }
    bool WasLaidOut(int32 index) const { return mLaidOut[size_t(index)]; }

private:
    // Cell indexes grouped by a key from 0 to count - 1, in child order within each group.
    // When the keys never fall in child order, the groups are runs of indexes and no list is
    // kept: a table of a million cells that span no rows needs none.
    class Buckets {
    public:
        template <typename Key>
        void Fill(int32 count, int32 cells, Key key);
        IndexRun At(int32 key) const;

    private:
        std::vector<int32> mStarts;
        std::vector<int32> mIndexes;
    };

    void ClampSpans();

    int32 mColumns;
    int32 mRows;
    std::vector<CellGlyph*> mCells;
    std::vector<bool> mLaidOut;
    Buckets mByFirstRow;
    Buckets mByLastRow;
};
