#pragma once
// The encodings a document's bytes are read in: the platform's conversion identifiers,
// and two values of the program's own.

#include <string>

#include "zel/support/SupportDefs.h"
#include "zel/textenc/UTF8.h"

// Windows Latin-1, the encoding of a document that names none.
inline constexpr uint32 kEncodingDefault = Z_WINDOWS_1252_CONVERSION;
// Japanese: Shift-JIS, EUC or JIS, whichever the first telling run of text shows.
inline constexpr uint32 kEncodingJapaneseDetect = 256;
// UTF-8, taken as it is.
inline constexpr uint32 kEncodingUTF8 = 258;

// Appends the UTF-8 form of text to out and returns the number of bytes read: all of them
// except a character cut off at the end, which is left to the caller to complete with the
// text that follows it or to drop. *state carries a shift state from one piece of a text
// to the next; start each text with 0. An encoding the platform cannot convert is read as
// the default encoding. kEncodingJapaneseDetect is to be resolved by the caller first.
int32 ConvertToUTF8(uint32 encoding, const char* text, int32 length, std::string& out, int32* state);
