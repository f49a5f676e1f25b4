#include "app/TextBound.h"

void CutToBound(ZString& text, int32 bytes)
{
    if (bytes < 0)
        bytes = 0;
    if (text.Length() <= bytes)
        return;
    const char* s = text.String();
    int32 end = bytes;
    // Step back over continuation bytes so no character is cut in half.
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        end--;
    text.Truncate(end);
}
