#pragma once
// One font file as the font kit uses it: its metrics and character advances in font units
// for measuring, and a Cairo font face for drawing. Advances of the first 256 characters are
// read once when the face loads and then read without a lock; others are cached under the
// face's lock. Faces are made by the font library and live as long as the process.

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "zel/support/SupportDefs.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct _cairo_font_face cairo_font_face_t;

// Whether a face draws slanted by itself because its file has no italic of its own.
enum class SyntheticOblique { No, Yes };

class FontFace {
public:
    // Loads the face; null when the file is missing, broken or not scalable.
    static std::unique_ptr<FontFace> Load(FT_Library library, const char* path, int32 index,
                                          SyntheticOblique oblique);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The advance of the character in font units (the missing-glyph advance when the face
    // has no glyph for it). Safe from any thread.
    int32 Advance(char32_t character) const;

    int32 UnitsPerEm() const { return mUnitsPerEm; }
    int32 Ascender() const { return mAscender; }
    int32 Descender() const { return mDescender; }  // positive: below the baseline
    int32 LineHeight() const { return mLineHeight; }

    // Owned by the face; Cairo keeps its own lock around the FreeType face behind it.
    cairo_font_face_t* CairoFace() const { return mCairoFace; }

private:
    FontFace() = default;
    int32 ReadAdvance(char32_t character) const;

    FT_Face mMeasureFace = nullptr;
    cairo_font_face_t* mCairoFace = nullptr;
    int32 mUnitsPerEm = 0;
    int32 mAscender = 0;
    int32 mDescender = 0;
    int32 mLineHeight = 0;
    std::array<uint16, 256> mFirstAdvances{};

    mutable std::mutex mLock;
    mutable std::unordered_map<char32_t, uint16> mAdvances;
};
