/*
 * Cleans typed text in a fixed order, then decides what it opens: nothing, a file path or an
 * address. The script test comes after the cleaning, so blanks or control characters cannot hide
 * the prefix from it.
 */
#include "app/TypedURL.h"

#include <strings.h>

#include "app/TextBound.h"
#include "foundation/URLEscape.h"

ZString TypedURL(const char* typed)
{
    ZString kept;
    for (const char* p = typed ? typed : ""; *p; p++) {
        // Unsigned, because as negative chars the bytes of UTF-8 characters would fail the test
        // against 0x20.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != 0x7F)
            kept << char(c);
    }
    const char* start = kept.String();
    while (*start == ' ')
        start++;
    int32 end = kept.Length();
    // For text of blanks only, start has already reached the end, so this stops at length 0.
    while (end > start - kept.String() && kept.String()[end - 1] == ' ')
        end--;
    ZString text;
    text.SetTo(start, end - int32(start - kept.String()));
    CutToBound(text, kMaxTypedURLBytes);
    // The cut may fall just after an inner blank, which is now a trailing one.
    while (text.Length() > 0 && text.String()[text.Length() - 1] == ' ')
        text.Truncate(text.Length() - 1);
    if (text.IsEmpty() || strncasecmp(text.String(), "javascript:", 11) == 0)
        return ZString();
    if (text.String()[0] == '/')
        return DroppedFileURL(text.String());
    ZString url;
    for (const char* p = text.String(); *p; p++) {
        if (*p == ' ')
            url << "%20";
        else
            url << *p;
    }
    return url;
}

ZString DroppedFileURL(const char* path)
{
    ZString escaped(path ? path : "");
    EscapeFilePath(escaped);
    ZString url("file://");
    url << escaped;
    return url;
}
