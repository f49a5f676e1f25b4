#pragma once
// Decides the width of every column of a table from what its cells need and ask for, fits
// the columns to the width available to the table, and places the cells horizontally. All
// of it works in float pixels. A call measures (the table's minimum and maximum widths);
// fitting may lower the spacing it was given when even the minimums do not fit.

#include <vector>

#include "layout/TableSpacing.h"

class CellGlyph;
class DrawPort;
class TableGrid;

// One column's working widths.
struct PageWidth {
    float min = -1;  // the narrowest the column may be; once fitted, its width
    float max = -1;  // the width it would like
    float kw = -1;   // -1, or the known width of the spanning cell the record was taken from
    float nat = -1;  // the narrowest it can be made when the table must shrink
};

// The table's own WIDTH; 0 when it has none.
struct TableWidth {
    float width = 0;
    bool percent = false;
};

class ColumnWidths {
public:
    ColumnWidths(TableGrid& grid, DrawPort* port, const TableSpacing& spacing, TableWidth tableWidth);

    // Records every column for the available width; percentages of cells may be rescaled.
    void Measure(float available);
    // The table's widths with every column at its minimum, and at its preferred width.
    float MinTotal() const { return mMinTotal; }
    float MaxTotal() const { return mMaxTotal; }
    // Fits the measured columns to the available width; pageWidth is the margin width of
    // the page the table is in, or 0.
    void Fit(float available, float pageWidth);
    // Places and sizes the cells from `left` on, laying out those whose width changed, and
    // answers the right edge of the content.
    float Place(float left);
    // The spacing after fitting.
    const TableSpacing& Spacing() const { return mSpacing; }
    const PageWidth& Column(int32 column) const { return mColumns[size_t(column)]; }

private:
    void RescalePercentages(float available);
    void MeasureColumns(float available);
    PageWidth MeasureCell(CellGlyph* cell, float available) const;
    void WidenForSpanningCells();
    void WidenMinimums(CellGlyph* cell);
    void WidenMaximums(CellGlyph* cell);
    void SumTotals();
    void SpreadRoom(float available);
    void Shrink(float available);
    float Edges() const;

    TableGrid& mGrid;
    DrawPort* mPort;
    TableSpacing mSpacing;
    TableWidth mTableWidth;
    int32 mCount;
    std::vector<PageWidth> mColumns;
    float mMinTotal = 0;
    float mMaxTotal = 0;
};
