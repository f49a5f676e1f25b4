/*
 * Does set arithmetic on pixels with sorted lists of half-open boxes. BoxesOf turns a rectangle
 * with inclusive float edges into at most one such box, and Frame and RectAt take 1 off the far
 * edges on the way back. Nearly all changes go through Combine, which cuts both operands into
 * rows, lets CombineSpans merge the columns of each row range and hands the outcome to AppendBand.
 * Those last two keep the list canonical, which equality and the early exits in the searches
 * depend on.
 */
#include "zel/interface/Region.h"

#include <algorithm>
#include <cmath>

namespace {

using Box = ZRegion::Box;

constexpr int64 kCoordinateLimit = int64(1) << 30;

// A run of columns [left, right) within one band.
struct Span {
    int32 left;
    int32 right;
};

int32 ClampCoordinate(int64 value)
{
    return int32(std::clamp(value, -kCoordinateLimit, kCoordinateLimit));
}

// The pixel a coordinate lies in; callers keep NaN away.
int32 PixelOf(float coordinate)
{
    // The first clamp is done in double, because converting an infinite or huge value to int64 is
    // undefined. floor, unlike a cast, rounds -0.5 to pixel -1.
    return ClampCoordinate(int64(std::floor(std::clamp(double(coordinate), -2.0 * kCoordinateLimit,
                                                       2.0 * kCoordinateLimit))));
}

std::vector<Box> BoxesOf(const ZRect& rect)
{
    if (!(rect.left <= rect.right && rect.top <= rect.bottom))  // also false for NaN
        return {};
    // The far edges become exclusive by adding 1 to the last pixel: (0, 0, 9.5, 4) gives the box
    // 0, 0, 10, 5.
    Box box{PixelOf(rect.left), PixelOf(rect.top), ClampCoordinate(int64(PixelOf(rect.right)) + 1),
            ClampCoordinate(int64(PixelOf(rect.bottom)) + 1)};
    // Clamping can use up that extra 1: a rectangle that starts at the upper limit has left and
    // right both at 2^30 and covers nothing.
    if (box.left >= box.right || box.top >= box.bottom)
        return {};
    return {box};
}

// Walks the bands of a canonical box list from top to bottom.
class BandCursor {
public:
    // Keeps a reference, so the list must outlive the cursor and stay unchanged while it is used.
    explicit BandCursor(const std::vector<Box>& boxes) : mBoxes(boxes) {}

    // The spans covering row y; rows must be asked in increasing order.
    void SpansAt(int32 y, std::vector<Span>& spans)
    {
        spans.clear();
        // Boxes of one band share their bottom, so this passes over whole bands and stops at the
        // first box of the next one.
        while (mIndex < mBoxes.size() && mBoxes[mIndex].bottom <= y)
            mIndex++;
        for (size_t i = mIndex; i < mBoxes.size() && mBoxes[i].top == mBoxes[mIndex].top; i++) {
            // When y lies in the gap above the band, its top is greater than y and no span is
            // added.
            if (mBoxes[i].top <= y)
                spans.push_back(Span{mBoxes[i].left, mBoxes[i].right});
        }
    }

private:
    const std::vector<Box>& mBoxes;
    size_t mIndex = 0;
};

// The cursor only moves forward, so the spans must be sorted and x must not decrease from call to
// call. A whole pass then visits each span once.
bool Covers(const std::vector<Span>& spans, size_t& cursor, int32 x)
{
    while (cursor < spans.size() && spans[cursor].right <= x)
        cursor++;
    return cursor < spans.size() && spans[cursor].left <= x;
}

// Cuts the row at every span edge; between two neighbouring edges membership cannot change, so
// testing the left one is enough. For a = [0, 10) and b = [4, 6) the edges are 0, 4, 6, 10, and
// the difference is [0, 4) and [6, 10). `out` must be neither input, as it is cleared before they
// are read.
template <typename Keep>
void CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, Keep keep, std::vector<Span>& out)
{
    std::vector<int32> edges;
    for (const std::vector<Span>* spans : {&a, &b}) {
        for (const Span& span : *spans) {
            edges.push_back(span.left);
            edges.push_back(span.right);
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    out.clear();
    size_t cursorA = 0;
    size_t cursorB = 0;
    for (size_t i = 0; i + 1 < edges.size(); i++) {
        bool inA = Covers(a, cursorA, edges[i]);
        bool inB = Covers(b, cursorB, edges[i]);
        if (!keep(inA, inB))
            continue;
        // Joins pieces that touch, as the canonical form demands: the union of the same two spans
        // grows from [0, 4) through [0, 6) to [0, 10).
        if (!out.empty() && out.back().right == edges[i])
            out.back().right = edges[i + 1];
        else
            out.push_back(Span{edges[i], edges[i + 1]});
    }
}

// Adds the band [top, bottom) with the given spans, merging it into the band above when
// that one touches it and has the same columns.
void AppendBand(std::vector<Box>& boxes, int32 top, int32 bottom, const std::vector<Span>& spans)
{
    if (spans.empty())
        return;
    // Walks back to the first box of the last band, so that the band can be compared as a whole.
    size_t previous = boxes.size();
    while (previous > 0 && boxes[previous - 1].top == boxes.back().top)
        previous--;
    bool same = !boxes.empty() && boxes.back().bottom == top && boxes.size() - previous == spans.size();
    for (size_t i = 0; same && i < spans.size(); i++)
        same = boxes[previous + i].left == spans[i].left && boxes[previous + i].right == spans[i].right;
    // Equal columns only make the band taller: 0, 0, 10, 5 followed by rows 5 to 10 with the same
    // span becomes 0, 0, 10, 10.
    if (same) {
        for (size_t i = previous; i < boxes.size(); i++)
            boxes[i].bottom = bottom;
        return;
    }
    for (const Span& span : spans)
        boxes.push_back(Box{span.left, top, span.right, bottom});
}

}  // namespace

ZRegion::ZRegion(const ZRect& rect) : mBoxes(BoxesOf(rect)) {}

void ZRegion::Set(const ZRect& rect)
{
    mBoxes = BoxesOf(rect);
}

void ZRegion::MakeEmpty()
{
    mBoxes.clear();
}

ZRect ZRegion::Frame() const
{
    if (mBoxes.empty())
        return ZRect();
    Box frame = mBoxes.front();
    // Top and bottom follow from the order of the bands, but any band may reach furthest left or
    // right.
    for (const Box& box : mBoxes) {
        frame.left = std::min(frame.left, box.left);
        frame.right = std::max(frame.right, box.right);
    }
    frame.bottom = mBoxes.back().bottom;
    return ZRect(float(frame.left), float(frame.top), float(frame.right - 1), float(frame.bottom - 1));
}

ZRect ZRegion::RectAt(int32 index) const
{
    if (index < 0 || index >= CountRects())
        return ZRect();
    const Box& box = mBoxes[size_t(index)];
    return ZRect(float(box.left), float(box.top), float(box.right - 1), float(box.bottom - 1));
}

bool ZRegion::Contains(ZPoint point) const
{
    if (std::isnan(point.x) || std::isnan(point.y))
        return false;
    return Contains(PixelOf(point.x), PixelOf(point.y));
}

bool ZRegion::Contains(int32 x, int32 y) const
{
    for (const Box& box : mBoxes) {
        // The boxes are sorted by top, so no later one can hold row y.
        if (box.top > y)
            break;
        if (y < box.bottom && x >= box.left && x < box.right)
            return true;
    }
    return false;
}

bool ZRegion::Intersects(const ZRect& rect) const
{
    for (const Box& other : BoxesOf(rect)) {
        for (const Box& box : mBoxes) {
            // The comparisons are strict because the far edges are exclusive: boxes that merely
            // touch share no pixel.
            if (box.left < other.right && other.left < box.right && box.top < other.bottom &&
                other.top < box.bottom)
                return true;
        }
    }
    return false;
}

void ZRegion::OffsetBy(int32 dx, int32 dy)
{
    std::vector<Box> moved;
    // Leaves mBoxes empty, which the rebuild below needs as its starting point.
    moved.swap(mBoxes);
    bool clamped = false;
    for (Box& box : moved) {
        Box shifted{ClampCoordinate(int64(box.left) + dx), ClampCoordinate(int64(box.top) + dy),
                    ClampCoordinate(int64(box.right) + dx), ClampCoordinate(int64(box.bottom) + dy)};
        // A changed size shows that an edge hit the limit. Otherwise all boxes moved by the same
        // amount and the list is still canonical.
        clamped = clamped || shifted.right - shifted.left != box.right - box.left ||
                  shifted.bottom - shifted.top != box.bottom - box.top;
        box = shifted;
    }
    if (!clamped) {
        mBoxes.swap(moved);
        return;
    }
    // Boxes squeezed against the coordinate limit may now be empty or touch; rebuild.
    for (const Box& box : moved) {
        if (box.left < box.right && box.top < box.bottom)
            Combine({box}, Operation::Union);
    }
}

void ZRegion::Include(const ZRect& rect)
{
    std::vector<Box> boxes = BoxesOf(rect);
    // Rectangles added from top to bottom (lines of a selection, a link's glyphs) need no sweep.
    if (!boxes.empty() && (mBoxes.empty() || boxes[0].top >= mBoxes.back().bottom)) {
        AppendBand(mBoxes, boxes[0].top, boxes[0].bottom, {Span{boxes[0].left, boxes[0].right}});
        return;
    }
    Combine(boxes, Operation::Union);
}

void ZRegion::Include(const ZRegion& region)
{
    Combine(region.mBoxes, Operation::Union);
}

void ZRegion::Exclude(const ZRect& rect)
{
    Combine(BoxesOf(rect), Operation::Difference);
}

void ZRegion::Exclude(const ZRegion& region)
{
    Combine(region.mBoxes, Operation::Difference);
}

void ZRegion::IntersectWith(const ZRegion& region)
{
    Combine(region.mBoxes, Operation::Intersection);
}

// Sweeps every row boundary of both regions; between two boundaries both regions have fixed
// columns, which are combined into one band of the result.
void ZRegion::Combine(const std::vector<Box>& other, Operation operation)
{
    auto keep = [operation](bool inThis, bool inOther) {
        switch (operation) {
        case Operation::Union: return inThis || inOther;
        case Operation::Intersection: return inThis && inOther;
        case Operation::Difference: return inThis && !inOther;
        }
        return false;
    };

    const std::vector<Box>& current = mBoxes;
    std::vector<int32> rows;
    for (const std::vector<Box>* boxes : {&current, &other}) {
        for (const Box& box : *boxes) {
            rows.push_back(box.top);
            rows.push_back(box.bottom);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    std::vector<Box> result;
    BandCursor mine(mBoxes);
    BandCursor theirs(other);
    std::vector<Span> mySpans, theirSpans, spans;
    // Each row range is sampled at its first row, in the increasing order SpansAt requires. Taking
    // (0, 0, 4, 4) out of (0, 0, 9, 9) gives the rows 0, 5, 10: the first range keeps columns 5 to
    // 10, the second 0 to 10.
    for (size_t i = 0; i + 1 < rows.size(); i++) {
        mine.SpansAt(rows[i], mySpans);
        theirs.SpansAt(rows[i], theirSpans);
        CombineSpans(mySpans, theirSpans, keep, spans);
        AppendBand(result, rows[i], rows[i + 1], spans);
    }
    // The result is swapped in last, because `other` may be this region's own list, as when a
    // region is excluded from itself.
    mBoxes.swap(result);
}
