#pragma once
// The UTF-8 character classes of line breaking and the word scan that breaking a text glyph
// and measuring its narrowest width share. Positions are byte offsets into one slice of
// text; nothing here reads outside [0, length).

#include "zel/support/SupportDefs.h"

namespace WordScan {

// Bytes in the sequence a byte starts, by its lead alone: 2 for 0xC0-0xDF, 3 for 0xE0-0xEF,
// 4 for 0xF0-0xFF, otherwise 1.
int32 SequenceLength(uint8 lead);
bool IsContinuation(uint8 byte);
// NUL, TAB, LF, space and & * + - / < = > \ ^ |.
bool IsBreakCharacter(uint8 byte);
// Kana, CJK ideographs, CJK punctuation and full-width forms: a line may break after them.
bool IsIdeographic(char32_t character);
// Opening brackets, quotes and currency signs: no break after them.
bool IsOpening(char32_t character);
// Closing punctuation and small kana: no break before them.
bool IsClosing(char32_t character);

// Scans a word from start and answers where it stops: before a break character, at the last
// byte of an ideograph that a line may break after, at the last byte of the slice when a
// character there is cut short, or at length.
int32 Scan(const char* text, int32 length, int32 start);

}  // namespace WordScan
