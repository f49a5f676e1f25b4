/*
 * Stores a glyph's rectangle directly but its style through a pointer to a shared record. Style
 * changes go through ShareStyle, which switches the pointer to another record. The document is
 * also reached through that record, so the pointer must be set from construction on.
 */
#include "layout/SpatialGlyph.h"

SpatialGlyph::SpatialGlyph(LayoutDocument* document) : mShared(StyleTable::Default(document)) {}

void SpatialGlyph::ShareStyle(const Style& style, CBucket* pool)
{
    // The lookup is skipped when both style and pool already match.
    if (!(style == mShared->style) || pool != mShared->pool)
        mShared = StyleTable::Find(mShared->document, style, pool);
}

void SpatialGlyph::SetTop(float top)
{
    mTop = top;
}

void SpatialGlyph::SetLeft(float left)
{
    mLeft = left;
}

void SpatialGlyph::SetWidth(float width)
{
    mWidth = width;
}

void SpatialGlyph::SetHeight(float height)
{
    mHeight = height;
}

void SpatialGlyph::OffsetBy(const ZPoint& delta)
{
    mLeft += delta.x;
    mTop += delta.y;
}

float SpatialGlyph::GetTop() const
{
    return mTop;
}

float SpatialGlyph::GetLeft() const
{
    return mLeft;
}

float SpatialGlyph::GetWidth() const
{
    return mWidth;
}

float SpatialGlyph::GetHeight() const
{
    return mHeight;
}

void SpatialGlyph::SetPRE(bool preformatted)
{
    // Works on a copy, because other glyphs may point at the same record.
    Style style = mShared->style;
    style.preformatted = preformatted;
    ShareStyle(style, mShared->pool);
}

void SpatialGlyph::SetStyle(const Style& style)
{
    ShareStyle(style, mShared->pool);
}

const Style* SpatialGlyph::GetStyle() const
{
    return &mShared->style;
}

void SpatialGlyph::ResetLayout()
{
    mTop = 0;
    mLeft = 0;
}

bool SpatialGlyph::IsSpatial() const
{
    return true;
}
