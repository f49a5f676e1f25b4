/*
 * Turns the COORDS text of image-map areas into numbers and answers which link and target a point
 * falls on. Parsing happens once, in the constructors: Tokens cuts the text and the shape's
 * constructor reads numbers until one cannot be used. A lookup walks the map's list from the front
 * and asks the areas, whose Contains decides for their shape. The map owns its areas, and the
 * strings it returns belong to them, so they last no longer than the map.
 */
#include "layout/ImageMap.h"

#include <cerrno>
#include <cstdlib>

#include "html/HTMLTags.h"

namespace {

bool IsSeparator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The COORDS text cut at commas and blanks.
std::vector<ZString> Tokens(const char* coords)
{
    std::vector<ZString> tokens;
    const char* p = coords ? coords : "";
    while (*p) {
        while (*p && IsSeparator(*p))
            p++;
        const char* start = p;
        while (*p && !IsSeparator(*p))
            p++;
        if (p > start)
            tokens.emplace_back(start, int32(p - start));
    }
    return tokens;
}

}  // namespace

Area::Area(const char* coords, const char* href, const char* target) : mHREF(href ? href : ""), mTarget(target ? target : "")
{
    float* fields[4] = {&mX1, &mY1, &mX2, &mY2};
    std::vector<ZString> tokens = Tokens(coords);
    // A token with a number in front and other text behind gives its number and ends the reading:
    // "10,20,30x,40" sets 10, 20 and 30 and leaves mY2 at -1, so the rectangle contains nothing.
    for (size_t i = 0; i < 4 && i < tokens.size(); i++) {
        char* end = nullptr;
        float value = strtof(tokens[i].String(), &end);
        if (end == tokens[i].String())
            break;
        *fields[i] = value;
        if (*end)
            break;
    }
}

Area::~Area() = default;

// The left and top edges are inside, the right and bottom ones outside, so rectangles that only
// touch never both claim a point.
bool Area::Contains(float x, float y)
{
    return mX1 <= x && x < mX2 && mY1 <= y && y < mY2;
}

const char* Area::GetHREF(float x, float y)
{
    return Contains(x, y) ? mHREF.String() : nullptr;
}

const char* Area::GetTarget(float x, float y)
{
    return Contains(x, y) ? mTarget.String() : nullptr;
}

bool AreaCircle::Contains(float x, float y)
{
    float dx = x - mX1;
    float dy = y - mY1;
    return dx * dx + dy * dy < mX2 * mX2;
}

// Each token must be a whole number; the first that is not (a decimal, say) ends the
// reading, and with it the pair it belongs to.
AreaPoly::AreaPoly(const char* coords, const char* href, const char* target) : Area(nullptr, href, target)
{
    std::vector<ZString> tokens = Tokens(coords);
    for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
        long pair[2];
        bool whole = true;
        for (int k = 0; k < 2 && whole; k++) {
            char* end = nullptr;
            errno = 0;
            pair[k] = strtol(tokens[i + size_t(k)].String(), &end, 10);
            whole = end != tokens[i + size_t(k)].String() && !*end && errno == 0;
        }
        if (!whole)
            break;
        mXs.push_back(pair[0]);
        mYs.push_back(pair[1]);
    }
}

bool AreaPoly::PointInPoly(float x, float y) const
{
    bool inside = false;
    size_t n = mXs.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = float(mXs[i]), yi = float(mYs[i]);
        float xj = float(mXs[j]), yj = float(mYs[j]);
        // Each edge that a ray to the right crosses flips the answer. Counting only the lower y of
        // an edge as part of it takes a shared corner once and skips level edges, which would
        // divide by zero. In the square (0,0) (10,0) (10,10) (0,10) the point (5,5) crosses just
        // the edge at x = 10.
        if (((yi <= y && y < yj) || (yj <= y && y < yi)) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

bool AreaPoly::Contains(float x, float y)
{
    return PointInPoly(x, y);
}

ImageMap::ImageMap(const char* name) : mName(name ? name : "") {}

ImageMap::~ImageMap()
{
    while (CLinkable* area = mAreas.First()) {
        mAreas.Remove(area);
        delete area;
    }
}

void ImageMap::AddArea(int32 shape, const char* coords, const char* href, const char* target)
{
    Area* area = nullptr;
    if (shape == kValueRect)
        area = new Area(coords, href, target);
    else if (shape == kValueCircle)
        area = new AreaCircle(coords, href, target);
    else if (shape == kValuePoly || shape == kValuePolygon)
        area = new AreaPoly(coords, href, target);
    if (area)
        mAreas.Add(area);
}

const char* ImageMap::GetHREF(float x, float y)
{
    // An area without HREF answers "", which is not null, so it ends the search and covers the
    // areas after it.
    for (auto* area = static_cast<Area*>(mAreas.First()); area; area = static_cast<Area*>(area->Next()))
        if (const char* href = area->GetHREF(x, y))
            return href;
    return nullptr;
}

const char* ImageMap::GetTarget(float x, float y)
{
    for (auto* area = static_cast<Area*>(mAreas.First()); area; area = static_cast<Area*>(area->Next()))
        if (const char* target = area->GetTarget(x, y))
            return target;
    return nullptr;
}
