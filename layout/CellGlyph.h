#pragma once
// A table cell (TD or TH) or a table's caption: a page that lays out its own content like a
// small page, which its table places on the grid of rows and columns. Its background colour
// is what text inside it paints behind itself.

#include "layout/PageGlyph.h"

class CellGlyph : public PageGlyph {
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

    int32 GetRow() const { return mRow; }
    int32 GetCol() const { return IsCaption() ? -1 : mCol; }
    void SetRowAndCol(int32 row, int32 col);
    int32 GetRowSpan() const { return mRowSpan; }
    // A negative span becomes 1; 0 is kept and spans to the table's last row.
    void SetRowSpan(int32 span);
    int32 GetColSpan() const { return mColSpan; }
    // A span below 1 becomes 1.
    void SetColSpan(int32 span);
    float GetKnownWidth() const { return mKnownWidth; }
    void SetKnownWidth(float width, bool percent);
    bool IsKnownWidthPercentage() const { return mClassFlags & kWidthIsPercent; }
    // HEIGHT in pixels; 0 when absent or given as a percentage.
    float GetKnownHeight() const { return mKnownHeight; }
    bool IsKnownHeightPercentage() const { return mClassFlags & kHeightIsPercent; }
    bool IsNoWrap() const { return mClassFlags & kNoWrap; }
    void SetBGColor(int32 color) { mBGColor = color; }
    int16 GetVAlign() const { return mVAlign; }
    // A caption has no place on the grid.
    bool IsCaption() const { return mClassFlags & kCaption; }
    // Gives the cell its height and moves its content down for its vertical alignment.
    void VAlignCell(float height);
    // Every pass over the cell starts with this alignment, from a leading break.
    void SetLeadingAlignment(int16 align);

protected:
    int16 StartingAlignment() const override;

private:
    static constexpr uint8 kNoWrap = kFirstSubclassFlag;
    static constexpr uint8 kWidthIsPercent = kFirstSubclassFlag << 1;
    static constexpr uint8 kHeightIsPercent = kFirstSubclassFlag << 2;
    static constexpr uint8 kCaption = kFirstSubclassFlag << 3;

    void SetClassFlag(uint8 flag, bool on);

    // A large table has millions of cells: the fields fill the page's padding and leave none
    // of their own. Columns and column spans fit 16 bits (a table has at most 65,536 columns
    // and a span at most 1,000); rows and row spans do not.
    int16 mVAlign;
    int16 mLeadingAlign;
    float mKnownWidth = 0;
    float mKnownHeight = 0;
    int32 mBGColor = -1;
    int32 mRow = 0;
    int32 mRowSpan = 1;
    uint16 mCol = 0;
    uint16 mColSpan = 1;
};
