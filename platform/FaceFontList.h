#pragma once
// The fonts that pages name with FONT FACE, shared by every drawing port of every window:
// one entry per family, style name and size, found by a search under the list's lock. The
// list keeps at most kCapacity entries; past that the oldest entry makes room, which costs
// only a rebuild, since ports keep copies of the fonts they use.

#include "zel/interface/Font.h"
#include "zel/support/SupportDefs.h"

namespace FaceFontList {

constexpr int32 kCapacity = 256;

// The font of that family, style name (empty: regular) and size in points, with its height.
void Find(const char* family, const char* styleName, int32 size, ZFont* font, font_height* height);
// Entries now in the list.
int32 Count();

}  // namespace FaceFontList
