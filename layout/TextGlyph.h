#pragma once
// One run of text in one style. The glyph owns no characters: it is a slice (offset and
// length in bytes) of the page's text pool, the one growing buffer into which the document
// appends all of a page's text as UTF-8. The pool may move its bytes as it grows, so the
// text pointer is found again on every use, and a slice is read only as far as the pool
// holds bytes. Flow layout wraps a line by splitting a glyph in two (the second half carries
// a soft break) and the next full layout joins the halves again.

#include "layout/SpatialGlyph.h"

class CBucket;

// Whether BreakText may answer that nothing fits (the caller then moves the whole glyph to
// the next line), or must always give at least one character.
enum class ZeroFit { Refused, Allowed };

class TextGlyph : public SpatialGlyph {
public:
    explicit TextGlyph(LayoutDocument* document);

    float GetMinUsedWidth(DrawPort* port) override;
    float GetMaxUsedWidth(DrawPort* port) override;
    int16 GetAlign() const override;
    void Draw(DrawPort* port) override;
    void Layout(DrawPort* port) override;
    void SpacingChanged() override;
    // A width set from outside is no longer the measured width of the slice.
    void SetWidth(float width) override;
    bool IsText() const override;
    bool Separable() const override;
    void SetParent(Glyph* parent) override;

    void SetText(CBucket* pool, int32 offset, int32 length, const Style& style);
    // The slice's first byte, or null without a pool.
    const char* GetText() const;
    int32 GetTextCount() const { return mLength; }
    CBucket* GetPool() const { return mShared->pool; }
    // The index in the slice of a pool offset, or -1 when the slice does not hold it.
    int32 PoolToIndex(int32 poolOffset) const;
    int32 IndexToPool(int32 index) const { return mOffset + index; }
    float IndexToPixel(int32 index, DrawPort* port);
    // The byte index of the character boundary nearest to x (a tie goes left); -1 when the
    // slice ends in a cut-short character before x is reached.
    int32 PixelToIndex(float x, DrawPort* port);
    void SetVisited(bool visited);

    // How many bytes of the slice fit in the width: whole words with their trailing spaces,
    // or, when not even one word fits and zero is refused, whole characters.
    int32 BreakText(float width, ZeroFit zeroFit, DrawPort* port);
    // Splits the glyph at byte index and returns the new second half, which carries a soft
    // break and is laid out; the caller inserts it into the page right after this glyph.
    TextGlyph* InsertSoftBreak(int32 index, DrawPort* port);
    // Takes back the slice of the glyph that follows, when that glyph is the second half of
    // a split of this one (its slice continues this one's in the same pool and style), and the
    // caller then deletes that glyph; false, changing nothing, for any other glyph, so that
    // runs the page was built with, or of different styles, are never joined.
    bool RemoveSoftBreak(TextGlyph* next);

private:
    // The bits of the glyph's class flags. The width, once measured, is also the widest the
    // glyph can be, unless it was worked out rather than measured (the second half of a split).
    static constexpr uint8 kCellColorKnown = 0x01;
    static constexpr uint8 kOverBackgroundImage = 0x02;
    static constexpr uint8 kWidthStale = 0x04;
    static constexpr uint8 kMinWidthStale = 0x08;
    static constexpr uint8 kWidthInexact = 0x10;
    // The glyph is the second half of a split, which the next full layout joins again.
    static constexpr uint8 kSplitHalf = 0x20;
    static constexpr uint8 kAllStale = kWidthStale | kMinWidthStale;

    // The bytes of the slice that the pool holds.
    int32 AvailableLength() const;
    void SetSlice(int32 offset, int32 length);
    float WidestWord(DrawPort* port);
    int32 CharactersThatFit(float width, DrawPort* port);
    // Adds to or removes from the document's blinking text under the document's lock.
    void ChangeBlinking(TextGlyph* glyph, bool blinking);
    // Measures the slice into the width and height.
    void Measure(DrawPort* port);
    // The colour of the cell whose backdrop the text paints; -1 when it shows none.
    int32 CellColor() const;

    // A page has thousands of text glyphs, a large table millions: anything the glyph can
    // work out again cheaply is not kept.
    int32 mOffset = 0;
    int32 mLength = 0;
    float mMinWidth = 0;
};
