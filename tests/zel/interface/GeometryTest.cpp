// Exact pixels of geometry: one-pixel lines are Bresenham lines with both ends drawn,
// rectangles include their right and bottom edges, coordinates name the pixel they lie in,
// and nothing is anti-aliased.

#include <gtest/gtest.h>

#include "tests/zel/interface/WindowTestSupport.h"

namespace {

// Each table entry pairs a paint function with the picture it must leave in a view 8 pixels wide
// and 4 high. The parameterized test at the end renders the function at that size and compares the
// rows with the expected strings. In those strings '.' is the white background, '#' is black, and
// 'r', 'b' and 'c' are red, blue and cyan. An entry sets the pen, colours and mode it depends on
// inside its own function.
struct ShapeCase {
    const char* name;
    std::function<void(ZView*)> paint;
    // One string per row from the top, one character per pixel: four strings of eight, to match
    // the size the test renders.
    std::vector<std::string> expected;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter by
// its name; otherwise it would dump the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* out)
{
    *out << c.name;
}

// The slanted lines can be checked by rounding. From (0,0) to (6,2) the row is x/3 to the nearest
// whole: x = 0 and 1 give row 0, 2 to 4 give row 1, 5 and 6 give row 2. The line from (1,0) to
// (13,4) has the same slope, so clipping it at column 7 must not shift where its steps fall.
const ShapeCase kShapes[] = {
    {"a horizontal line covers both end pixels",
     [](ZView* v) { v->StrokeLine(ZPoint(1, 1), ZPoint(5, 1)); },
     {"........", ".#####..", "........", "........"}},
    {"a vertical line",
     [](ZView* v) { v->StrokeLine(ZPoint(2, 0), ZPoint(2, 3)); },
     {"..#.....", "..#.....", "..#.....", "..#....."}},
    {"a diagonal line",
     [](ZView* v) { v->StrokeLine(ZPoint(0, 0), ZPoint(3, 3)); },
     {"#.......", ".#......", "..#.....", "...#...."}},
    {"a shallow line steps like Bresenham's",
     [](ZView* v) { v->StrokeLine(ZPoint(0, 0), ZPoint(6, 2)); },
     {"##......", "..###...", ".....##.", "........"}},
    {"a vertical line far longer than the view draws the view's column",
     [](ZView* v) { v->StrokeLine(ZPoint(2, -2e9f), ZPoint(2, 2e9f)); },
     {"..#.....", "..#.....", "..#.....", "..#....."}},
    {"a horizontal line far longer than the view draws the view's row",
     [](ZView* v) { v->StrokeLine(ZPoint(2e9f, 1), ZPoint(-2e9f, 1)); },
     {"........", "########", "........", "........"}},
    {"a slanted line far longer than the view draws the pixels inside it",
     [](ZView* v) { v->StrokeLine(ZPoint(0, 0), ZPoint(2e9f, 2e9f)); },
     {"#.......", ".#......", "..#.....", "...#...."}},
    {"a slanted line from outside the view enters it where it would",
     [](ZView* v) { v->StrokeLine(ZPoint(-4, -4), ZPoint(9, 9)); },
     {"#.......", ".#......", "..#.....", "...#...."}},
    {"a shallow line leaving the view keeps its steps",
     [](ZView* v) { v->StrokeLine(ZPoint(1, 0), ZPoint(13, 4)); },
     {".##.....", "...###..", "......##", "........"}},
    {"fractional coordinates name the pixel they lie in",
     [](ZView* v) { v->StrokeLine(ZPoint(1.7f, 1.2f), ZPoint(4.9f, 1.9f)); },
     {"........", ".####...", "........", "........"}},
    {"a line from the pen leaves the pen at its end",
     [](ZView* v) {
         // The second line has no start of its own. It begins at (1,2), where the first one left
         // the pen; a pen still at (1,0) would give a slanted line.
         v->MovePenTo(1, 0);
         v->StrokeLine(ZPoint(1, 2));
         v->StrokeLine(ZPoint(4, 2));
     },
     {".#......", ".#......", ".####...", "........"}},
    {"a three-pixel pen draws a band centred on the line",
     [](ZView* v) {
         // The band takes row 2 and one row on either side, while the columns stay 2 to 5: the
         // width does not lengthen the ends.
         v->SetPenSize(3);
         v->StrokeLine(ZPoint(2, 2), ZPoint(5, 2));
     },
     {"........", "..####..", "..####..", "..####.."}},
    {"a two-pixel pen grows toward the bottom",
     [](ZView* v) {
         // An even width has no middle pixel, so the extra row falls below the line: rows 1 and 2.
         v->SetPenSize(2);
         v->StrokeLine(ZPoint(1, 1), ZPoint(4, 1));
     },
     {"........", ".####...", ".####...", "........"}},
    {"a filled rectangle includes its right and bottom edges",
     [](ZView* v) { v->FillRect(ZRect(1, 1, 3, 2)); },
     {"........", ".###....", ".###....", "........"}},
    {"a fractional rectangle covers the pixels its corners lie in",
     [](ZView* v) { v->FillRect(ZRect(1.5f, 0.2f, 3.9f, 1.99f)); },
     {".###....", ".###....", "........", "........"}},
    {"an inverted rectangle draws nothing",
     [](ZView* v) { v->FillRect(ZRect(4, 3, 2, 1)); },
     {"........", "........", "........", "........"}},
    {"a stroked rectangle is its edge pixels",
     [](ZView* v) { v->StrokeRect(ZRect(1, 0, 5, 3)); },
     {".#####..", ".#...#..", ".#...#..", ".#####.."}},
    {"a stroked rectangle one pixel wide is a line",
     [](ZView* v) { v->StrokeRect(ZRect(2, 0, 2, 3)); },
     {"..#.....", "..#.....", "..#.....", "..#....."}},
    {"a two-pixel pen draws each edge and the pixel after it",
     [](ZView* v) {
         // The left edge takes columns 0 and 1, the right edge 6 and 7, the top rows 0 and 1. The
         // bottom edge takes row 3 and a row 4 that lies outside the view.
         v->SetPenSize(2);
         v->StrokeRect(ZRect(0, 0, 6, 3));
     },
     {"########", "########", "##....##", "########"}},
    {"a line array draws each line in its colour",
     [](ZView* v) {
         // The count matches the two lines added before the array ends.
         v->BeginLineArray(2);
         v->AddLine(ZPoint(0, 0), ZPoint(7, 0), make_color(255, 0, 0));
         v->AddLine(ZPoint(0, 3), ZPoint(7, 3), make_color(0, 0, 255));
         v->EndLineArray();
     },
     {"rrrrrrrr", "........", "........", "bbbbbbbb"}},
    {"a polygon is filled through its vertex pixels' centres",
     [](ZView* v) {
         // Vertices stand at pixel centres, so the shape spans 1.5 to 5.5 across and 0.5 to 3.5
         // down. Column 5 and row 3 stay empty, unlike with FillRect, which includes those edges.
         ZPoint points[] = {ZPoint(1, 0), ZPoint(5, 0), ZPoint(5, 3), ZPoint(1, 3)};
         v->FillPolygon(points, 4);
     },
     {".####...", ".####...", ".####...", "........"}},
    {"a pattern in copy mode draws its clear bits in the low colour",
     [](ZView* v) {
         v->SetLowColor(255, 0, 0);
         v->FillRect(ZRect(0, 0, 7, 1), Z_MIXED_COLORS);
     },
     {"#r#r#r#r", "r#r#r#r#", "........", "........"}},
    {"a pattern in over mode leaves its clear bits alone",
     [](ZView* v) {
         // Red makes the check sharp: a clear bit painted by mistake would show as 'r' instead of
         // '.'.
         v->SetLowColor(255, 0, 0);
         v->SetDrawingMode(Z_OP_OVER);
         v->FillRect(ZRect(0, 0, 7, 1), Z_MIXED_COLORS);
     },
     {"#.#.#.#.", ".#.#.#.#", "........", "........"}},
    {"the low colour in over mode draws nothing",
     [](ZView* v) {
         v->SetDrawingMode(Z_OP_OVER);
         v->FillRect(ZRect(0, 0, 7, 3), Z_SOLID_LOW);
     },
     {"........", "........", "........", "........"}},
    {"erase mode draws in the low colour",
     [](ZView* v) {
         v->SetLowColor(0, 0, 255);
         v->SetDrawingMode(Z_OP_ERASE);
         v->FillRect(ZRect(0, 1, 2, 1));
     },
     {"........", "bbb.....", "........", "........"}},
    {"inverting turns white into black and red into cyan",
     [](ZView* v) {
         v->SetHighColor(255, 0, 0);
         v->FillRect(ZRect(0, 0, 7, 0));
         // Row 0 is red in columns 2 to 5 and turns cyan, (255,0,0) becoming (0,255,255); row 1 is
         // still white there and turns black.
         v->InvertRect(ZRect(2, 0, 5, 1));
     },
     {"rrccccrr", "..####..", "........", "........"}},
    {"inverting twice restores the pixels",
     [](ZView* v) {
         v->SetHighColor(255, 0, 0);
         v->FillRect(ZRect(0, 0, 3, 3));
         v->SetDrawingMode(Z_OP_INVERT);
         v->FillRect(ZRect(1, 1, 6, 2));
         // Row 1 is inverted a second time and returns to red and white, while row 2 stays
         // inverted. This also needs the line to touch each pixel once, since a pixel drawn twice
         // would come out inverted.
         v->StrokeLine(ZPoint(1, 1), ZPoint(6, 1));
     },
     {"rrrr....", "rrrr....", "rccc###.", "rrrr...."}},
};

class Shapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, DrawExactPixels)
{
    const ShapeCase& c = GetParam();
    // The size must agree with the strings in the table.
    EXPECT_EQ(Joined(Render(8, 4, c.paint)), Joined(c.expected)) << c.name;
}

// Makes one test of each table entry, so a new shape needs nothing but a new entry.
INSTANTIATE_TEST_SUITE_P(View, Shapes, testing::ValuesIn(kShapes));

}  // namespace
