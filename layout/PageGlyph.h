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
    void Open() { mClassFlags |= kOpen; }
    void Close() { mClassFlags &= ~kOpen; }
    bool IsOpen() const { return mClassFlags & kOpen; }
    // Lays the page out as if a zero-width block break that sets the starting alignment came
    // before its first child, its first line starting at that break. A table cell starts so;
    // it keeps no glyph for it, since a large table has millions of cells.
    void SetLeadingBreak() { mClassFlags |= kLeadingBreak; }
    bool HasLeadingBreak() const { return mClassFlags & kLeadingBreak; }
    // Whether the container is a page with a leading break, and whether the leading break of
    // the glyph's page stands right before the glyph.
    static bool LeadsWithBreak(const Glyph* container);
    static bool FollowsLeadingBreak(const Glyph* glyph);
    // What shows behind the glyphs inside: a colour (-1 for none) and whether a background
    // image is shown. Cells and the root page answer theirs; text asks the nearest one when
    // it is attached to the tree, so that it draws without painting over it.
    virtual int32 GetBGColor();
    virtual bool HasBGImage();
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
    bool LaidOutSpatialGlyph() const { return mClassFlags & kPlacedSpatial; }
    // The last glyph whose position is final; drawing stops after it.
    Glyph* LastLaidOut() const { return mLastLaidOut; }
    // The glyph most recently handed to PutGlyph; null while a pass is being set up.
    Glyph* LastPlaced() const;

protected:
    // The next pass starts over from SetupLayout, whatever was placed before.
    void ResetCursor();
    // The right edge of the content, for containers that place their children themselves.
    void SetMaxX(float x) { mMaxX = x; }
    // The alignment every pass starts with.
    virtual int16 StartingAlignment() const;

    // The first class-flag bit free for classes derived from pages.
    static constexpr uint8 kFirstSubclassFlag = 0x10;

private:
    static constexpr uint8 kReady = 0x01;
    static constexpr uint8 kOpen = 0x02;
    static constexpr uint8 kPlacedSpatial = 0x04;
    static constexpr uint8 kLeadingBreak = 0x08;

    void JoinWrappedText();
    bool NarrowsLineAt(Glyph* floating, float y);
    void UpdateMargins();
    void StartLine(Glyph* glyph, bool atLineStart);
    void StartLeadingLine();
    void FinishLeadingLine();
    Glyph* PlaceFloat(Glyph* glyph, float width);
    Glyph* Overflow(Glyph* glyph, float width);
    bool InPreformattedLine(Glyph* glyph);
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

    // Every table cell is a page, so a page's size is a large table's size: the flags live in
    // the glyph's class flags, and the fields are ordered so that they leave no padding.
    std::unique_ptr<Flow> mFlow;
    ZList* mFloating = nullptr;
    Glyph* mLastLaidOut = nullptr;
    float mMaxX = 0;
    float mMinUsedWidth = -1;
    float mMaxUsedWidth = -1;
};
