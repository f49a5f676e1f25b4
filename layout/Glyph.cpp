/*
 * Gives every tree node neutral defaults, so a derived glyph overrides just what it needs: setters
 * and layout steps do nothing, positions and sizes are 0, and the type queries answer false. Other
 * defaults build on virtual calls: bounds come from the four getters, and drawing, highlighting
 * and hit testing come from the bounds. The break kind shares one flag byte with the drawing and
 * bounds bits.
 */
#include "layout/Glyph.h"

#include "html/HTMLTags.h"
#include "html/Style.h"
#include "draw/DrawPort.h"

Glyph::~Glyph() = default;

// Uses the virtual getters, so a class that adds spacing in GetWidth, as ImageGlyph does, gets
// bounds that include it.
void Glyph::GetBounds(ZRect* bounds)
{
    bounds->left = GetLeft();
    bounds->top = GetTop();
    bounds->right = bounds->left + GetWidth();
    bounds->bottom = bounds->top + GetHeight();
}

void Glyph::SetTop(float) {}

void Glyph::SetLeft(float) {}

void Glyph::SetWidth(float) {}

void Glyph::SetHeight(float) {}

void Glyph::OffsetBy(const ZPoint&) {}

float Glyph::GetTop() const
{
    return 0;
}

float Glyph::GetLeft() const
{
    return 0;
}

float Glyph::GetWidth() const
{
    return 0;
}

float Glyph::GetHeight() const
{
    return 0;
}

float Glyph::GetMinUsedWidth(DrawPort*)
{
    return GetWidth();
}

float Glyph::GetMaxUsedWidth(DrawPort*)
{
    return GetWidth();
}

int16 Glyph::GetAlign() const
{
    return kValueBaseline;
}

void Glyph::SetAlign(int16) {}

void Glyph::SetPRE(bool) {}

void Glyph::SetStyle(const Style&) {}

const Style* Glyph::GetStyle() const
{
    return &gDefaultStyle;
}

void Glyph::Draw(DrawPort* port)
{
    ZRect bounds;
    GetBounds(&bounds);
    if (bounds.right != 0 && bounds.bottom != 0)
        port->DrawBevel(bounds);
}

void Glyph::Layout(DrawPort*) {}

void Glyph::LayoutComplete(DrawPort*) {}

bool Glyph::IsLayoutComplete() const
{
    return true;
}

void Glyph::ResetLayout() {}

void Glyph::SpacingChanged() {}

bool Glyph::IsLineBreak()
{
    // Asked once and kept, because an override may walk the preceding siblings to decide, as
    // DDMarginGlyph does.
    BreakType type = GetBreakType();
    return type != kBreakNone && type != 1;
}

void Glyph::SetBreakType(BreakType type)
{
    // Masking both sides keeps the upper bits: flags 0x32 (bounds, drawing, soft) set to
    // kBreakBlock become 0x38.
    mFlags = uint8((mFlags & ~kBreakMask) | (type & kBreakMask));
}

Glyph::BreakType Glyph::GetBreakType()
{
    return StoredBreakType();
}

bool Glyph::IsExplicitLineBreak()
{
    BreakType type = GetBreakType();
    return type >= kBreakLine && type <= kBreakClearAll;
}

bool Glyph::IsImage() const
{
    return false;
}

bool Glyph::IsText() const
{
    return false;
}

bool Glyph::IsRuler() const
{
    return false;
}

bool Glyph::IsPage() const
{
    return false;
}

bool Glyph::IsTable() const
{
    return false;
}

bool Glyph::IsCell() const
{
    return false;
}

bool Glyph::IsAnchor() const
{
    return false;
}

bool Glyph::IsAnchorEnd() const
{
    return false;
}

bool Glyph::IsSpatial() const
{
    return false;
}

bool Glyph::IsBullet() const
{
    return false;
}

bool Glyph::IsDocument() const
{
    return false;
}

bool Glyph::IsMargin() const
{
    return false;
}

bool Glyph::Floating() const
{
    return false;
}

bool Glyph::Separable() const
{
    return true;
}

bool Glyph::ReadyForLayout()
{
    return true;
}

void Glyph::SetAttribute(int32, int32, bool) {}

void Glyph::SetAttributeStr(int32, const char*) {}

Glyph* Glyph::GetChildren() const
{
    return nullptr;
}

Glyph* Glyph::GetLastChild() const
{
    return nullptr;
}

void Glyph::AddChild(Glyph* child)
{
    // Just the parent link is set here; keeping the child in a list is left to classes that hold
    // children.
    if (child)
        child->SetParent(this);
}

void Glyph::AddChildAfter(Glyph*, Glyph*) {}

void Glyph::DeleteChild(Glyph* child)
{
    if (child)
        child->SetParent(nullptr);
}

Glyph* Glyph::GetParent() const
{
    return mParent;
}

void Glyph::SetParent(Glyph* parent)
{
    mParent = parent;
}

bool Glyph::Clicked(float x, float y)
{
    ZRect bounds;
    GetBounds(&bounds);
    // Half-open edges give a point on a shared border to one neighbour only, and an empty glyph is
    // never hit.
    return bounds.left <= x && x < bounds.right && bounds.top <= y && y < bounds.bottom;
}

void Glyph::Hilite(int32, DrawPort* port)
{
    ZRect bounds;
    GetBounds(&bounds);
    port->InvertRect(bounds);
}

void Glyph::Commit(int32, DrawPort*) {}
