#pragma once
// A set of pixels, kept as non-overlapping rectangles with whole-pixel edges. Rectangles go
// in and come out in the platform convention (right and bottom edges inside): the region of
// (0, 0, 9, 4) holds 10 x 5 pixels. A rectangle with fractional edges covers the pixels its
// corners lie in (edges are rounded down); an invalid rectangle covers nothing. Coordinates
// are limited to +/- 2^30.
//
// The rectangles are kept in one canonical order, so equal pixel sets give equal lists:
// horizontal bands from top to bottom, rectangles within a band from left to right, no two
// rectangles of a band touching, and no two touching bands with the same columns.

#include <vector>

#include "zel/interface/Rect.h"
#include "zel/support/SupportDefs.h"

class ZRegion {
public:
    ZRegion() = default;
    explicit ZRegion(const ZRect& rect);

    void Set(const ZRect& rect);
    void MakeEmpty();

    // The bounding rectangle; invalid (0, 0, -1, -1) when the region is empty.
    ZRect Frame() const;
    int32 CountRects() const { return int32(mBoxes.size()); }
    // The index-th rectangle in canonical order; invalid when out of range.
    ZRect RectAt(int32 index) const;

    bool Contains(ZPoint point) const;
    bool Contains(int32 x, int32 y) const;
    bool Intersects(const ZRect& rect) const;

    void OffsetBy(int32 dx, int32 dy);
    void Include(const ZRect& rect);
    void Include(const ZRegion& region);
    void Exclude(const ZRect& rect);
    void Exclude(const ZRegion& region);
    void IntersectWith(const ZRegion& region);

    bool operator==(const ZRegion& other) const { return mBoxes == other.mBoxes; }
    bool operator!=(const ZRegion& other) const { return !(*this == other); }

    // Rectangles with exclusive right and bottom edges, as the region keeps them.
    struct Box {
        int32 left;
        int32 top;
        int32 right;
        int32 bottom;
        bool operator==(const Box&) const = default;
    };

private:
    enum class Operation { Union, Intersection, Difference };

    void Combine(const std::vector<Box>& other, Operation operation);

    std::vector<Box> mBoxes;
};
