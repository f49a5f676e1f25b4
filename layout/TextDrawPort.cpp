#include "layout/TextDrawPort.h"

#include <algorithm>
#include <cmath>

#include "foundation/UResourceImp.h"

namespace {

bool IsContinuation(char c)
{
    return (uint8(c) & 0xC0) == 0x80;
}

bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The number of whole cells in a length of pixels, or -1 when it is not a usable number.
int64 Cells(double pixels, double cell)
{
    double cells = std::trunc(pixels / cell);
    if (!(cells >= 0) || cells > double(TextDrawPort::kMaxCells))
        return -1;
    return int64(cells);
}

}  // namespace

TextDrawPort::TextDrawPort()
{
    mAscent = 8;
    mDescent = 4;
}

void TextDrawPort::SetStyle(const Style&) {}

float TextDrawPort::TextWidth(const char*, int32 bytes)
{
    return kCellWidth * float(std::max(bytes, 0));
}

float TextDrawPort::BlankLineHeight()
{
    return kRowHeight;
}

void TextDrawPort::SetupBuffer(const ZRect& band)
{
    mBuffer.clear();
    mUsedRows = 0;
    // A band at the page's top starts the page's text again: blank rows left at the end of an
    // earlier rendering are not this one's.
    if (band.top <= 0)
        mCarriedRows = 0;
    mRows = 0;
    mColumns = 0;
    int64 columns = Cells(double(band.right) + 4, kCellWidth);
    int64 rows = Cells(double(band.bottom) - double(band.top) + 6, kRowHeight);
    int64 firstRow = Cells(band.top, kRowHeight);
    if (columns <= 0 || rows <= 0 || firstRow < 0 || columns * rows > kMaxCells)
        return;
    mFirstRow = int32(firstRow);
    mRows = int32(rows);
    mColumns = int32(columns);
    mBuffer.assign(size_t(rows * columns), ' ');
}

void TextDrawPort::DrawText(float x, float y, const char* text, int32 bytes, float, TextBackground)
{
    if (mBuffer.empty() || !text || bytes <= 0)
        return;
    double column = (double(x) - kCellWidth) / kCellWidth;
    double row = double(y) / kRowHeight;
    if (!(row >= mFirstRow && row < double(mFirstRow) + mRows) ||
        !(column > -double(bytes) && column < mColumns))
        return;
    double fits = std::min(double(bytes), double(mColumns) - column);
    if (fits < 1)
        return;
    int64 count = int64(fits);
    int64 start = int64(std::trunc(column));
    // Bytes left of the first column, or past the last, are cut off at character boundaries.
    int64 first = std::max<int64>(0, -start);
    while (first < count && IsContinuation(text[first]))
        first++;
    int64 end = count;
    if (end < bytes)
        while (end > first && IsContinuation(text[end]))
            end--;
    if (first >= end)
        return;
    int32 line = int32(row) - mFirstRow;
    mUsedRows = std::max(mUsedRows, line + 1);
    std::copy(text + first, text + end, mBuffer.begin() + (int64(line) * mColumns + start + first));
}

// The dashes go on the row where the rule's box starts, above the bar drawn inside it: the
// text after a thin rule starts 14 pixels below the box, which is often the bar's own row.
void TextDrawPort::DrawRule(const ZRect& rect, RuleShading)
{
    double dashes = std::trunc((double(rect.right) - double(rect.left)) / kCellWidth);
    if (!(dashes >= 1))
        return;
    std::string rule(size_t(std::min<double>(dashes, mColumns)), '-');
    DrawText(rect.left, rect.top - kRuleInset, rule.data(), int32(rule.size()), 0, TextBackground::Transparent);
}

std::string TextDrawPort::Row(int32 r) const
{
    if (mBuffer.empty() || r < 0 || r >= mRows)
        return std::string();
    return mBuffer.substr(size_t(r) * size_t(mColumns), size_t(mColumns));
}

void TextDrawPort::WriteBuffer(UResourceImp* resource)
{
    if (mBuffer.empty())
        return;
    if (mUsedRows == 0) {
        mCarriedRows = std::min(mCarriedRows + mRows, kMaxCarriedRows);
        return;
    }
    std::string text;
    for (; mCarriedRows > 0; mCarriedRows--)
        text += " \r\n";
    for (int32 r = 0; r < mUsedRows; r++) {
        const char* row = mBuffer.data() + size_t(r) * size_t(mColumns);
        int32 length = mColumns;
        while (length > 1 && IsBlank(row[length - 1]))
            length--;
        text.append(row, size_t(length));
        text += "\r\n";
    }
    mCarriedRows = std::min(mRows - mUsedRows, kMaxCarriedRows);
    resource->Write(text.data(), long(text.size()), Notify::Yes);
}
