// The character grid of the plain-text rendering: cells, bands, cuts at the grid's edges and
// the rows written out.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "foundation/UResourceImp.h"
#include "layout/TextDrawPort.h"

namespace {

// Each test draws into a text port and reads either its rows or the bytes written to mOutput. The
// order is Band, then Text, then WriteBuffer, since Band sets up the grid that the other two work
// on. The fixture holds one reference to the output from SetUp to TearDown.
class TextGrid : public testing::Test {
protected:
    void SetUp() override
    {
        mOutput = new UResourceImp("file:///page.txt", nullptr, nullptr, nullptr);
        mOutput->RefCount(1);
    }
    void TearDown() override { mOutput->RefCount(-1); }

    // The width is fixed at 640 pixels, which is 80 columns of 8; a row is 12 pixels high.
    void Band(float top, float bottom) { mPort.SetupBuffer(ZRect(0, top, 640, bottom)); }
    void Text(float x, float y, const std::string& text)
    {
        mPort.DrawText(x, y, text.data(), int32(text.size()), 0, TextBackground::Painted);
    }
    // Returns all that has been written so far. The bytes are copied before ReleaseData gives them
    // back, and an empty output gives an empty string.
    std::string Written()
    {
        int32 length = mOutput->GetLength();
        void* data = length > 0 ? mOutput->GetData(0, length) : nullptr;
        if (!data)
            return std::string();
        std::string text(static_cast<const char*>(data), size_t(length));
        mOutput->ReleaseData(data, length);
        return text;
    }

    TextDrawPort mPort;
    UResourceImp* mOutput = nullptr;
};

TEST_F(TextGrid, MeasuresEveryByteAsOneCellAndEveryLineAsOneRow)
{
    mPort.SetStyle(Style());
    EXPECT_EQ(mPort.TextWidth("abc\xc3\xa9", 5), 40);
    EXPECT_EQ(mPort.BlankLineHeight(), 12);
    EXPECT_EQ(mPort.GetFontAscent() + mPort.GetFontDescent(), 12);
}

struct BandCase {
    float top;
    float bottom;
    int32 firstRow;
    int32 rows;
};

TEST_F(TextGrid, BandsBecomeRowsAndColumns)
{
    // Rows are counted from the top of the page: 1440 / 12 makes the second band start at row 120.
    // A partly covered row counts whole, so a band of 6 pixels has one.
    const BandCase cases[] = {{0, 1440, 0, 120}, {1440, 2880, 120, 120}, {2880, 3000, 240, 10}, {0, 6, 0, 1}};
    for (const BandCase& c : cases) {
        Band(c.top, c.bottom);
        EXPECT_EQ(mPort.FirstRow(), c.firstRow) << c.top;
        EXPECT_EQ(mPort.Rows(), c.rows) << c.top;
        EXPECT_EQ(mPort.Columns(), 80);
        EXPECT_EQ(mPort.UsedRows(), 0);
    }
}

TEST_F(TextGrid, RefusesBandsItCannotHold)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    // In order: a bottom above the top, a bottom that is no number, a size too large to allocate,
    // and a top above the page.
    const ZRect bands[] = {ZRect(0, 0, 640, -100), ZRect(0, kNaN, 640, 1440), ZRect(0, 0, 1e30f, 1e30f),
        ZRect(0, -5000, 640, 0)};
    for (const ZRect& band : bands) {
        mPort.SetupBuffer(band);
        // Drawing and writing after a refused band must do nothing, as there are no cells to
        // touch.
        Text(8, 0, "x");
        mPort.WriteBuffer(mOutput);
        EXPECT_EQ(mPort.Rows() * mPort.Columns(), 0);
    }
    EXPECT_EQ(Written(), "");
}

TEST_F(TextGrid, PlacesTextByItsLeftTop)
{
    Band(0, 1440);
    // Column 0 starts at x = 8, so x = 48 is column (48 - 8) / 8 = 5. Rows round down: y = 8, 20
    // and 44 give rows 0, 1 and 3, and the empty row 2 is written as a single blank.
    Text(8, 8, "first");
    Text(48, 20, "second");
    Text(9, 44, "third");
    EXPECT_EQ(mPort.UsedRows(), 4);
    mPort.WriteBuffer(mOutput);
    EXPECT_EQ(Written(), "first\r\n     second\r\n \r\nthird\r\n");
}

TEST_F(TextGrid, CutsTextAtTheGridsEdges)
{
    Band(0, 1440);
    std::string long100(100, 'x');
    Text(8, 0, long100);
    Text(8 + 8 * 75, 12, "abcdefgh");
    // This starts at column (-16 - 8) / 8 = -3, so the first three characters fall off the left
    // edge.
    Text(-16, 24, "abcdef");
    Text(8, 1440, "below the band");
    // The row must be rounded down to -1; cutting the fraction off instead would give row 0 and
    // overwrite its text.
    Text(8, -1, "above the band");
    EXPECT_EQ(mPort.Row(0), std::string(80, 'x'));
    EXPECT_EQ(mPort.Row(1), std::string(75, ' ') + "abcde");
    EXPECT_EQ(mPort.Row(2), "def" + std::string(77, ' '));
    EXPECT_EQ(mPort.UsedRows(), 3);
}

TEST_F(TextGrid, NeverSplitsACharacter)
{
    Band(0, 1440);
    const std::string e = "\xc3\xa9";  // two bytes, two cells
    Text(8 + 8 * 79, 0, e);
    Text(8 + 8 * 76, 12, "ab" + e + e);
    // The character's first byte falls on column -1 and its second on column 0. Both are dropped,
    // column 0 stays blank and the x keeps its place in column 1.
    Text(0, 24, e + "x");
    EXPECT_EQ(mPort.Row(0), std::string(80, ' '));
    EXPECT_EQ(mPort.Row(1), std::string(76, ' ') + "ab" + e);
    EXPECT_EQ(mPort.Row(2), " x" + std::string(78, ' '));
}

TEST_F(TextGrid, IgnoresPositionsThatAreNoNumbers)
{
    Band(0, 1440);
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kHuge = std::numeric_limits<float>::max();
    // Converting such a float to an integer is undefined in C++, so positions have to be checked
    // before they become cells.
    Text(kNaN, 0, "a");
    Text(8, kNaN, "b");
    Text(-kHuge, 0, "c");
    Text(kHuge, 0, "d");
    Text(8, kHuge, "e");
    Text(-std::numeric_limits<float>::infinity(), 0, "f");
    EXPECT_EQ(mPort.UsedRows(), 0);
}

TEST_F(TextGrid, DrawsARuleAsDashesOnTheRowOfItsBox)
{
    Band(0, 1440);
    // A rule box from 20 to 34 is drawn as the bar from 26 to 28; the text below it starts
    // at 34, the bar's row.
    mPort.DrawRule(ZRect(8, 26, 632, 28), RuleShading::Bevelled);
    Text(8, 34, "Between");
    // The box's top at 20 lies in row 1, though the bar itself lies in row 2. The bar is 632 - 8 =
    // 624 pixels wide, which makes 78 dashes.
    EXPECT_EQ(mPort.Row(1), std::string(78, '-') + "  ");
    EXPECT_EQ(mPort.Row(2).substr(0, 8), "Between ");
    // Four pixels are half a cell, too little for a dash.
    mPort.DrawRule(ZRect(8, 50, 12, 51), RuleShading::Flat);
    EXPECT_EQ(mPort.Row(3), std::string(80, ' '));
}

TEST_F(TextGrid, WritesRowsWithoutTrailingBlanks)
{
    Band(0, 1440);
    Text(8, 0, "a  ");
    Text(8, 24, "  b");
    mPort.WriteBuffer(mOutput);
    EXPECT_EQ(Written(), "a\r\n \r\n  b\r\n");
}

TEST_F(TextGrid, KeepsBlankRowsBetweenBandsButNotAtTheEnd)
{
    Band(0, 1440);
    Text(8, 12 * 117, "last text of band one");
    mPort.WriteBuffer(mOutput);
    Band(1440, 2880);
    mPort.WriteBuffer(mOutput);  // a band without text
    Band(2880, 3000);
    Text(8, 2880 + 12, "band three");
    mPort.WriteBuffer(mOutput);
    // Blank rows are held back until text follows in a later band. None follows here, so neither
    // the rest of band three nor this band adds anything.
    Band(3000, 3100);
    mPort.WriteBuffer(mOutput);
    std::string written = Written();
    std::string expected = std::string();
    for (int32 row = 0; row < 117; row++)
        expected += " \r\n";
    expected += "last text of band one\r\n";
    // Two blank rows end band one, then a whole band: at most one band's rows are carried.
    for (int32 row = 0; row < TextDrawPort::kMaxCarriedRows; row++)
        expected += " \r\n";
    expected += " \r\nband three\r\n";
    EXPECT_EQ(written, expected);
}

}  // namespace
