#pragma once
// A table cell (TD or TH) or a table's caption: a page that lays out its own content like a
// small page, which its table places on the grid of rows and columns. Its background colour
// is what text inside it paints behind itself.

#include "layout/Backdrop.h"
#include "layout/PageGlyph.h"

class CellGlyph : public PageGlyph, public Backdrop {
public:
    // The largest spans markup may ask for; a ROWSPAN of 0 reaches the table's last row.
    static constexpr int32 kMaxColSpan = 1000;
    static constexpr int32 kMaxRowSpan = 65534;

    explicit CellGlyph(LayoutDocument* document);

    // Forgets the size too, so that the table lays the cell out again at whatever width.
    void ResetLayout() override;
    bool IsCell() const override;
    void SetAttribute(int32 code, int32 value, bool relative) override;
    // The cell's own colour; else that of the table it is in, which may be -1 (none).
    int32 GetBGColor() override;
    bool HasBGImage() override;

    int32 GetRow() const { return mRow; }
    int32 GetCol() const { return mCol; }
    void SetRowAndCol(int32 row, int32 col);
    int32 GetRowSpan() const { return mRowSpan; }
    // A negative span becomes 1; 0 is kept and spans to the table's last row.
    void SetRowSpan(int32 span);
    int32 GetColSpan() const { return mColSpan; }
    // A span below 1 becomes 1.
    void SetColSpan(int32 span);
    float GetKnownWidth() const { return mKnownWidth; }
    void SetKnownWidth(float width, bool percent);
    bool IsKnownWidthPercentage() const { return mWidthIsPercent; }
    // HEIGHT in pixels; 0 when absent or given as a percentage.
    float GetKnownHeight() const { return mKnownHeight; }
    bool IsKnownHeightPercentage() const { return mHeightIsPercent; }
    bool IsNoWrap() const { return mNoWrap; }
    void SetBGColor(int32 color) { mBGColor = color; }
    int16 GetVAlign() const { return mVAlign; }
    // A caption has no place on the grid.
    bool IsCaption() const { return mCol < 0; }
    // Gives the cell its height and moves its content down for its vertical alignment.
    void VAlignCell(float height);

private:
    float mKnownWidth = 0;
    float mKnownHeight = 0;
    int32 mBGColor = -1;
    int32 mRow = 0;
    int32 mCol = 0;
    int32 mRowSpan = 1;
    int32 mColSpan = 1;
    int16 mVAlign;
    bool mNoWrap = false;
    bool mWidthIsPercent = false;
    bool mHeightIsPercent = false;
};
