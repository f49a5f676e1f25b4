#pragma once
// A point in float view coordinates.

class ZRect;

class ZPoint {
public:
    float x = 0;
    float y = 0;

    constexpr ZPoint() = default;
    constexpr ZPoint(float px, float py) : x(px), y(py) {}

    void Set(float px, float py) { x = px; y = py; }
    // Moves the point to the nearest point inside the rectangle.
    void ConstrainTo(const ZRect& rect);

    constexpr ZPoint operator+(const ZPoint& o) const { return ZPoint(x + o.x, y + o.y); }
    constexpr ZPoint operator-(const ZPoint& o) const { return ZPoint(x - o.x, y - o.y); }
    ZPoint& operator+=(const ZPoint& o) { x += o.x; y += o.y; return *this; }
    ZPoint& operator-=(const ZPoint& o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const ZPoint& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const ZPoint& o) const { return !(*this == o); }
};
