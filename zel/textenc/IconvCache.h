#pragma once
// Opening an iconv descriptor costs far more than a short conversion, and a descriptor may
// not be used by two threads at once, so each thread keeps the descriptors it has opened
// until it ends. A caller resets the descriptor before each use.

#include <iconv.h>

// The calling thread's descriptor from fromCode to toCode, or (iconv_t)-1 when the system
// cannot convert between them. The names must be static strings.
iconv_t CachedIconv(const char* toCode, const char* fromCode);
