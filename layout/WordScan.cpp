/*
 * Decides where a run of UTF-8 text may be broken, keeping no state between calls. Scan walks the
 * bytes from a start offset, decodes multi-byte characters and looks one character ahead, so that
 * closing marks stay with what they follow. Its callers tell a stop on an ideograph from a stop
 * before a break character by testing whether the byte there is a continuation byte.
 */
#include "layout/WordScan.h"

#include <algorithm>
#include <iterator>

#include "zel/textenc/Utf8Sequence.h"

namespace WordScan {

namespace {

// Four bytes decode to 0x1FFFFF at most, so this value matches no table entry and no ideographic
// range.
constexpr char32_t kNotACharacter = 0xFFFFFFFF;

constexpr char32_t kOpening[] = {0x2018, 0x201C, 0xFF08, 0x3014, 0xFF3B, 0xFF5B, 0x3008,
    0x300A, 0x300C, 0x300E, 0x3010, 0xFFE5, 0xFF04, 0x00A2, 0x00A3, 0xFF20, 0x00A7, 0x3012,
    0xFF03, 0xFF62};

constexpr char32_t kClosing[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F,
    0xFF01, 0x2019, 0x201D, 0xFF09, 0x3015, 0xFF3D, 0xFF5D, 0x3009, 0x300B, 0x300D, 0x300F,
    0x3011, 0x3005, 0x30FC, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085,
    0x3087, 0x308E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7,
    0x30EE, 0x30F5, 0x30F6, 0x309B, 0x309C, 0x30FD, 0x30FE, 0x309D, 0x309E, 0x2015, 0x2010,
    0x00B0, 0x2032, 0x2033, 0x2103, 0xFF05, 0xFF61, 0xFF63, 0xFF64, 0xFF70, 0xFF9E, 0xFF9F};

// Update these counts together with the tables; they catch an entry dropped or added by accident.
static_assert(std::size(kOpening) == 20 && std::size(kClosing) == 62);

template <size_t N>
bool Contains(const char32_t (&table)[N], char32_t character)
{
    return std::find(std::begin(table), std::end(table), character) != std::end(table);
}

// The character of the complete sequence at text[at]; a malformed or overlong sequence is no
// character, so it matches no table entry, just as its bytes would not.
char32_t Decode(const char* text, int32 at, int32 bytes)
{
    // The caller must have checked that all the bytes lie inside the slice.
    const auto* start = reinterpret_cast<const uint8*>(text + at);
    if (Utf8SequenceLength(start, size_t(bytes)) != bytes)
        return kNotACharacter;
    // The mask strips the length bits of a multi-byte lead, leaving 0x0F for three bytes. E3 80 81
    // gives 3, then 0xC0, then 0x3001.
    char32_t character = start[0] & (0x7F >> bytes);
    for (int32 i = 1; i < bytes; i++)
        character = (character << 6) | (start[i] & 0x3F);
    return character;
}

}  // namespace

int32 SequenceLength(uint8 lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool IsContinuation(uint8 byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

bool IsBreakCharacter(uint8 byte)
{
    switch (byte) {
    case '\0': case '\t': case '\n': case ' ': case '&': case '*': case '+': case '-':
    case '/': case '<': case '=': case '>': case '\\': case '^': case '|':
        return true;
    default:
        return false;
    }
}

bool IsIdeographic(char32_t c)
{
    // Hangul syllables, from 0xAC00, lie outside these ranges, so Korean text breaks at its
    // spaces.
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool IsOpening(char32_t character)
{
    return Contains(kOpening, character);
}

bool IsClosing(char32_t character)
{
    return Contains(kClosing, character);
}

int32 Scan(const char* text, int32 length, int32 start)
{
    int32 n = std::max(start, 0);
    while (n < length) {
        uint8 byte = uint8(text[n]);
        // Advancing by one byte after a lead lands here, which skips the rest of its sequence.
        if (IsContinuation(byte)) {
            n++;
            continue;
        }
        int32 extra = SequenceLength(byte) - 1;
        if (n + extra >= length && extra > 0)
            return length - 1;
        if (extra == 0) {
            if (IsBreakCharacter(byte))
                return n;
            n++;
            continue;
        }
        char32_t character = Decode(text, n, extra + 1);
        // An opening mark is passed without a look ahead, which ties it to the next character.
        if (!IsOpening(character)) {
            int32 following = n + extra + 1;
            if (following < length) {
                int32 followingBytes = SequenceLength(uint8(text[following]));
                if (following + followingBytes > length)
                    return n + extra;
                // For U+6F22, U+3002, U+5B57 at three bytes each, the closing U+3002 prevents a
                // stop at byte 2. It is then examined itself and, being in the ideographic range,
                // stops the scan at byte 5.
                if (IsClosing(Decode(text, following, followingBytes))) {
                    n++;
                    continue;
                }
            }
            if (IsIdeographic(character))
                return n + extra;
        }
        n++;
    }
    return length;
}

}  // namespace WordScan
