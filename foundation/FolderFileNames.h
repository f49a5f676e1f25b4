#pragma once
// Names in watched folders. Record names often come from outside text (page titles, URLs),
// so they are made into one harmless entry name before use; relative names handed to a
// watcher must stay inside its folder.

#include "zel/support/ZString.h"

// The longest cleaned name in bytes: room is left for the " N" that makes a name unique.
constexpr int32 kMaxRecordNameLength = 232;

// `text` as one entry name: '/' becomes '_', control bytes are dropped and the rest is cut
// to kMaxRecordNameLength bytes without splitting a UTF-8 sequence. Null, "." and ".."
// give the empty name (the caller then picks a name of its own).
ZString CleanRecordName(const char* text);

// Whether `path` is relative and stays inside its folder: not empty, not starting with
// '/', and no component empty, "." or "..".
bool IsInsideFolder(const char* path);
