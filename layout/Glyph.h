#pragma once
// A node of the laid-out page: every element of a page is a glyph in one tree whose root is
// the document's root glyph. Siblings are the chain links; a composite owns its children.
// Glyphs are told apart by the type queries (IsText, IsPage ...), never by casts on a guess.
// The virtual operations below are the whole interface every glyph class overrides; classes
// that need more add their own operations after Commit.

#include "foundation/LinkedList.h"
#include "foundation/SmallBlockPool.h"
#include "zel/support/Point.h"
#include "zel/support/Rect.h"
#include "zel/support/SupportDefs.h"

struct Style;
class DrawPort;

class Glyph : public CLinkable {
public:
    // The line break that comes before the glyph that carries it. The builder sets a pending
    // kind on the next glyph it adds; layout sets and clears kSoft. Value 1 is never set and
    // counts as no break.
    enum BreakType : uint8 {
        kBreakNone = 0,
        kBreakSoft = 2,        // a wrap inserted by layout; removed before every full layout
        kBreakLine = 3,        // BR, and a new LineBreakGlyph
        kBreakParagraph = 4,   // line break with a blank line
        kBreakClearLeft = 5,   // BR CLEAR=LEFT
        kBreakClearRight = 6,  // BR CLEAR=RIGHT
        kBreakClearAll = 7,    // any other BR CLEAR value; every horizontal rule
        kBreakBlock = 8,       // line break without a blank line
    };

    Glyph() = default;
    virtual ~Glyph();

    // A page holds glyphs by the million: they come from the pool of small blocks, which
    // spends no header on each.
    static void* operator new(size_t size) { return SmallBlockPool::Allocate(size); }
    static void operator delete(void* block, size_t size) { SmallBlockPool::Free(block, size); }

    virtual void GetBounds(ZRect* bounds);
    virtual void SetTop(float top);
    virtual void SetLeft(float left);
    virtual void SetWidth(float width);
    virtual void SetHeight(float height);
    virtual void OffsetBy(const ZPoint& delta);
    virtual float GetTop() const;
    virtual float GetLeft() const;
    virtual float GetWidth() const;
    virtual float GetHeight() const;
    // The narrowest width the glyph can be laid out in, and the width it takes unwrapped.
    virtual float GetMinUsedWidth(DrawPort* port);
    virtual float GetMaxUsedWidth(DrawPort* port);
    // An alignment code (attribute-value code); 0 for text, which sits on the baseline.
    virtual int16 GetAlign() const;
    virtual void SetAlign(int16 align);
    virtual void SetPRE(bool preformatted);
    virtual void SetStyle(const Style& style);
    virtual const Style* GetStyle() const;
    virtual void Draw(DrawPort* port);
    // Measures the glyph when its page places it: width, and height with a top relative to
    // the line's baseline until the line is finished.
    virtual void Layout(DrawPort* port);
    // Called once the glyph's final position is set.
    virtual void LayoutComplete(DrawPort* port);
    virtual bool IsLayoutComplete() const;
    virtual void ResetLayout();
    // Fonts or spacing changed: measurements are stale.
    virtual void SpacingChanged();
    virtual bool IsLineBreak();
    virtual void SetBreakType(BreakType type);
    virtual BreakType GetBreakType();
    virtual bool IsImage() const;
    virtual bool IsText() const;
    virtual bool IsRuler() const;
    virtual bool IsPage() const;
    virtual bool IsTable() const;
    virtual bool IsCell() const;
    virtual bool IsAnchor() const;
    virtual bool IsAnchorEnd() const;
    virtual bool IsSpatial() const;
    virtual bool IsBullet() const;
    virtual bool IsDocument() const;
    virtual bool IsMargin() const;
    // The glyph floats to a side of the page.
    virtual bool Floating() const;
    // A line may be broken before this glyph.
    virtual bool Separable() const;
    // Layout may place this glyph now.
    virtual bool ReadyForLayout();
    // A numeric attribute; relative for a '%' or signed value.
    virtual void SetAttribute(int32 code, int32 value, bool relative);
    virtual void SetAttributeStr(int32 code, const char* value);
    virtual Glyph* GetChildren() const;
    virtual Glyph* GetLastChild() const;
    virtual void AddChild(Glyph* child);
    virtual void AddChildAfter(Glyph* child, Glyph* after);
    virtual void DeleteChild(Glyph* child);
    virtual Glyph* GetParent() const;
    virtual void SetParent(Glyph* parent);
    // Hit test: left <= x < right and top <= y < bottom.
    virtual bool Clicked(float x, float y);
    virtual void Hilite(int32 state, DrawPort* port);
    virtual void Commit(int32 value, DrawPort* port);

    bool HasBounds() const { return mFlags & kHasBounds; }
    bool DoesDrawing() const { return mFlags & kDoesDrawing; }
    // Kinds 3 to 7: breaks the page asked for, as opposed to soft and block breaks.
    bool IsExplicitLineBreak();

    Glyph* NextSibling() const { return static_cast<Glyph*>(Next()); }
    Glyph* PreviousSibling() const { return static_cast<Glyph*>(Previous()); }
    // The kind as stored, without asking a class that decides its kind late.
    BreakType StoredBreakType() const { return BreakType(mFlags & kBreakMask); }

protected:
    void SetHasBounds() { mFlags |= kHasBounds; }
    void SetDoesDrawing() { mFlags |= kDoesDrawing; }
    void ClearHasBounds() { mFlags &= ~kHasBounds; }
    void ClearDoesDrawing() { mFlags &= ~kDoesDrawing; }

private:
    static constexpr uint8 kBreakMask = 0x0F;
    static constexpr uint8 kDoesDrawing = 0x10;
    static constexpr uint8 kHasBounds = 0x20;

    // The flags come last so that the fields of derived classes fill the padding after them.
    Glyph* mParent = nullptr;
    uint8 mFlags = 0;

protected:
    // Bits a derived class keeps for itself. Here they fill padding after the flags, where a
    // field of the derived class's own could make each of its glyphs eight bytes larger.
    uint8 mClassFlags = 0;
};
