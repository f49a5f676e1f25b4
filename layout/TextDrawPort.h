#pragma once
// A drawing port that renders a page as plain text. Every byte measures as one 8-pixel cell
// and every line as 12 pixels, so flow layout places words on a character grid; drawing text
// copies its bytes into a buffer of rows and columns that covers one band of the page, and
// WriteBuffer appends the rows drawn to a resource, each ended by "\r\n" without trailing
// blanks. Lines, rectangles and pictures draw nothing; a rule becomes a row of '-' on the
// row where its box starts.
//
// Positions map to cells as column = (x - 8) / 8 and row = y / 12: the page's left margin is
// 8 pixels. Whatever falls outside the band's grid is cut off, never written elsewhere, and a
// cut never splits a UTF-8 character.

#include <string>

#include "draw/DrawPort.h"

class UResourceImp;

class TextDrawPort : public DrawPort {
public:
    static constexpr float kCellWidth = 8;
    static constexpr float kRowHeight = 12;
    // A band larger than this many cells gets no buffer.
    static constexpr int64 kMaxCells = 16 * 1024 * 1024;
    // A rule's bar is drawn this far inside its box, above and below.
    static constexpr float kRuleInset = 6;
    // Blank rows carried from the end of one band to the next band that draws text.
    static constexpr int32 kMaxCarriedRows = 120;

    TextDrawPort();

    void DrawRule(const ZRect& rect, RuleShading shading) override;
    // Every style measures alike.
    void SetStyle(const Style& style) override;
    float TextWidth(const char* text, int32 bytes) override;
    void DrawText(float x, float y, const char* text, int32 bytes, float width,
        TextBackground background) override;
    float BlankLineHeight() override;

    // A buffer of spaces for the band (in document pixels).
    void SetupBuffer(const ZRect& band);
    // Appends the rows of the band that hold drawn text. Blank rows at the end of a band are
    // written before the rows of the next band that draws anything, so a blank line is never
    // lost between bands; trailing blank rows of the page are never written.
    void WriteBuffer(UResourceImp* resource);

    int32 Rows() const { return mRows; }
    int32 Columns() const { return mColumns; }
    int32 FirstRow() const { return mFirstRow; }
    int32 UsedRows() const { return mUsedRows; }
    // Row r of the band as drawn, with its trailing blanks; empty without a buffer.
    std::string Row(int32 r) const;

private:
    std::string mBuffer;
    int32 mFirstRow = 0;
    int32 mRows = 0;
    int32 mColumns = 0;
    int32 mUsedRows = 0;
    int32 mCarriedRows = 0;
};
