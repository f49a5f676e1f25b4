/*
 * Encodes decoded references as a mark and UTF-8 bytes, and later takes them apart again.
 * ConvertTagText cuts the text at the marks and relies on MarkedReferenceLength to find where each
 * marked character ends.
 */
#include "html/TagText.h"

namespace {

constexpr uint32 kReplacementCharacter = 0xFFFD;

// A byte that cannot lead a sequence, such as 0x80 or 0xFF, counts as one byte.
int32 SequenceLength(uint8 lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

int32 EncodeUTF8(uint32 code, char* out)
{
    if (code < 0x80) {
        out[0] = char(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = char(0xC0 | (code >> 6));
        out[1] = char(0x80 | (code & 0x3F));
        return 2;
    }
    // For example, 0x20AC becomes E2 82 AC.
    if (code < 0x10000) {
        out[0] = char(0xE0 | (code >> 12));
        out[1] = char(0x80 | ((code >> 6) & 0x3F));
        out[2] = char(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (code >> 18));
    out[1] = char(0x80 | ((code >> 12) & 0x3F));
    out[2] = char(0x80 | ((code >> 6) & 0x3F));
    out[3] = char(0x80 | (code & 0x3F));
    return 4;
}

}  // namespace

int32 MarkReference(uint32 code, char out[kMarkedReferenceMax])
{
    // Done before encoding, so that at most four bytes follow the mark and out is never overrun.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        code = kReplacementCharacter;
    out[0] = kReferenceMark;
    return 1 + EncodeUTF8(code, out + 1);
}

int32 MarkedReferenceLength(const char* text, int32 available)
{
    if (available < 2 || text[1] == '\0')
        return 1;
    int32 wanted = 1 + SequenceLength(uint8(text[1]));
    int32 length = 2;
    // A sequence cut short ends early: the mark, E2, 82 and then 'a' gives 3, leaving 'a' as
    // ordinary text.
    while (length < wanted && length < available && (uint8(text[length]) & 0xC0) == 0x80)
        length++;
    return length;
}

char* RemoveReferenceMarks(char* text)
{
    // write never gets ahead of read, so no byte is overwritten before it is read.
    char* write = text;
    for (const char* read = text; *read; read++) {
        if (*read != kReferenceMark)
            *write++ = *read;
    }
    *write = '\0';
    return text;
}

void ConvertTagText(const char* text, int32 length, TextConverter& converter, ZString& out)
{
    int32 runStart = 0;
    int32 i = 0;
    while (i < length) {
        if (text[i] != kReferenceMark) {
            i++;
            continue;
        }
        // The run before the mark goes out first, to keep the text in order.
        if (i > runStart)
            converter.ConvertTextToUTF8(text + runStart, i - runStart, out);
        int32 marked = MarkedReferenceLength(text + i, length - i);
        out.Append(text + i + 1, marked - 1);
        // At least 1, so the loop always advances; a lone mark adds nothing to out.
        i += marked;
        runStart = i;
    }
    if (length > runStart)
        converter.ConvertTextToUTF8(text + runStart, length - runStart, out);
}
