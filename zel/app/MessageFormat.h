#pragma once
// Writing and reading the flattened form of a message, which ZMessage.h describes.

#include <cstddef>

#include "zel/app/MessageFields.h"

namespace MessageFormat {

constexpr size_t kHeaderSize = 20;

// Bytes of the flattened form.
size_t FlattenedSize(const MessageFields& fields);
// Writes the flattened form, `size` = FlattenedSize(fields) bytes, into `out`.
void Write(uint32 what, const MessageFields& fields, size_t size, uint8* out);
// The size a valid header gives for its whole message, or 0 when the header is not valid.
uint32 MessageSize(const uint8* header);
// Reads the flattened message at the start of `data` into what and fields (which are
// overwritten even when it fails). Messages nested more than `nestingLeft` levels deep are
// refused like any other bad data.
status_t Read(const uint8* data, size_t size, int32 nestingLeft, uint32* what, MessageFields* fields);

}  // namespace MessageFormat
