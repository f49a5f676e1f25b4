#pragma once
// Conversion between UTF-8 and the legacy character sets that documents and forms use.
//
// Both functions convert as much of the source as the destination takes and report what they
// did: on return *srcLen holds the source bytes consumed and *dstLen the bytes written. A
// source that ends inside a multi-byte character leaves that tail unconsumed, and so does a
// destination too small for the next character: the caller passes the rest again, with more
// text or more room. A call that can do nothing at all (only an incomplete tail, or no room
// for one character) still returns Z_OK with both counts 0, so a loop over a complete text
// must stop when a call consumes nothing.
//
// A character the target cannot represent, and each malformed source sequence, becomes the
// substitute byte (in UCS-2 output, the character of that byte code).
//
// *state carries the ISO-2022-JP shift state from one call to the next: start a text with 0
// and pass the same variable for each of its pieces; the other character sets leave it alone.
// Converting to UTF-8 in any number of pieces gives exactly the bytes of a single call.
// Converting from UTF-8 likewise continues without repeating escapes when a call stopped at a
// full destination or inside a character, but a call that consumed its whole source ends its
// output in ASCII, so that a complete text is always a well-formed ISO-2022-JP text.
//
// Errors: Z_BAD_VALUE for an unknown conversion, a null pointer, a negative length or an
// ISO-2022-JP state that no conversion produced; Z_UNSUPPORTED when the system lacks the
// character set. The calls are thread-safe.

#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

// Conversion identifiers: the character set on the other side of UTF-8.
enum : uint32 {
    Z_ISO_8859_1_CONVERSION = 0,     // Latin-1
    Z_ISO_8859_2_CONVERSION = 1,     // Central European
    Z_ISO_8859_5_CONVERSION = 4,     // Cyrillic
    Z_ISO_8859_7_CONVERSION = 6,     // Greek
    Z_MAC_ROMAN_CONVERSION = 10,     // Macintosh Western
    Z_SHIFT_JIS_CONVERSION = 11,     // Japanese, Windows' Shift-JIS (0x5C is the backslash)
    Z_EUC_JP_CONVERSION = 12,        // Japanese EUC
    Z_ISO_2022_JP_CONVERSION = 13,   // Japanese "JIS", stateful (see *state above)
    Z_WINDOWS_1252_CONVERSION = 14,  // Windows Latin-1: 0x80-0x9F hold the euro sign, quotes...
    Z_UCS2_BE_CONVERSION = 15,       // UCS-2, two bytes big-endian per character, no BOM
    Z_KOI8_R_CONVERSION = 16,        // Cyrillic KOI8-R
    Z_WINDOWS_1251_CONVERSION = 17,  // Cyrillic Windows
    Z_CP866_CONVERSION = 18,         // Cyrillic MS-DOS
};

// The usual substitute: the ASCII control SUB.
constexpr char Z_DEFAULT_SUBSTITUTE = 26;

status_t convert_to_utf8(uint32 srcEncoding, const char* src, int32* srcLen, char* dst,
    int32* dstLen, int32* state, char substitute = Z_DEFAULT_SUBSTITUTE);

status_t convert_from_utf8(uint32 dstEncoding, const char* src, int32* srcLen, char* dst,
    int32* dstLen, int32* state, char substitute = Z_DEFAULT_SUBSTITUTE);
