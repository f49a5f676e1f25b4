/*
 * Keeps the row each column is covered down to in the leaves of a binary tree whose inner nodes
 * hold the minimum below them. Cover raises leaves and repairs the nodes above; FirstFree
 * descends, skipping subtrees whose minimum shows them wholly taken.
 */
#include "layout/ColumnCoverage.h"

#include <algorithm>

void ColumnCoverage::Clear()
{
    std::vector<int32>().swap(mTree);
    mLeaves = 0;
}

void ColumnCoverage::Grow(int32 columns)
{
    // The leaf count stays a power of two, so the halving in Find ends at single columns; 100
    // columns give 128 leaves.
    int32 leaves = std::max(mLeaves, 64);
    while (leaves < columns)
        leaves *= 2;
    if (leaves == mLeaves)
        return;
    std::vector<int32> tree(2 * size_t(leaves), 0);
    if (mLeaves > 0)
        std::copy_n(mTree.begin() + mLeaves, mLeaves, tree.begin() + leaves);
    mTree.swap(tree);
    mLeaves = leaves;
    Rebuild(size_t(mLeaves), 2 * size_t(mLeaves) - 1);
}

// Recomputes the minimums above the leaves first to last.
void ColumnCoverage::Rebuild(size_t first, size_t last)
{
    for (first /= 2, last /= 2; first >= 1; first /= 2, last /= 2) {
        for (size_t node = first; node <= last; node++)
            mTree[node] = std::min(mTree[2 * node], mTree[2 * node + 1]);
    }
}

void ColumnCoverage::Cover(int32 first, int32 count, int32 endRow)
{
    if (count <= 0 || first < 0)
        return;
    Grow(first + count);
    size_t leaf = size_t(mLeaves) + size_t(first);
    for (size_t i = leaf; i < leaf + size_t(count); i++)
        mTree[i] = std::max(mTree[i], endRow);
    Rebuild(leaf, leaf + size_t(count) - 1);
}

int32 ColumnCoverage::FirstFree(int32 from, int32 row) const
{
    if (from >= mLeaves)
        return from;
    int32 found = Find(1, 0, mLeaves, from, row);
    // With every leaf from there on taken, the first column past the tree is free, as nothing has
    // covered it yet.
    return found < 0 ? mLeaves : found;
}

// The first column in [max(low, from), high) of the node whose cover ends at or above row.
int32 ColumnCoverage::Find(size_t node, int32 low, int32 high, int32 from, int32 row) const
{
    // The end row is exclusive: a minimum of 3 means all columns below are taken in row 2, but one
    // is free in row 3.
    if (high <= from || mTree[node] > row)
        return -1;
    if (high - low == 1)
        return low;
    int32 middle = low + (high - low) / 2;
    int32 found = Find(2 * node, low, middle, from, row);
    return found >= 0 ? found : Find(2 * node + 1, middle, high, from, row);
}
