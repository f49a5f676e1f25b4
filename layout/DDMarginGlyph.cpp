#include "layout/DDMarginGlyph.h"

#include "layout/NestingGuard.h"
#include "layout/PageGlyph.h"

namespace {

// Shorter terms than this share the line with their description.
constexpr float kShortTerm = 40;

}  // namespace

Glyph::BreakType DDMarginGlyph::GetBreakType()
{
    // A preceding description margin decides its own kind when asked, so a chain of them
    // nests; past the guard's depth the stored kind stands.
    NestingGuard guard;
    if (mDecided || guard.TooDeep())
        return StoredBreakType();
    Glyph* previous = PreviousSibling();
    float term = 0;
    for (Glyph* glyph = previous; glyph && !glyph->IsLineBreak(); glyph = glyph->PreviousSibling())
        term += glyph->GetWidth();
    bool shortTerm = term > 0 && term < kShortTerm;
    bool afterBreak = previous ? previous->IsLineBreak() : PageGlyph::FollowsLeadingBreak(this);
    SetBreakType(shortTerm || afterBreak ? kBreakNone : kBreakBlock);
    mDecided = true;
    return StoredBreakType();
}
