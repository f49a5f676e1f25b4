#pragma once
// The stateful layer of ISO-2022-JP ("JIS"). Escape sequences switch the character set that
// the following bytes are read in; this layer tracks them itself and has each character
// converted through the stateless EUC-JP mapping, so the whole shift state fits in the
// caller's state word and no descriptor holds text-specific state.
//
// Read: ESC ( B ASCII, ESC ( J JIS-Roman (0x5C yen, 0x7E overline), ESC ( I half-width
// katakana, ESC $ @ / ESC $ B / ESC $ ( @ / ESC $ ( B JIS X 0208, ESC $ ( D JIS X 0212, and
// the older ESC K / ESC H for two-byte in and out. Written: ASCII, JIS-Roman and JIS X 0208.

#include "zel/support/Errors.h"
#include "zel/textenc/ConversionCursor.h"

// The shift states, as kept in the caller's state word.
enum JisMode : int32 {
    kJisAscii = 0,
    kJisRoman,
    kJisX0208,
    kJisKatakana,
    kJisX0212,
    kJisModeCount
};

status_t DecodeIso2022Jp(ConversionCursor& cursor, JisMode* mode, char substitute);
status_t EncodeIso2022Jp(ConversionCursor& cursor, JisMode* mode, char substitute);
