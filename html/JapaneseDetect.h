#pragma once
// Telling the Japanese encodings apart by the bytes of a run of text.

#include "zel/support/SupportDefs.h"

// Z_SHIFT_JIS_CONVERSION, Z_EUC_JP_CONVERSION or Z_ISO_2022_JP_CONVERSION for the first
// byte of the text that only one of them can have there (with the byte after it); 0 when
// no byte tells.
uint32 DetectJapaneseEncoding(const char* text, int32 length);
