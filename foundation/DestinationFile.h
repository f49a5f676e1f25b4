#pragma once
// Saving a resource's bytes into the file a download names. The file is written out of sight
// and moved into place whole, so a failed or cut-short save never leaves a torn file there.

#include <cstddef>

#include "zel/support/Errors.h"

class ZEntry;

// Copies the file's bytes and its MIME type.
status_t CopyFile(const ZEntry& source, const char* destinationPath);
status_t SaveBytes(const void* bytes, size_t size, const char* destinationPath);
