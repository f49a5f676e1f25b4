#pragma once
// A pixel buffer in plain memory that shows its pixels the way the platform's buffer does,
// for the image code when no platform is installed (tools, tests, fuzzing). Decoders write
// each row into the stored rows (8-bit colour indexes or 32-bit X, R, G, B) and hand it over
// with EndLine, which converts the clipped columns into a shown image of red, green, blue
// and alpha bytes: a pixel of the transparency index leaves the shown pixel as it was, so
// frames build on one another. Erase with transparency makes shown pixels alpha 0.

#include <vector>

#include "draw/Pixels.h"

class MemoryPixels : public Pixels {
public:
    bool Create(int32 width, int32 height, int16 depth) override;
    void Erase(int32 value, bool useTransparent) override;
    void ClipLine(int32 first, int32 end) override;
    void EndLine(int32 y, int32 maskRow = -1) override;
    void SaveRect(const ZRect& rect, std::vector<uint8>& saved) override;
    void RestoreRect(const ZRect& rect, const std::vector<uint8>& saved) override;
    // Tiles what another memory buffer shows over what this one shows.
    bool FillWithPattern(Pixels* pattern, int32 x, int32 y) override;

    // Row y of the shown image, 4 bytes (R, G, B, A) per pixel, or null outside it.
    const uint8* ShownRow(int32 y) const;

private:
    std::vector<uint8> mShown;
    int32 mClipFirst = 0;
    int32 mClipEnd = 0;
};
