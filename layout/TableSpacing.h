#pragma once
// The four measures of a table that lie between and around its cells, in pixels: the outer
// border, the border drawn around each cell, the spacing between cells and the padding
// between a cell's border and its content.

#include "zel/support/SupportDefs.h"

struct TableSpacing {
    int32 border = 0;
    int32 cellBorder = 0;
    int32 spacing = 2;
    int32 padding = 1;

    // What one column adds around its content width.
    float ColumnGap() const { return 2.0f * float(padding) + float(spacing) + 2.0f * float(cellBorder); }
    // From the table's edge to the content of its first cell, on each side.
    float Inset() const { return float(border + cellBorder + spacing + padding); }
};
