#pragma once
// A pixel buffer that image decoders write rows into: 8 bits per pixel through a colour table
// of 256 entries, or 32 bits per pixel. An 8-bit buffer with a transparency index keeps a
// mask of 1 bit per pixel (most significant bit first, 1 = transparent, rows 16-bit
// aligned) that EndLine fills from each finished row. The platform buffer derives from this.
//
// Sizes come from image files, so every size is checked: Create refuses a size whose rows do
// not fit in 32-bit sizes, row and mask access outside the buffer gives null or does
// nothing, and a pattern without pixels fills nothing.

#include <vector>

#include "draw/UpdateRegion.h"
#include "zel/support/SupportDefs.h"

// Whether a buffer dithers its pixels to the screen's palette (for an 8-bit screen).
enum class Dither { No, Yes };

class Pixels {
public:
    static constexpr int32 kColorCount = 256;
    static constexpr int32 kColorTableBytes = kColorCount * 3;

    Pixels() = default;
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    virtual ~Pixels();

    // Allocates cleared rows for a buffer of depth 8 or 32; false, keeping the buffer as it
    // was, for any other depth, a size that is not positive or does not fit, or no memory.
    virtual bool Create(int32 width, int32 height, int16 depth);
    virtual bool IsComplete();
    // Fills an 8-bit buffer with the value, or with the transparency index when asked and
    // one is set; the whole buffer is then dirty, at either depth.
    virtual void Erase(int32 value, bool useTransparent);
    virtual void SetTransparencyIndex(int16 index);
    // Copies `entries` entries of red, green and blue (at most 256); the rest are black.
    virtual void SetColorTable(const uint8* table, int32 entries = kColorCount);
    virtual const uint8* GetColorTable();
    // Limits the columns the next EndLine converts; the base converts whole rows.
    virtual void ClipLine(int32 first, int32 end);
    // Where a decoder writes row y, to hand it over with EndLine; null outside the buffer.
    // That is the whole contract for every buffer: this buffer writes into the stored row
    // itself (row 0 stored last when bottom-up), the platform buffer into a staging row
    // that EndLine converts. Nobody reads pixels back through it: StoredRow, SaveRect and
    // FillWithPattern read what a buffer holds.
    virtual uint8* GetLineAddr(int32 y);
    // Row y as the buffer holds it (for the platform buffer, the bitmap's row), or null.
    const uint8* StoredRow(int32 y) const;
    // A decoder has finished row y: its transparent pixels set their bits in mask row
    // maskRow (-1: row y).
    virtual void EndLine(int32 y, int32 maskRow = -1);
    virtual void Finalize();
    // Copies the pixels of a rectangle (exclusive edges, clipped to the buffer) as they are
    // shown, so that RestoreRect can put them back: how an animation undoes a frame that is
    // shown only once. The base copies stored rows; a buffer that shows pixels elsewhere
    // copies those.
    virtual void SaveRect(const ZRect& rect, std::vector<uint8>& saved);
    virtual void RestoreRect(const ZRect& rect, const std::vector<uint8>& saved);

    uint8* GetBaseAddr() const { return mData; }
    int32 GetRowBytes() const { return mRowBytes; }
    int32 GetWidth() const { return mWidth; }
    int32 GetHeight() const { return mHeight; }
    int16 GetDepth() const { return mDepth; }
    void FlipVertical(bool bottomUp) { mBottomUp = bottomUp; }
    // False unless a transparency index is set and a transparent pixel was seen.
    bool GetMask(uint8** mask, int32* rowBytes) const;
    // The transparent entry of the colour table; the answer is whether an index is set.
    bool GetTransparentColor(int32* rgb) const;
    int16 TransparencyIndex() const { return mTransparencyIndex; }
    void SetBackground(int32 color) { mBackground = color; }
    int32 GetBackground() const { return mBackground; }
    int32 GetRef() const { return mRef; }
    void SetRef(int32 ref) { mRef = ref; }
    // Hands out the region dirtied since the last call and resets it; whether it is non-zero.
    bool GetUpdate(UpdateRegion& out);
    // Tiles what the pattern holds over what the whole buffer holds, shifted by (x, y), and
    // marks it all dirty. False when there is nothing to fill or to fill with; a pattern of
    // another depth erases the buffer instead.
    virtual bool FillWithPattern(Pixels* pattern, int32 x, int32 y);

protected:
    void Invalidate(const ZRect& rect) { mUpdate.Invalidate(rect); }
    // The rectangle clipped to the buffer as whole columns and rows (exclusive ends); false
    // when nothing is left.
    bool ClipToBuffer(const ZRect& rect, int32& left, int32& top, int32& right, int32& bottom) const;
    // For a buffer whose rows live in storage of its own (a platform bitmap): the rows the
    // accessors above report. The buffer frees what it holds here when destroyed, so the
    // owner of the storage sets null before.
    void SetStorage(uint8* data, int32 rowBytes, int32 width, int32 height, int16 depth);
    // The transparency index without a mask.
    void SetTransparencyOnly(int16 index);
    bool HasTransparency() const { return mHasTransparency; }
    // Copies the pattern's stored rows, tiled from (x, y), into this buffer's stored rows,
    // `pixelBytes` bytes a pixel in both.
    void TileStoredRows(const Pixels& pattern, int32 x, int32 y, size_t pixelBytes);

private:
    bool AllocateMask(int32 width, int32 height);

    uint8* mData = nullptr;
    int32 mRowBytes = 0;
    int32 mWidth = 0;
    int32 mHeight = 0;
    int16 mDepth = 0;
    uint8* mColorTable = nullptr;
    bool mHasTransparency = false;
    int16 mTransparencyIndex = 0;
    int32 mTransparentCount = 0;
    uint8* mMask = nullptr;
    int32 mMaskRowBytes = 0;
    bool mBottomUp = false;
    int32 mBackground = 0;
    int32 mRef = 0;
    bool mComplete = false;
    UpdateRegion mUpdate;
};
