#pragma once
// Which columns of a table being built are still taken by cells of earlier rows that span
// down into later ones, so that a new cell finds its column without looking at the cells
// before it. For every column it keeps the row down to which some cell covers it (exclusive)
// in a tree of minimums, so finding the first free column of a row takes logarithmic time
// however many cells reach into that row.

#include <vector>

#include "zel/support/SupportDefs.h"

class ColumnCoverage {
public:
    // The columns first to first + count - 1 are covered down to, not including, endRow.
    void Cover(int32 first, int32 count, int32 endRow);
    // The first column at or after `from` that no cell covers in `row`.
    int32 FirstFree(int32 from, int32 row) const;
    // Forgets everything and gives the memory back.
    void Clear();

private:
    void Grow(int32 columns);
    void Rebuild(size_t first, size_t last);
    int32 Find(size_t node, int32 low, int32 high, int32 from, int32 row) const;

    // Node 1 is the root; node i has children 2i and 2i + 1; the leaves start at mLeaves.
    std::vector<int32> mTree;
    int32 mLeaves = 0;
};
