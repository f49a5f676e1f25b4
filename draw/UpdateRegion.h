#pragma once
// The dirty rectangle that pixel buffers and image glyphs accumulate for redrawing: a plain
// value. A reset region is the zero rectangle and takes part in a union as such, so the
// first rectangle added after a reset is widened to include the origin.

#include "zel/support/Rect.h"
#include "zel/support/SupportDefs.h"

class UpdateRegion {
public:
    UpdateRegion() { Reset(); }

    void Invalidate(const ZRect& rect);
    void Invalidate(const UpdateRegion& other);
    void OffsetBy(int32 dx, int32 dy);
    void Reset();
    // Whether the rectangle has a width.
    bool NonZero() const;
    // Copies the rectangle out; the answer is NonZero().
    bool GetRect(ZRect& rect) const;

private:
    ZRect mRect;
};
