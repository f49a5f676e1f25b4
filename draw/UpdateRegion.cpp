/*
 * Merges dirty rectangles into one bounding box by taking the outermost edge on each side, so two
 * separate areas also cover what lies between them.
 */
#include "draw/UpdateRegion.h"

#include <algorithm>

void UpdateRegion::Invalidate(const ZRect& rect)
{
    mRect.left = std::min(mRect.left, rect.left);
    mRect.top = std::min(mRect.top, rect.top);
    mRect.right = std::max(mRect.right, rect.right);
    mRect.bottom = std::max(mRect.bottom, rect.bottom);
}

void UpdateRegion::Invalidate(const UpdateRegion& other)
{
    Invalidate(other.mRect);
}

void UpdateRegion::OffsetBy(int32 dx, int32 dy)
{
    mRect.OffsetBy(float(dx), float(dy));
}

void UpdateRegion::Reset()
{
    mRect.Set(0, 0, 0, 0);
}

bool UpdateRegion::NonZero() const
{
    // Height is ignored: a wide box without rows counts.
    return mRect.right - mRect.left != 0;
}

bool UpdateRegion::GetRect(ZRect& rect) const
{
    rect = mRect;
    return NonZero();
}
