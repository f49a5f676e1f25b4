#pragma once
// Text attributes as the node information and the MIME database keep them: the characters
// and a terminating NUL.

#include <cstddef>

#include "zel/support/Errors.h"
#include "zel/support/SupportDefs.h"

class ZNode;

namespace StringAttrs {

// Copies the text into `buffer` (`size` bytes). A value without its NUL is taken whole;
// one that does not fit is Z_BAD_DATA (the buffer is then left empty).
status_t Read(const ZNode& node, const char* name, char* buffer, size_t size);
// Writes `text` with its NUL; a null text removes the attribute (absent already is fine).
status_t Write(ZNode& node, const char* name, type_code type, const char* text);

}  // namespace StringAttrs
