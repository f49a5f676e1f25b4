#pragma once
// The working heights of a table's rows while its rows are laid out. A cell that spans rows
// asks for the sum of the heights of its rows and may lengthen each of them by the same
// amount; both take logarithmic time (two Fenwick trees over the additions), so a table
// whose cells each span to its last row is not quadratic in its rows.

#include <vector>

#include "zel/support/SupportDefs.h"

class RowHeightSums {
public:
    explicit RowHeightSums(const std::vector<float>& heights);

    // The sum of the heights of rows first to first + count - 1.
    double Sum(int32 first, int32 count) const;
    // Adds the amount to the height of each of rows first to first + count - 1.
    void AddToEach(int32 first, int32 count, double amount);
    float Height(int32 row) const;

private:
    // The sum of every row before `end`.
    double Prefix(int32 end) const;
    static void Add(std::vector<double>& tree, int32 position, double amount);
    static double Total(const std::vector<double>& tree, int32 position);

    std::vector<float> mHeights;
    std::vector<double> mPrefix;
    // Added amounts as a difference array, and the same weighted by the position, so that
    // the sum of the additions before a row is found from two prefix sums.
    std::vector<double> mAdded;
    std::vector<double> mWeighted;
};
