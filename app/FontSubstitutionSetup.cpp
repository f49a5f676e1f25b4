/*
 * Connects the font substitution store to the application's constants and turns its lookup results
 * into the document builder's terms. Starting the store passes it one lasting setup record;
 * notices and lookups then go through FontSubFolder's static calls.
 */
#include "app/FontSubstitutionSetup.h"

#include <vector>

#include "app/Strings.h"
#include "platform/FontSubstitution.h"

namespace {

const FontSubstitutionSetup& Setup()
{
    // Built once, on first use, and not changed afterwards: the setup below keeps the pointer from
    // pairs.data(), which growing the vector could invalidate.
    static const std::vector<FontSubstitutionPair> pairs = [] {
        std::vector<FontSubstitutionPair> list;
        for (const FontSubstitution* row = GetFontSubstitutionList(); row->pageFace; row++)
            list.push_back({row->pageFace, row->installedFace});
        // The setup carries no count, so the copied list needs its own null row at the end.
        list.push_back({nullptr, nullptr});
        return list;
    }();
    static const FontSubstitutionSetup setup = {kFontFolderName, kFontMimeType, kApplicationSig, kFontFontAttr,
                                                kFontMapsToAttr, pairs.data()};
    return setup;
}

}  // namespace

void StartFontSubstitution(ZLooper* looper)
{
    FontSubFolder::CreateFolderWatcher(Setup(), looper);
}

void StopFontSubstitution()
{
    FontSubFolder::DeleteFolderWatcher();
}

void HandFontSubstitutionNotice(ZMessage* notice)
{
    if (FontSubFolder* store = FontSubFolder::Current())
        store->MessageReceived(notice);
}

FontFaceMatch MatchFontFace(const char* face, ZString* substitute)
{
    FontMapResult result = FontMapResult::Unknown;
    ZString mapped = FontSubFolder::MapFont(face, result);
    switch (result) {
        case FontMapResult::Installed: return FontFaceMatch::Installed;
        case FontMapResult::Substituted:
            // Written only for a substituted face; for the other results the caller's string stays
            // as it was.
            if (substitute)
                *substitute = mapped;
            return FontFaceMatch::Substituted;
        case FontMapResult::Unknown: break;
    }
    return FontFaceMatch::None;
}
