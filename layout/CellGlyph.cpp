/*
 * Holds what a cell's markup asks for, in a form the table's layout can use. SetAttribute brings
 * spans and sizes into range, partly through setters whose own limits also hold for direct
 * callers. The column code reads the widths and spans, and VAlignCell settles the final height
 * once the content has one.
 */
#include "layout/CellGlyph.h"

#include <algorithm>

#include "html/HTMLTags.h"
#include "layout/TableGlyph.h"

// Cells make up most of a large table's memory.
static_assert(sizeof(void*) != 8 || sizeof(CellGlyph) <= 144, "table cells grew");

CellGlyph::CellGlyph(LayoutDocument* document)
    : PageGlyph(document), mVAlign(kValueMiddle), mLeadingAlign(kValueLeft)
{
}

void CellGlyph::SetClassFlag(uint8 flag, bool on)
{
    if (on)
        mClassFlags |= flag;
    else
        mClassFlags &= ~flag;
}

void CellGlyph::SetLeadingAlignment(int16 align)
{
    mLeadingAlign = align;
    SetLeadingBreak();
}

int16 CellGlyph::StartingAlignment() const
{
    return HasLeadingBreak() ? mLeadingAlign : PageGlyph::StartingAlignment();
}

void CellGlyph::ResetLayout()
{
    // Place in ColumnWidths lays a cell out only when its width differs from the new one, so a
    // width kept here could leave the content as it was.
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
        // Either word for the middle is accepted, here and for VALIGN, and stored as the one used
        // for that axis.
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
        SetClassFlag(kHeightIsPercent, relative);
        mKnownHeight = relative ? 0 : float(std::max(value, 0));
        break;
    case kAttrNoWrap:
        SetClassFlag(kNoWrap, true);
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


void CellGlyph::SetRowAndCol(int32 row, int32 col)
{
    mRow = row;
    // A negative column marks a caption. mCol is unsigned and stores 0 for it, so GetCol relies on
    // this flag to answer -1.
    SetClassFlag(kCaption, col < 0);
    mCol = uint16(std::clamp(col, 0, 0xFFFF));
}

void CellGlyph::SetRowSpan(int32 span)
{
    mRowSpan = span < 0 ? 1 : span;
}

void CellGlyph::SetColSpan(int32 span)
{
    mColSpan = uint16(std::clamp(span, 1, 0xFFFF));
}

void CellGlyph::SetKnownWidth(float width, bool percent)
{
    mKnownWidth = width;
    SetClassFlag(kWidthIsPercent, percent);
}

// On entry mHeight is still the content's height: content of 20 in a cell of 50 moves down 15 for
// middle, 30 for bottom. The new height is then stored, so a second call with the same height
// moves nothing.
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
