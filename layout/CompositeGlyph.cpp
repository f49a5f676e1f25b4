/*
 * Keeps a list of child glyphs and passes drawing, layout, resets and moves down to them. Children
 * hold their own positions, so a change to this glyph's position first shifts them by the same
 * amount. The recursive passes take a NestingGuard and go no further down when it reports too much
 * depth.
 */
#include "layout/CompositeGlyph.h"

#include "html/HTMLTags.h"
#include "layout/NestingGuard.h"

CompositeGlyph::CompositeGlyph(LayoutDocument* document)
    : SpatialGlyph(document), mAlign(kValueBaseline)
{
    // MoveChildren and SpacingChanged skip children without bounds, so this is what lets them
    // reach composites nested in others.
    SetHasBounds();
    SetDoesDrawing();
}

CompositeGlyph::~CompositeGlyph()
{
    // The descendants are gathered into one flat chain before anything is deleted, so that
    // deleting a deeply nested tree does not recurse once per level.
    CLinkedList doomed;
    while (CLinkable* child = mChildren.First()) {
        mChildren.Remove(child);
        doomed.Add(child);
    }
    // The loop appends to the chain it is walking, so it reaches grandchildren, then theirs,
    // without recursion. Each composite is left empty, so its own destructor finds nothing to
    // gather.
    for (CLinkable* node = doomed.First(); node; node = node->Next()) {
        auto* composite = dynamic_cast<CompositeGlyph*>(node);
        if (!composite)
            continue;
        while (CLinkable* grandchild = composite->mChildren.First()) {
            composite->mChildren.Remove(grandchild);
            doomed.Add(grandchild);
        }
    }
}

void CompositeGlyph::MoveChildren(const ZPoint& delta)
{
    // Pages set every line's final position, mostly where it already is.
    if (delta.x == 0 && delta.y == 0)
        return;
    // OffsetBy on a composite child comes back here, one call deeper per level.
    NestingGuard guard;
    if (guard.TooDeep())
        return;
    for (Glyph* child = GetChildren(); child; child = child->NextSibling()) {
        if (child->HasBounds())
            child->OffsetBy(delta);
    }
}

void CompositeGlyph::SetTop(float top)
{
    // The shift is measured from the old mTop, so it must come before the base call stores the new
    // one: going from 10 to 25 moves the children by 15.
    MoveChildren(ZPoint(0, top - mTop));
    SpatialGlyph::SetTop(top);
}

void CompositeGlyph::SetLeft(float left)
{
    MoveChildren(ZPoint(left - mLeft, 0));
    SpatialGlyph::SetLeft(left);
}

void CompositeGlyph::OffsetBy(const ZPoint& delta)
{
    MoveChildren(delta);
    SpatialGlyph::OffsetBy(delta);
}

int16 CompositeGlyph::GetAlign() const
{
    return int16(mAlign);
}

void CompositeGlyph::SetAlign(int16 align)
{
    mAlign = align;
}

void CompositeGlyph::Draw(DrawPort* port)
{
    NestingGuard guard;
    if (guard.TooDeep())
        return;
    for (Glyph* child = GetChildren(); child; child = child->NextSibling())
        child->Draw(port);
}

void CompositeGlyph::Layout(DrawPort* port)
{
    NestingGuard guard;
    if (guard.TooDeep())
        return;
    for (Glyph* child = GetChildren(); child; child = child->NextSibling())
        child->Layout(port);
}

void CompositeGlyph::ResetLayout()
{
    NestingGuard guard;
    if (guard.TooDeep())
        return;
    for (Glyph* child = GetChildren(); child; child = child->NextSibling())
        child->ResetLayout();
}

void CompositeGlyph::SpacingChanged()
{
    NestingGuard guard;
    if (guard.TooDeep())
        return;
    for (Glyph* child = GetChildren(); child; child = child->NextSibling()) {
        if (child->HasBounds())
            child->SpacingChanged();
    }
}

Glyph* CompositeGlyph::GetChildren() const
{
    return static_cast<Glyph*>(mChildren.First());
}

Glyph* CompositeGlyph::GetLastChild() const
{
    return static_cast<Glyph*>(mChildren.Last());
}

void CompositeGlyph::AddChild(Glyph* child)
{
    if (!child)
        return;
    mChildren.Add(child);
    child->SetParent(this);
}

void CompositeGlyph::AddChildAfter(Glyph* child, Glyph* after)
{
    if (!child)
        return;
    // A glyph that is null or has another parent can't mark a place in this list, so the child
    // goes in as AddChild would put it.
    if (!after || after->GetParent() != this) {
        AddChild(child);
        return;
    }
    mChildren.AddAfter(child, after);
    child->SetParent(this);
}

void CompositeGlyph::DeleteChild(Glyph* child)
{
    if (!child || child->GetParent() != this)
        return;
    // Done first, as the child must not be touched once Delete has run.
    child->SetParent(nullptr);
    mChildren.Delete(child);
}

void CompositeGlyph::SetCurrentAnchor(Glyph*) {}
