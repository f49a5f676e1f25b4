/*
 * Keeps the starting heights fixed and records later additions apart from them. Each addition
 * becomes a change at its first row and an opposite one past its last. Queries combine both parts.
 */
#include "layout/RowHeightSums.h"

RowHeightSums::RowHeightSums(const std::vector<float>& heights)
    : mHeights(heights), mPrefix(heights.size() + 1, 0), mAdded(heights.size() + 2, 0),
      mWeighted(heights.size() + 2, 0)
{
    for (size_t row = 0; row < heights.size(); row++)
        mPrefix[row + 1] = mPrefix[row] + double(heights[row]);
}

// Positions are 1-based; position p holds the change that starts at row p - 1.
void RowHeightSums::Add(std::vector<double>& tree, int32 position, double amount)
{
    // i & (~i + 1) is the lowest set bit of i, so position 0 would never advance.
    for (size_t i = size_t(position); i < tree.size(); i += i & (~i + 1))
        tree[i] += amount;
}

double RowHeightSums::Total(const std::vector<double>& tree, int32 position)
{
    double total = 0;
    for (size_t i = size_t(position); i > 0; i -= i & (~i + 1))
        total += tree[i];
    return total;
}

void RowHeightSums::AddToEach(int32 first, int32 count, double amount)
{
    if (count <= 0)
        return;
    int32 end = first + count;
    Add(mAdded, first + 1, amount);
    Add(mAdded, end + 1, -amount);
    Add(mWeighted, first + 1, amount * first);
    Add(mWeighted, end + 1, -amount * end);
}

double RowHeightSums::Prefix(int32 end) const
{
    // Adding 5 to rows 1 and 2 gives Prefix(3) an extra 5 * 3 - 5 * 1 = 10, and Prefix(4) an extra
    // 0 * 4 - (5 - 15) = 10.
    return mPrefix[size_t(end)] + Total(mAdded, end) * end - Total(mWeighted, end);
}

double RowHeightSums::Sum(int32 first, int32 count) const
{
    return Prefix(first + count) - Prefix(first);
}

float RowHeightSums::Height(int32 row) const
{
    return float(double(mHeights[size_t(row)]) + Total(mAdded, row + 1));
}
