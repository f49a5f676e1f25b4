#pragma once
// Finding text in a page's text pool (UTF-8, every text run of the page one after another),
// without regard to case. It knows nothing of windows or views: the document view hands it
// the pool and the match it shows now, and shows what comes back.

#include "zel/support/SupportDefs.h"

// A run of the pool in bytes; a start below 0 is no match.
struct TextMatch {
    int32 start = -1;
    int32 length = 0;

    bool Found() const { return start >= 0; }
    int32 End() const { return start + length; }
    bool operator==(const TextMatch&) const = default;
};

class TextFinder {
public:
    // The first place at or after byte `from` where the whole text matches, character by
    // character with case ignored, and lies wholly within the pool's `poolLength` bytes.
    // An empty text or pool, or a start outside the pool, matches nowhere.
    static TextMatch FindFrom(const char* pool, int32 poolLength, const char* text, int32 from);

    // One search as the find command makes it: from the end of the match shown now (from
    // the top without one) and, when nothing follows it, once more from the top. Nothing
    // found means the text is nowhere in the pool.
    struct Result {
        TextMatch match;
        bool wrapped = false;
    };
    static Result Search(const char* pool, int32 poolLength, const char* text, TextMatch current);

    // The lower-case form used to compare characters: Latin, Greek and Cyrillic letters.
    static char32_t Fold(char32_t character);
};
