#pragma once
// A client-side image map (MAP) and its areas (AREA): rectangles, circles and polygons in
// the picture's coordinates, each with the link and target a click inside it goes to. The
// document keeps its maps; a link whose image has a USEMAP asks them where a click goes.

#include <vector>

#include "foundation/LinkedList.h"
#include "zel/support/ZString.h"

class Area : public CLinkable {
public:
    // The first four numbers of COORDS (commas count as spaces); numbers that cannot be read
    // keep their defaults 0, 0, -1, -1.
    Area(const char* coords, const char* href, const char* target);
    ~Area() override;

    // The area's HREF (or TARGET; "" when it has none) when the point is inside, else null.
    virtual const char* GetHREF(float x, float y);
    virtual const char* GetTarget(float x, float y);

protected:
    virtual bool Contains(float x, float y);

    float mX1 = 0, mY1 = 0, mX2 = -1, mY2 = -1;
    ZString mHREF;
    ZString mTarget;
};

// Centre x, centre y and radius; the rim is outside.
class AreaCircle : public Area {
public:
    using Area::Area;

protected:
    bool Contains(float x, float y) override;
};

// Pairs of whole numbers; reading stops at the first pair that is not two of them.
class AreaPoly : public Area {
public:
    AreaPoly(const char* coords, const char* href, const char* target);

    // The even-odd rule; a polygon without points contains nothing.
    bool PointInPoly(float x, float y) const;
    int32 CountPoints() const { return int32(mXs.size()); }

protected:
    bool Contains(float x, float y) override;

private:
    std::vector<long> mXs;
    std::vector<long> mYs;
};

class ImageMap : public CLinkable {
public:
    explicit ImageMap(const char* name);
    ~ImageMap() override;

    // RECT, CIRCLE, POLY and POLYGON (value codes) add an area; other shapes nothing.
    void AddArea(int32 shape, const char* coords, const char* href, const char* target);
    // The answer of the first area, in document order, that contains the point; null when
    // none does.
    const char* GetHREF(float x, float y);
    const char* GetTarget(float x, float y);
    const char* GetName() const { return mName.String(); }

private:
    ZString mName;
    CLinkedList mAreas;
};
