#pragma once
// The translation service: turns a stream of image data into a bitmap. The platform knows
// PNG (through libpng). The whole stream is read from its start; the bitmap is 32-bit, the
// picture composed over white where it has transparency, since the bitmap keeps no alpha.
//
// Sizes come from the data, so they are limited before anything is allocated: at most
// kMaxSide pixels on a side and kMaxPixels in all, and no ancillary chunk larger than
// kMaxChunkBytes is buffered. Data that are not PNG, are damaged (a bad signature, header,
// CRC or compressed stream) or exceed a limit give no bitmap.

#include "zel/interface/Bitmap.h"
#include "zel/support/DataIO.h"

class ZTranslatorRoster;

class ZTranslationUtils {
public:
    static constexpr int32 kMaxSide = ZBitmap::kMaxSide;
    static constexpr int64 kMaxPixels = ZBitmap::kMaxBytes / 4;
    static constexpr size_t kMaxChunkBytes = size_t(8) << 20;

    // A new bitmap the caller owns, or null. The roster is the set of translators to try;
    // none means the default one, which is the only one there is.
    static ZBitmap* GetBitmap(ZPositionIO* stream, ZTranslatorRoster* roster = nullptr);
};
