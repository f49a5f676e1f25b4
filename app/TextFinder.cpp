#include "app/TextFinder.h"

#include <cstring>

#include "zel/interface/Utf8Reader.h"

char32_t TextFinder::Fold(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 0x20;
    if (c < 0x80)
        return c;
    // Latin-1 capitals (not the multiplication sign), Greek and basic Cyrillic capitals
    // sit a fixed distance below their small letters.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    // Latin Extended-A pairs capitals and small letters, capital first.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c | 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c + 1 : c;
    return c;
}

namespace {

// The length in pool bytes of a match of the whole text starting at `at`, or -1.
int32 MatchAt(const char* pool, int32 poolLength, const char* text, int32 textLength, int32 at)
{
    Utf8Reader wanted(text, textLength);
    Utf8Reader page(pool + at, poolLength - at);
    char32_t want = 0;
    char32_t have = 0;
    while (wanted.Next(want)) {
        if (!page.Next(have) || TextFinder::Fold(have) != TextFinder::Fold(want))
            return -1;
    }
    return int32(page.Position() - (pool + at));
}

}  // namespace

TextMatch TextFinder::FindFrom(const char* pool, int32 poolLength, const char* text, int32 from)
{
    if (!pool || !text || !*text || poolLength <= 0 || from < 0 || from >= poolLength)
        return {};
    int32 textLength = int32(strlen(text));
    // The text can only match where its first character does.
    Utf8Reader firstReader(text, textLength);
    char32_t first = 0;
    firstReader.Next(first);
    first = Fold(first);
    Utf8Reader page(pool + from, poolLength - from);
    const char* at = page.Position();
    char32_t character = 0;
    while (page.Next(character)) {
        if (Fold(character) == first) {
            int32 start = int32(at - pool);
            int32 length = MatchAt(pool, poolLength, text, textLength, start);
            if (length > 0)
                return {start, length};
        }
        at = page.Position();
    }
    return {};
}

TextFinder::Result TextFinder::Search(const char* pool, int32 poolLength, const char* text, TextMatch current)
{
    int32 from = current.Found() ? current.End() : 0;
    Result result;
    result.match = FindFrom(pool, poolLength, text, from);
    if (!result.match.Found() && current.Found()) {
        result.wrapped = true;
        result.match = FindFrom(pool, poolLength, text, 0);
    }
    return result;
}
