#pragma once
// Small string helpers shared across the program.

#include "zel/support/ZString.h"

// Frees `old` with the C allocator and returns a new copy of `text` from it; null when
// `text` is null or the copy cannot be made. `text` may point into `old`.
char* SetStr(char* old, const char* text);

// White space here is space, tab, line feed, vertical tab, form feed and carriage return.
void CropTrailingSpace(ZString& string);
void CropLeadingSpace(ZString& string);
