#pragma once
// Base64 with the standard alphabet and '=' padding, as HTTP Basic credentials use it.

#include "zel/support/DataIO.h"
#include "zel/support/ZString.h"

// The padded encoding of the bytes; empty for no bytes, or when the result would be too
// long for a ZString (over 1.5 GB of input).
ZString EncodeBase64(const void* data, size_t length);

// Writes the bytes that `text` encodes to `out`. White space anywhere is skipped and missing
// padding is accepted. A character outside the alphabet, data after padding, too much
// padding or a dangling single character give Z_BAD_DATA, with nothing written. A null text
// decodes to nothing. A failing write is returned as the stream's error.
status_t DecodeBase64(const char* text, ZDataIO& out);
