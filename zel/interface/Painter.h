#pragma once
// Draws one view's shapes, text and bitmaps into a Cairo surface with the platform's pixel
// conventions: a coordinate names the pixel it lies in (x from i up to, not including, i + 1
// is pixel i), rectangles include their right and bottom edges, one-pixel lines are
// Bresenham lines from pixel to pixel with both ends drawn, and geometry is never
// anti-aliased, so every pixel is either drawn or not. Text is anti-aliased.
//
// A painter lives for one drawing call: it is made with the view's offset into the surface,
// its clipping region (surface coordinates) and its drawing state, and reports which pixels
// it may have changed.

#include <vector>

#include "zel/interface/Font.h"
#include "zel/interface/GraphicsDefs.h"
#include "zel/interface/Rect.h"
#include "zel/interface/Region.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class ZBitmap;

struct DrawState {
    rgb_color high = {0, 0, 0, 255};
    rgb_color low = {255, 255, 255, 255};
    drawing_mode mode = Z_OP_COPY;
    float penSize = 1;
};

class Painter {
public:
    // `offset` turns view coordinates into surface coordinates.
    Painter(cairo_surface_t* surface, ZPoint offset, const ZRegion& clip, const DrawState& state);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void StrokeLine(ZPoint from, ZPoint to, const pattern& fill);
    void StrokeRect(const ZRect& rect, const pattern& fill);
    void FillRect(const ZRect& rect, const pattern& fill);
    void FillRegion(const ZRegion& region, const pattern& fill);
    void StrokeEllipse(const ZRect& rect, const pattern& fill);
    void FillEllipse(const ZRect& rect, const pattern& fill);
    // Angles in degrees, counter-clockwise from the positive x axis; a span of 360 or more
    // is the whole ellipse.
    void StrokeArc(const ZRect& rect, float start, float span, const pattern& fill);
    void FillArc(const ZRect& rect, float start, float span, const pattern& fill);
    void StrokePolygon(const std::vector<ZPoint>& points, bool closed, const pattern& fill);
    void FillPolygon(const std::vector<ZPoint>& points, const pattern& fill);
    // Draws UTF-8 text with its baseline on the row of `where` and returns its width.
    float DrawString(const char* text, int32 length, ZPoint where, const ZFont& font);
    // Draws the source rectangle of the bitmap (bitmap coordinates) scaled into the
    // destination rectangle (view coordinates), nearest pixel, transparent pixels skipped.
    void DrawBitmap(const ZBitmap& bitmap, const ZRect& source, const ZRect& destination);

    void SetHighColor(rgb_color color) { mState.high = color; }

    // The surface pixels the calls so far may have changed; invalid when none.
    ZRect Touched() const { return mTouched; }

private:
    struct Box {
        int32 left, top, right, bottom;  // surface pixels, inclusive
    };

    int32 DeviceX(float x) const;
    int32 DeviceY(float y) const;
    bool ToDevice(const ZRect& rect, Box* box) const;
    void AddEllipsePath(double left, double top, double right, double bottom);
    void AddRingPath(const Box& box, bool elliptic);
    void ClipToWedge(const Box& box, float start, float span);
    void AddLinePath(ZPoint from, ZPoint to);
    void AddThinLinePath(int32 x0, int32 y0, int32 x1, int32 y1);
    void FillPath(const pattern& fill, const Box& bounds);
    void PaintClipped(const pattern& fill);
    void PaintPattern(const pattern& fill);
    void PaintTextMask(cairo_surface_t* mask, const Box& box);
    void SetColor(const rgb_color& color, bool withAlpha);
    void Touch(const Box& box);
    bool IsThin() const { return mState.penSize < 1.5f; }

    cairo_t* mCairo = nullptr;
    ZPoint mOffset;
    ZRect mClipFrame;
    DrawState mState;
    ZRect mTouched;
};
