// The content tests of MimeType: plain text, and text that looks like a web page.

#include <strings.h>

#include <cstring>

#include "foundation/MimeType.h"

namespace {

// Tried in this order at each '<'.
constexpr const char* kHTMLMarks[] = {"<HTML", "<HEAD", "<TITLE", "<BODY", "<TABLE", "<!--", "<META", "<CENTER"};

// Files of this old resource format start with these bytes, although every byte of the
// header would pass as text.
constexpr char kResourceFileMagic[] = "Joy!";

// Printable ASCII and the white-space controls, as the C locale classes them.
bool IsTextByte(uint8 byte)
{
    return (byte >= 0x20 && byte <= 0x7E) || (byte >= 0x09 && byte <= 0x0D);
}

// How many continuation bytes follow a UTF-8 lead byte; -1 for a byte that cannot start a
// character.
int32 ContinuationCount(uint8 byte)
{
    if (byte >= 0xC0 && byte <= 0xDF)
        return 1;
    if (byte >= 0xE0 && byte <= 0xEF)
        return 2;
    if (byte >= 0xF0 && byte <= 0xF7)
        return 3;
    return -1;
}

bool IsContinuation(uint8 byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

bool HasHTMLMarkAt(const char* data, int32 position, int32 length)
{
    for (const char* mark : kHTMLMarks) {
        int32 markLength = int32(strlen(mark));
        if (position + markLength < length && strncasecmp(data + position, mark, size_t(markLength)) == 0)
            return true;
    }
    return false;
}

}  // namespace

bool MimeType::LooksLikeText(const char* data, int32 length)
{
    if (!data || length <= 0)
        return true;
    if (length >= 4 && memcmp(data, kResourceFileMagic, 4) == 0)
        return false;
    int32 i = 0;
    while (i < length) {
        uint8 byte = uint8(data[i]);
        if (byte < 0x80) {
            if (!IsTextByte(byte))
                return false;
            ++i;
            continue;
        }
        int32 count = ContinuationCount(byte);
        if (count < 0)
            return false;
        for (int32 k = 1; k <= count; ++k) {
            if (i + k >= length)
                return true;  // a character cut off by the end of the sample
            if (!IsContinuation(uint8(data[i + k])))
                return false;
        }
        i += count + 1;
    }
    return true;
}

bool MimeType::SmellsLikeHTML(const char* data, int32 length)
{
    if (!data)
        return false;
    for (int32 position = 0; position < length; ++position) {
        if (data[position] == '<' && HasHTMLMarkAt(data, position, length))
            return true;
    }
    return false;
}
