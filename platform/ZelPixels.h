#pragma once
// The pixel buffer on a platform bitmap. A decoder stages each row (8-bit colour indexes
// into the colour table, or 32-bit X, R, G, B) and hands it over with EndLine, which converts
// it into the bitmap: into 32-bit B, G, R, X pixels, or, when the buffer dithers (for an
// 8-bit screen), by serpentine error diffusion into system-palette indexes.
//
// Rows and columns outside the bitmap are never written: EndLine ignores a row outside it
// and ClipLine keeps the columns within it. Each converted row is added whole (its last row
// included) to the update region. The buffer takes no lock: a decoder writes rows while the
// window may draw the bitmap.

#include <memory>
#include <vector>

#include "draw/Pixels.h"
#include "zel/interface/Bitmap.h"

class ZelPixels : public Pixels {
public:
    explicit ZelPixels(Dither dither);
    // Wraps a finished bitmap and owns it from now on.
    explicit ZelPixels(ZBitmap* bitmap);
    ~ZelPixels() override;

    // A new bitmap (replacing any before) for rows of the given source depth (8 or 32): 8-bit
    // colour-mapped when dithering, else 32-bit. True when the bitmap has pixels.
    bool Create(int32 width, int32 height, int16 depth) override;
    // The staging row for row y (there are two, used by alternate rows); EndLine converts
    // it into the bitmap. The bitmap's rows are read with StoredRow.
    uint8* GetLineAddr(int32 y) override;
    void ClipLine(int32 left, int32 right) override;
    // Sets the index only: this buffer keeps no transparency mask.
    void SetTransparencyIndex(int16 index) override;
    // Converts staged row y into bitmap row `row` (-1: row y).
    void EndLine(int32 y, int32 row = -1) override;
    // Fills the bitmap with the colour (0xRRGGBB) or the transparent colour; only for a
    // buffer of 8-bit source rows.
    void Erase(int32 color, bool transparent) override;

    // Copy and put back the bitmap's own pixels (the staging rows are not what is shown).
    void SaveRect(const ZRect& rect, std::vector<uint8>& saved) override;
    void RestoreRect(const ZRect& rect, const std::vector<uint8>& saved) override;

    // Copies a platform pattern's bitmap pixels straight into this bitmap (both hold shown
    // pixels, not staged rows); other patterns as the base buffer does.
    bool FillWithPattern(Pixels* pattern, int32 x, int32 y) override;

    ZBitmap* GetZBitmap() const { return mBitmap.get(); }
    int16 SourceDepth() const { return mSourceDepth; }

private:
    struct ErrorRow;

    void ReleaseStorage();
    void ConvertRow(const uint8* staged, uint8* out);
    void DitherRow(int32 y, const uint8* staged, uint8* out);
    // The staged pixel at column x as red, green and blue; false for a transparent one.
    bool SourceColor(const uint8* staged, int32 x, int32 rgb[3]);
    int32 BitmapPixelBytes() const;

    std::unique_ptr<ZBitmap> mBitmap;
    std::unique_ptr<uint8[]> mStaging[2];
    std::unique_ptr<int16[]> mErrors[2];  // (width + 2) x 3, columns -1 to width
    int32 mClipLeft = 0;
    int32 mClipRight = 0;
    int16 mSourceDepth = 0;
    bool mDither;
};
