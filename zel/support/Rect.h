#pragma once
// A rectangle in the platform's convention: its right and bottom edges are inside it, so a
// rectangle from (0, 0) to (9, 9) covers ten by ten pixels, Width() is 9, and a rectangle
// is valid when left <= right and top <= bottom. The program's own drawing-port rectangles
// exclude their right and bottom edges; they are converted where they meet the platform.

#include <algorithm>
#include <cstdint>

#include "zel/support/Point.h"

class ZRect {
public:
    float left = 0;
    float top = 0;
    float right = -1;
    float bottom = -1;

    constexpr ZRect() = default;
    constexpr ZRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr ZRect(ZPoint leftTop, ZPoint rightBottom)
        : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

    void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }

    constexpr bool IsValid() const { return left <= right && top <= bottom; }
    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }
    // right - left and bottom - top truncated to integers (one less than the pixels covered).
    int32_t IntegerWidth() const;
    int32_t IntegerHeight() const;

    constexpr ZPoint LeftTop() const { return ZPoint(left, top); }
    constexpr ZPoint RightBottom() const { return ZPoint(right, bottom); }
    constexpr ZPoint LeftBottom() const { return ZPoint(left, bottom); }
    constexpr ZPoint RightTop() const { return ZPoint(right, top); }
    void SetLeftTop(ZPoint p) { left = p.x; top = p.y; }
    void SetRightBottom(ZPoint p) { right = p.x; bottom = p.y; }

    ZRect& InsetBy(float dx, float dy) { left += dx; top += dy; right -= dx; bottom -= dy; return *this; }
    ZRect& InsetBy(ZPoint d) { return InsetBy(d.x, d.y); }
    ZRect& OffsetBy(float dx, float dy) { left += dx; top += dy; right += dx; bottom += dy; return *this; }
    ZRect& OffsetBy(ZPoint d) { return OffsetBy(d.x, d.y); }
    ZRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
    ZRect& OffsetTo(ZPoint p) { return OffsetTo(p.x, p.y); }
    ZRect InsetByCopy(float dx, float dy) const { ZRect r = *this; return r.InsetBy(dx, dy); }
    ZRect OffsetByCopy(float dx, float dy) const { ZRect r = *this; return r.OffsetBy(dx, dy); }
    ZRect OffsetToCopy(float x, float y) const { ZRect r = *this; return r.OffsetTo(x, y); }

    constexpr bool Contains(ZPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
    constexpr bool Contains(const ZRect& r) const
    {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    constexpr bool Intersects(const ZRect& r) const
    {
        return IsValid() && r.IsValid() && r.left <= right && r.right >= left && r.top <= bottom && r.bottom >= top;
    }

    // Intersection (may be invalid when they do not meet) and bounding union.
    ZRect operator&(const ZRect& r) const
    {
        return ZRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom));
    }
    ZRect operator|(const ZRect& r) const
    {
        return ZRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right), std::max(bottom, r.bottom));
    }

    constexpr bool operator==(const ZRect& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    constexpr bool operator!=(const ZRect& r) const { return !(*this == r); }
};

inline void ZPoint::ConstrainTo(const ZRect& rect)
{
    x = std::clamp(x, rect.left, std::max(rect.left, rect.right));
    y = std::clamp(y, rect.top, std::max(rect.top, rect.bottom));
}

inline int32_t ZRect::IntegerWidth() const { return int32_t(right) - int32_t(left); }
inline int32_t ZRect::IntegerHeight() const { return int32_t(bottom) - int32_t(top); }
