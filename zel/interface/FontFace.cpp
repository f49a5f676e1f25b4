#include "zel/interface/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <cairo-ft.h>

#include <algorithm>

namespace {

// Past this many cached characters new ones are measured each time instead, so text that
// walks through all of Unicode cannot grow the cache without bound.
constexpr size_t kMaxCachedAdvances = 16384;

const cairo_user_data_key_t kFreeTypeFaceKey = {};

void DoneFreeTypeFace(void* face)
{
    FT_Done_Face(static_cast<FT_Face>(face));
}

// A Cairo face over a FreeType face of its own, which Cairo closes when it lets the face go.
cairo_font_face_t* CreateCairoFace(FT_Library library, const char* path, int32 index, SyntheticOblique oblique)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, index, &face) != 0)
        return nullptr;
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    if (cairo_font_face_set_user_data(cairoFace, &kFreeTypeFaceKey, face, DoneFreeTypeFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        FT_Done_Face(face);
        return nullptr;
    }
    if (oblique == SyntheticOblique::Yes)
        cairo_ft_font_face_set_synthesize(cairoFace, CAIRO_FT_SYNTHESIZE_OBLIQUE);
    return cairoFace;
}

}  // namespace

std::unique_ptr<FontFace> FontFace::Load(FT_Library library, const char* path, int32 index, SyntheticOblique oblique)
{
    std::unique_ptr<FontFace> face(new FontFace);
    if (FT_New_Face(library, path, index, &face->mMeasureFace) != 0) {
        face->mMeasureFace = nullptr;
        return nullptr;
    }
    FT_Face measure = face->mMeasureFace;
    if (!FT_IS_SCALABLE(measure) || measure->units_per_EM == 0)
        return nullptr;
    face->mUnitsPerEm = measure->units_per_EM;
    face->mAscender = measure->ascender;
    face->mDescender = -measure->descender;
    face->mLineHeight = std::max<int32>(measure->height, face->mAscender + face->mDescender);
    for (char32_t c = 0; c < face->mFirstAdvances.size(); c++)
        face->mFirstAdvances[c] = uint16(face->ReadAdvance(c));
    face->mCairoFace = CreateCairoFace(library, path, index, oblique);
    if (face->mCairoFace == nullptr)
        return nullptr;
    return face;
}

FontFace::~FontFace()
{
    if (mCairoFace != nullptr)
        cairo_font_face_destroy(mCairoFace);
    if (mMeasureFace != nullptr)
        FT_Done_Face(mMeasureFace);
}

int32 FontFace::Advance(char32_t character) const
{
    if (character < mFirstAdvances.size())
        return mFirstAdvances[character];
    std::lock_guard<std::mutex> hold(mLock);
    auto found = mAdvances.find(character);
    if (found != mAdvances.end())
        return found->second;
    int32 advance = ReadAdvance(character);
    if (mAdvances.size() < kMaxCachedAdvances)
        mAdvances.emplace(character, uint16(advance));
    return advance;
}

// Called while loading and under the lock: FreeType faces are not safe across threads.
int32 FontFace::ReadAdvance(char32_t character) const
{
    FT_UInt glyph = FT_Get_Char_Index(mMeasureFace, character);
    FT_Fixed advance = 0;
    if (FT_Get_Advance(mMeasureFace, glyph, FT_LOAD_NO_SCALE, &advance) != 0)
        return 0;
    return int32(std::clamp<FT_Fixed>(advance, 0, 0xffff));
}
