#include "layout/CellGlyph.h"

#include <algorithm>

#include "html/HTMLTags.h"
#include "layout/TableGlyph.h"

CellGlyph::CellGlyph(LayoutDocument* document) : PageGlyph(document), mVAlign(kValueMiddle) {}

void CellGlyph::ResetLayout()
{
    mWidth = 0;
    mHeight = 0;
    PageGlyph::ResetLayout();
}

bool CellGlyph::IsCell() const
{
    return true;
}

void CellGlyph::SetAttribute(int32 code, int32 value, bool relative)
{
    switch (code) {
    case kAttrAlign:
        SetAlign(int16(value == kValueMiddle ? kValueCenter : value));
        break;
    case kAttrBgColor:
        mBGColor = value;
        break;
    case kAttrColSpan:
        SetColSpan(std::min(value, kMaxColSpan));
        break;
    case kAttrHeight:
        // Heights relative to the table are not supported: the row decides.
        mHeightIsPercent = relative;
        mKnownHeight = relative ? 0 : float(std::max(value, 0));
        break;
    case kAttrNoWrap:
        mNoWrap = true;
        break;
    case kAttrRowSpan:
        SetRowSpan(std::min(value, kMaxRowSpan));
        break;
    case kAttrVAlign:
        mVAlign = int16(value == kValueCenter ? kValueMiddle : value);
        break;
    case kAttrWidth:
        // An unreadable or negative width is no width.
        SetKnownWidth(float(std::max(value, 0)), relative);
        break;
    default:
        break;
    }
}

int32 CellGlyph::GetBGColor()
{
    if (mBGColor != -1)
        return mBGColor;
    Glyph* parent = GetParent();
    if (parent && parent->IsTable())
        return static_cast<TableGlyph*>(parent)->GetBGColor();
    return 0;
}

bool CellGlyph::HasBGImage()
{
    return false;
}

void CellGlyph::SetRowAndCol(int32 row, int32 col)
{
    mRow = row;
    mCol = col;
}

void CellGlyph::SetRowSpan(int32 span)
{
    mRowSpan = span < 0 ? 1 : span;
}

void CellGlyph::SetColSpan(int32 span)
{
    mColSpan = std::max(span, 1);
}

void CellGlyph::SetKnownWidth(float width, bool percent)
{
    mKnownWidth = width;
    mWidthIsPercent = percent;
}

void CellGlyph::VAlignCell(float height)
{
    float offset = 0;
    if (mVAlign == kValueBottom)
        offset = height - mHeight;
    else if (mVAlign == kValueMiddle)
        offset = (height - mHeight) * 0.5f;
    if (offset != 0) {
        for (Glyph* child = GetChildren(); child; child = child->NextSibling())
            child->SetTop(child->GetTop() + offset);
    }
    mHeight = height;
}
