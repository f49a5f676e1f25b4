#pragma once
// A glyph with children, which it owns: deleting a child through the composite, or the
// composite itself, deletes the child. Moving the composite moves the children that have
// bounds with it.

#include "layout/SpatialGlyph.h"

class CompositeGlyph : public SpatialGlyph {
public:
    explicit CompositeGlyph(LayoutDocument* document);
    ~CompositeGlyph() override;

    void SetTop(float top) override;
    void SetLeft(float left) override;
    void OffsetBy(const ZPoint& delta) override;
    int16 GetAlign() const override;
    void SetAlign(int16 align) override;
    void Draw(DrawPort* port) override;
    void Layout(DrawPort* port) override;
    // Resets the children; the composite keeps its own position.
    void ResetLayout() override;
    void SpacingChanged() override;
    Glyph* GetChildren() const override;
    Glyph* GetLastChild() const override;
    void AddChild(Glyph* child) override;
    // Inserts the child right after `after`, or appends it when `after` is not a child.
    void AddChildAfter(Glyph* child, Glyph* after) override;
    // Deletes the child, when it is one of this composite's.
    void DeleteChild(Glyph* child) override;

    // Pages record the open anchor while they finish lines.
    virtual void SetCurrentAnchor(Glyph* anchor);

private:
    void MoveChildren(const ZPoint& delta);

    // First, so that it fills the padding the spatial glyph leaves.
    int16 mAlign;
    CLinkedList mChildren;
};
