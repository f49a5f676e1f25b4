#pragma once
// An HTML table: a page whose children are its cells (and its caption), which it places on a
// grid of rows and columns instead of flowing them into lines. The document builder drives
// the structure: rows open and close, cells are made, opened and closed, a caption is
// opened; the attributes of the open row apply to the table until the row ends. Layout
// decides the column widths, then the row heights, then places the caption; drawing paints
// the borders, the backgrounds and then the cells.
//
// A cell finds its column without looking at the cells before it, and every step of layout
// visits each cell a fixed number of times, so the cost grows with the number of cells.
// Border, padding and spacing lowered to fit a narrow width are lowered for that layout
// only: the next layout starts again from the table's own values.

#include <vector>

#include "layout/ColumnCoverage.h"
#include "layout/PageGlyph.h"
#include "layout/TableSpacing.h"

class CellGlyph;
class TableGrid;

enum class CellKind { Data, Header };
// Measuring only computes the table's minimum and maximum widths.
enum class ColumnPass { Measure, Place };

class TableGlyph : public PageGlyph {
public:
    // Columns past this are folded into the last one: no page needs more, and it bounds
    // what a table of huge column spans costs.
    static constexpr int32 kMaxColumns = 65536;
    // No border, padding or spacing is wider, whatever the markup asks.
    static constexpr int32 kMaxSpacing = 1000;

    explicit TableGlyph(LayoutDocument* document);

    // The width available to the table: its own once set, else the room left on the line of
    // the page it is in, else that page's width.
    float GetWidth() const override;
    float GetMinUsedWidth(DrawPort* port) override;
    float GetMaxUsedWidth(DrawPort* port) override;
    void Draw(DrawPort* port) override;
    void Layout(DrawPort* port) override;
    void LayoutComplete(DrawPort* port) override;
    bool IsLayoutComplete() const override;
    void ResetLayout() override;
    bool IsTable() const override;
    bool Floating() const override;
    // The table's own attributes, and those of the open row until it closes.
    void SetAttribute(int32 code, int32 value, bool relative) override;
    // Cells become children; anything else met between the rows is handed to the container
    // around the table.
    void AddChild(Glyph* child) override;
    void DeleteChild(Glyph* child) override;

    virtual bool IsInCell() const;
    virtual bool IsInRow() const;

    // Building.
    void OpenTable();
    void OpenRow();
    // A cell of the table's document with the open row's colour and alignments; the caller
    // applies the cell's own attributes and then opens it.
    CellGlyph* NewCell(CellKind kind);
    // Places the cell in the first free column of the open row (opening a row when none is
    // open) and makes it the open cell; the table owns it from here on.
    void OpenCell(CellGlyph* cell);
    void CloseCell();
    void CloseRow();
    void CloseTable();
    void OpenCaption(CellGlyph* cell);
    void CloseCaption();
    void SetParentTable(TableGlyph* table) { mParentTable = table; }
    TableGlyph* GetParentTable() const { return mParentTable; }

    int32 GetBGColor() override { return mBGColor; }
    float GetMaxCelWidth() const;
    int32 GetRowCount() const { return mRowCount; }
    int32 GetColCount() const { return mColCount; }
    CellGlyph* GetCaption() const { return mCaption; }
    // The table's own border, cell border, spacing and padding, and those the last layout
    // used after fitting them to its width.
    const TableSpacing& GetSpacing() const { return mSpacing; }
    const TableSpacing& GetUsedSpacing() const { return mUsedSpacing; }
    // Each row's height at the last layout; -1 when not known.
    const std::vector<float>& GetRowHeights() const { return mRowHeights; }

    // The steps of Layout.
    void LayoutCols(DrawPort* port, ColumnPass pass);
    void LayoutRows(DrawPort* port);
    void LayoutCaption(DrawPort* port);

private:
    // What a row's attributes may change, saved when it opens and restored when it closes.
    struct Attributes {
        TableSpacing spacing;
        int16 align;
        int16 rowVAlign;
        float tableWidth;
        bool widthIsPercent;
        int32 bgColor;
    };

    void LayoutCols(DrawPort* port, TableGrid& grid, ColumnPass pass);
    void LayoutRows(DrawPort* port, TableGrid& grid);
    float RowHeight(const TableGrid& grid, int32 row) const;
    void SpreadSpanningRows(const TableGrid& grid, std::vector<float>& heights) const;
    void PlaceRows(const TableGrid& grid, const std::vector<float>& heights);
    void IndexRows(const TableGrid& grid);
    // Draws the cells of the rows that meet the band from `top` to `bottom`, and the cells
    // spanning rows from above into it.
    void DrawRows(DrawPort* port, float top, float bottom, const ZRect& clip);
    bool AwaitsPlacing() const;
    // The margin width of the page the table is in, or 0.
    float ParentMarginWidth() const;
    // Draws the outer border and answers the rectangle inside it.
    ZRect DrawBorder(DrawPort* port, ZRect bounds);
    void DrawCell(DrawPort* port, CellGlyph* cell, const ZRect& clip);
    void SaveAttributes();
    void RestoreAttributes();

    TableGlyph* mParentTable = nullptr;
    CellGlyph* mCurrentCell = nullptr;
    CellGlyph* mCaption = nullptr;
    float mTableWidth = 0;
    bool mWidthIsPercent = false;
    float mMinWidth = 0;
    float mMaxWidth = 0;
    std::vector<float> mRowHeights;
    int32 mBGColor = -1;
    int32 mRowCount = 0;
    int32 mColCount = 0;
    int32 mCurrentCol = 0;
    TableSpacing mSpacing;
    TableSpacing mUsedSpacing;
    int16 mRowVAlign;
    int16 mRowAlign;
    int16 mCaptionAlign = 0;
    Attributes mSaved;
    bool mInRow = false;
    bool mLayoutComplete = false;
    // The columns that cells of earlier rows still take, while the table is being built.
    ColumnCoverage mCoverage;
    // One entry for each row in which a cell starts, in row order, from the last layout, and
    // the cells that span rows, so that drawing a band visits only the rows that meet it and
    // the spanning cells that reach into it. Tops are read from the cells, which move with
    // the table.
    struct RowEntry {
        CellGlyph* first;
        int32 row;
    };
    std::vector<RowEntry> mRowIndex;
    std::vector<CellGlyph*> mSpanningCells;
};
