#pragma once
// Reading attribute values as colours and numbers. Nothing here fails visibly: a value
// that cannot be read gives a fixed fallback.

#include "zel/support/SupportDefs.h"

// A colour as 0xRRGGBB, from "#" and hexadecimal digits, six or eight bare hexadecimal
// digits, or a colour name in any case. The letter O is read as a zero in the numeric
// forms and double quotes are ignored. An unknown name gives 0 (black) and a "#" without
// digits -1; digits beyond 32 bits also give -1.
int32 ParseColor(const char* value);

// A number written in decimal, in hexadecimal, or as "#" and hexadecimal digits, made only
// of the characters "#-+%0123456789abcdefABCDEF" up to its end or its first white space.
// Returns false and sets number to -1 when the value is not such a number. relative is
// set for a number that was read from a value holding '%' or beginning with a sign.
// Numbers beyond 32 bits are clamped.
bool ParseNumericValue(const char* value, int32& number, bool& relative);
