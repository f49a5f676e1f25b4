#pragma once
// The font kit's process-wide state, made on first use: a fontconfig configuration of its
// own (the compiled-in resources/fonts/fonts.conf) over the DejaVu files it loads itself, the
// list of installed families, and the faces loaded so far. Faces live until the process ends;
// the configuration is released at exit. Safe from any thread.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "zel/interface/FontFace.h"

typedef struct _FcConfig FcConfig;

struct FontFamilyInfo {
    std::string name;
    bool fixed;                       // every face of the family is monospaced
    std::vector<std::string> styles;  // in "Regular", "Bold", "Italic", "Bold Italic" order
};

// The two properties of a style name that choose a face.
struct FontVariant {
    bool bold;
    bool italic;
};

class FontLibrary {
public:
    static FontLibrary& Instance();

    // False when none of the font files could be loaded.
    bool IsReady() const { return !mFamilies.empty(); }
    // Sorted by name, ignoring case; fixed after start-up, so read without a lock.
    const std::vector<FontFamilyInfo>& Families() const { return mFamilies; }
    const FontFamilyInfo* FindFamily(const char* name) const;

    // The face fontconfig chooses for the family and variant (installed, aliased, or the
    // fallback); null only when no font could be loaded.
    const FontFace* Resolve(const char* family, FontVariant variant);

private:
    FontLibrary();
    bool LoadConfiguration();
    void ReleaseConfiguration();
    void CollectFamilies();
    const FontFace* FaceFor(const char* path, int32 index, SyntheticOblique oblique);

    std::mutex mLock;
    FcConfig* mConfig = nullptr;
    FT_Library mFreeType = nullptr;
    std::vector<FontFamilyInfo> mFamilies;
    std::map<std::tuple<std::string, bool, bool>, const FontFace*> mResolved;
    std::map<std::tuple<std::string, int32, SyntheticOblique>, std::unique_ptr<FontFace>> mFaces;
};

// Reads a platform style name ("Regular", "Roman", "Bold", "Italic", "Bold Italic",
// "Oblique", ...; case does not matter, empty or unknown means regular).
FontVariant VariantOfStyle(const char* style);
// The style name the kit reports for a variant.
const char* StyleNameOf(FontVariant variant);
