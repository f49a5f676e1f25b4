#pragma once
// Measures the UTF-8 character at the start of a byte range.

#include <cstddef>

#include "zel/support/SupportDefs.h"

// The length of a well-formed character (1 to 4); 0 when the range ends before the character
// does; minus the number of bytes to skip as one malformed sequence (its longest valid
// prefix, at least one byte) otherwise. Overlong forms, surrogates and values past U+10FFFF
// are malformed.
int32 Utf8SequenceLength(const uint8* bytes, size_t available);
