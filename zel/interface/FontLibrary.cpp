/*
 * Sets up a fontconfig configuration over a fixed list of files and answers which face serves a
 * family and variant. The constructor loads the configuration first and then lists the families,
 * which do not change afterwards. Resolve works under one lock: it looks among the names already
 * answered, otherwise lets fontconfig match and hands the file found to FaceFor, which loads each
 * face once and keeps it. The name cache holds bare pointers to those faces, so they must outlive
 * it.
 */
#include "zel/interface/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <strings.h>

// The text of resources/fonts/fonts.conf, compiled in by the build.
extern const char kFontConfigText[];

namespace {

// Debian's fonts-dejavu-core: the only files the kit loads, so metrics never depend on which
// other fonts a machine has.
constexpr const char* kFontDirectory = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kFontFiles[] = {
    "DejaVuSans.ttf",  "DejaVuSans-Bold.ttf",  "DejaVuSerif.ttf",
    "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
};

// Pages can name any number of faces; past this many the answers are worked out again.
constexpr size_t kMaxResolvedNames = 4096;

struct FamilyFaces {
    bool regular = false;
    bool bold = false;
    // Starts true and is cleared by the first face that is not monospaced.
    bool fixed = true;
};

bool IsBoldWeight(int weight)
{
    return weight >= FC_WEIGHT_DEMIBOLD;
}

FontFamilyInfo MakeFamilyInfo(const std::string& name, const FamilyFaces& faces)
{
    // Italics follow from the upright faces, which can be drawn slanted: a family with only a bold
    // face gets "Bold" and "Bold Italic".
    FontFamilyInfo info{name, faces.fixed, {}};
    if (faces.regular)
        info.styles.push_back(StyleNameOf(FontVariant{false, false}));
    if (faces.bold)
        info.styles.push_back(StyleNameOf(FontVariant{true, false}));
    if (faces.regular)
        info.styles.push_back(StyleNameOf(FontVariant{false, true}));
    if (faces.bold)
        info.styles.push_back(StyleNameOf(FontVariant{true, true}));
    return info;
}

}  // namespace

FontVariant VariantOfStyle(const char* style)
{
    std::string lower(style != nullptr ? style : "");
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Words are matched anywhere in the name, so "SemiBold Oblique" is bold and italic, and
    // "Roman" is neither.
    bool italic = lower.find("italic") != std::string::npos || lower.find("oblique") != std::string::npos;
    return FontVariant{lower.find("bold") != std::string::npos, italic};
}

const char* StyleNameOf(FontVariant variant)
{
    if (variant.bold)
        return variant.italic ? "Bold Italic" : "Bold";
    return variant.italic ? "Italic" : "Regular";
}

FontLibrary& FontLibrary::Instance()
{
    // Never deleted: Cairo may hold on to the faces until the process ends.
    static FontLibrary* sLibrary = new FontLibrary;
    return *sLibrary;
}

FontLibrary::FontLibrary()
{
    if (LoadConfiguration())
        CollectFamilies();
    // Fontconfig keeps the loaded fonts' character sets as offsets, which leak checkers cannot
    // follow; releasing the configuration at exit keeps their reports clean.
    std::atexit([] { Instance().ReleaseConfiguration(); });
}

void FontLibrary::ReleaseConfiguration()
{
    // From here on Resolve answers null, even for names it has cached, because it tests mConfig
    // first; the faces stay loaded.
    std::lock_guard<std::mutex> hold(mLock);
    if (mConfig != nullptr)
        FcConfigDestroy(mConfig);
    mConfig = nullptr;
}

bool FontLibrary::LoadConfiguration()
{
    if (FT_Init_FreeType(&mFreeType) != 0) {
        mFreeType = nullptr;
        return false;
    }
    mConfig = FcConfigCreate();
    if (mConfig == nullptr ||
        !FcConfigParseAndLoadFromMemory(mConfig, reinterpret_cast<const FcChar8*>(kFontConfigText), FcTrue))
        return false;
    bool loaded = false;
    for (const char* file : kFontFiles) {
        std::string path = std::string(kFontDirectory) + file;
        // The call stands before || so that each file is tried; the other way round, the first
        // success would skip the rest. One loaded file is enough.
        loaded = FcConfigAppFontAddFile(mConfig, reinterpret_cast<const FcChar8*>(path.c_str())) || loaded;
    }
    return loaded;
}

void FontLibrary::CollectFamilies()
{
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SPACING, nullptr);
    FcFontSet* fonts = FcFontList(mConfig, all, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    if (fonts == nullptr)
        return;

    std::map<std::string, FamilyFaces> families;
    for (int i = 0; i < fonts->nfont; i++) {
        // These defaults stand when a font does not state the value, so a font without a spacing
        // entry makes its family count as proportional.
        int weight = FC_WEIGHT_REGULAR;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(fonts->fonts[i], FC_SPACING, 0, &spacing);
        FcChar8* name = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; n++) {
            FamilyFaces& faces = families[reinterpret_cast<const char*>(name)];
            (IsBoldWeight(weight) ? faces.bold : faces.regular) = true;
            faces.fixed = faces.fixed && spacing == FC_MONO;
        }
    }
    // The family names belong to this set; the map's string keys are copies, so the set can go
    // now.
    FcFontSetDestroy(fonts);

    for (const auto& [name, faces] : families)
        mFamilies.push_back(MakeFamilyInfo(name, faces));
    // Names that differ only in case keep the byte order the map gave them.
    std::stable_sort(mFamilies.begin(), mFamilies.end(), [](const FontFamilyInfo& a, const FontFamilyInfo& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
}

const FontFamilyInfo* FontLibrary::FindFamily(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const FontFamilyInfo& family : mFamilies) {
        if (strcasecmp(family.name.c_str(), name) == 0)
            return &family;
    }
    return nullptr;
}

const FontFace* FontLibrary::Resolve(const char* family, FontVariant variant)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (mConfig == nullptr || !IsReady())
        return nullptr;
    // The name is kept as given, so "Arial" and "arial" take an entry each.
    auto key = std::make_tuple(std::string(family != nullptr ? family : ""), variant.bold, variant.italic);
    auto known = mResolved.find(key);
    if (known != mResolved.end())
        return known->second;

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(std::get<0>(key).c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, variant.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, variant.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must run before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(mConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(mConfig, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return nullptr;

    FcChar8* file = nullptr;
    int index = 0;
    int slant = FC_SLANT_ROMAN;
    const FontFace* face = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // An italic request that matched an upright file is slanted by Cairo; a file with its own
        // slant is left alone.
        bool oblique = variant.italic && slant == FC_SLANT_ROMAN;
        face = FaceFor(reinterpret_cast<const char*>(file), index, oblique ? SyntheticOblique::Yes : SyntheticOblique::No);
    }
    // The file string points into the match, so the match is released only after FaceFor has used
    // it.
    FcPatternDestroy(match);

    // Clearing loses only answers: mFaces owns the faces, so pointers held by fonts stay valid. A
    // null face is remembered here too.
    if (mResolved.size() >= kMaxResolvedNames)
        mResolved.clear();
    mResolved.emplace(key, face);
    return face;
}

// Called with the lock held.
const FontFace* FontLibrary::FaceFor(const char* path, int32 index, SyntheticOblique oblique)
{
    // Slant is part of the key because it is set on the Cairo face, so upright and slanted uses of
    // one file need separate faces.
    auto key = std::make_tuple(std::string(path), index, oblique);
    auto known = mFaces.find(key);
    if (known != mFaces.end())
        return known->second.get();
    std::unique_ptr<FontFace> face = FontFace::Load(mFreeType, path, index, oblique);
    const FontFace* loaded = face.get();
    if (face != nullptr)
        mFaces.emplace(key, std::move(face));
    return loaded;
}
