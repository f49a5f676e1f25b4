/*
 * Hands each byte with its successor to Tell, from the start of the text, and stops at the first
 * answer that is not 0. Nothing is carried from one byte to the next.
 */
#include "html/JapaneseDetect.h"

#include "zel/textenc/UTF8.h"

namespace {

constexpr int32 kNone = -1;
constexpr uint8 kEscape = 0x1B;

bool InRange(int32 byte, int32 low, int32 high)
{
    return byte >= low && byte <= high;
}

// What the byte b, followed by next (kNone at the end of the text), shows; 0 for nothing.
uint32 Tell(int32 b, int32 next)
{
    if (b == kEscape && (next == '$' || next == '('))
        return Z_ISO_2022_JP_CONVERSION;
    if (InRange(b, 0x81, 0x8D) || InRange(b, 0x8F, 0x9F))
        return Z_SHIFT_JIS_CONVERSION;
    if (b == 0x8E && (InRange(next, 0x40, 0x7E) || InRange(next, 0x80, 0xA0) || InRange(next, 0xE0, 0xFC)))
        return Z_SHIFT_JIS_CONVERSION;
    // Here 0xF0 to 0xFE decides alone, but 0xE0 to 0xEF needs the next byte: E0 40 gives
    // Shift-JIS, E0 FD gives EUC-JP and E0 A5 gives 0.
    if (!InRange(b, 0xA1, 0xDF)) {
        if (InRange(b, 0xF0, 0xFE))
            return Z_EUC_JP_CONVERSION;
        if (InRange(b, 0xE0, 0xEF) && (InRange(next, 0x40, 0x7E) || InRange(next, 0x80, 0xA0)))
            return Z_SHIFT_JIS_CONVERSION;
        if (InRange(b, 0xE0, 0xEF) && (next == 0xFD || next == 0xFE))
            return Z_EUC_JP_CONVERSION;
        return 0;
    }
    if (InRange(next, 0xF0, 0xFE))
        return Z_EUC_JP_CONVERSION;
    return 0;
}

}  // namespace

uint32 DetectJapaneseEncoding(const char* text, int32 length)
{
    auto* bytes = reinterpret_cast<const uint8*>(text);
    for (int32 i = 0; i < length; i++) {
        // kNone lies outside every range Tell tests, so a final 0x8E tells nothing.
        int32 next = i + 1 < length ? bytes[i + 1] : kNone;
        if (uint32 encoding = Tell(bytes[i], next))
            return encoding;
    }
    return 0;
}
