#pragma once
// The container that flows its children into lines: the document's root glyph, table cells
// and tables are pages. It places glyphs left to right within the current margins, wraps at
// break opportunities (splitting text glyphs), floats left- and right-aligned glyphs to the
// margins and lets text run beside them, honours break kinds, aligns each finished line
// vertically around a common baseline and horizontally, and reports its used, minimum and
// maximum widths. Layout is incremental: a pass stops at the first glyph that is not ready
// and the next pass resumes there, so a page can be shown while it loads. Geometry is in
// absolute document pixels; the container sets the page's width before Layout.

#include <memory>
#include <vector>

#include "layout/CompositeGlyph.h"

class GlyphCollector;
class ZList;

class PageGlyph : public CompositeGlyph {
public:
    explicit PageGlyph(LayoutDocument* document);
    ~PageGlyph() override;

    float GetMinUsedWidth(DrawPort* port) override;
    float GetMaxUsedWidth(DrawPort* port) override;
    int32 GetListStackDepth() const override;
    int32 GetAlignStackDepth() const override;
    int32 GetStyleStackDepth() const override;
    void SetStack(int32 style, int32 align, int32 list, int32 a, int32 b) override;
    void GetStack(int32* style, int32* align, int32* list, int32* a, int32* b) const override;
    void Draw(DrawPort* port) override;
    // One incremental pass.
    void Layout(DrawPort* port) override;
    // Forgets the width caches and resets the children; keeps the resume point.
    void ResetLayout() override;
    bool IsPage() const override;
    bool ReadyForLayout() override;
    void AddChild(Glyph* child) override;
    void DeleteChild(Glyph* child) override;
    void SetCurrentAnchor(Glyph* anchor) override;

    // Aligns one finished line vertically and horizontally and answers the next line's top.
    virtual float LayoutLineV(float top, float space, int16 align, Glyph* first, Glyph* last);
    // Starts a full layout pass.
    virtual void SetupLayout(DrawPort* port);

    // An open page is still receiving children: it never finishes its last line and is not
    // ready for the page around it.
    void Open() { mPageFlags |= kOpen; }
    void Close() { mPageFlags &= ~kOpen; }
    bool IsOpen() const { return mPageFlags & kOpen; }
    // Indents in pixels, set by margin glyphs; 0 removes the indent.
    void SetLeftMarginDefault(float indent);
    void SetRightMarginDefault(float indent);
    // The left and right limits of a line at y, floats and indents included.
    void GetMargins(float y, float* left, float* right);
    // Between passes a page is as at the start of a line of a new pass: all its width.
    float GetMarginWidth() const;
    float GetDefaultMarginWidth() const;
    float SpaceLeftOnLine() const;
    float GetUsedWidth() const;
    // The distance a line at y must move down to clear the floats that the break kind clears.
    float LineBreak(float y, BreakType kind);
    // Places one glyph and answers the glyph to place next.
    Glyph* PutGlyph(Glyph* glyph);
    // Finishes the open line, through `last` (through the end when null).
    void PutLine(Glyph* last);
    void RemoveSoftBreaks();
    void PrepareFloating();
    void LayoutFloatingGlyph(Glyph* glyph);
    void DeferFloatingLayout(Glyph* glyph);
    void LayoutDeferedFloating();
    bool LaidOutSpatialGlyph() const { return mPageFlags & kPlacedSpatial; }
    // The last glyph whose position is final; drawing stops after it.
    Glyph* LastLaidOut() const { return mLastLaidOut; }
    // The glyph most recently handed to PutGlyph; null while a pass is being set up.
    Glyph* LastPlaced() const;

protected:
    // The next pass starts over from SetupLayout, whatever was placed before.
    void ResetCursor();
    // The right edge of the content, for containers that place their children themselves.
    void SetMaxX(float x) { mMaxX = x; }

private:
    static constexpr uint8 kReady = 0x01;
    static constexpr uint8 kOpen = 0x02;
    static constexpr uint8 kPlacedSpatial = 0x04;

    bool NarrowsLineAt(Glyph* floating, float y);
    void UpdateMargins();
    void StartLine(Glyph* glyph, bool atLineStart);
    Glyph* PlaceFloat(Glyph* glyph, float width);
    Glyph* Overflow(Glyph* glyph, float width);
    Glyph* Split(Glyph* glyph, int32 index);
    bool BesideFloat(float y);
    void ForgetChild(Glyph* child);
    // Visits the floats that may narrow a line at y: those placed in this pass whose bottom
    // is not above the lowest line asked about so far.
    template <typename Visit>
    void ForEachFloatFrom(float y, Visit visit);

    // The cursor of a pass: where the next glyph goes and what the line and the floats
    // beside it need. It exists only from the start of a pass until the page is complete,
    // so the many finished pages of a large table (each cell is one) do not carry it.
    struct Flow;
    Flow& F();

    std::unique_ptr<Flow> mFlow;
    ZList* mFloating = nullptr;
    Glyph* mLastLaidOut = nullptr;
    float mMaxX = 0;
    float mMinUsedWidth = -1;
    float mMaxUsedWidth = -1;
    int16 mStack[5] = {};
    uint8 mPageFlags = 0;
};
