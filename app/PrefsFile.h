#pragma once
// The settings file: no data of its own, one typed attribute per setting, named by its key.
// Values: a bool is one byte (non-zero is true), an int32 four little-endian bytes, a string its
// characters and a terminating NUL ('CSTR'), a rectangle four little-endian floats (left, top,
// right, bottom).

#include "zel/app/ZMessage.h"

// The largest string value taken from the file; no setting comes near it.
constexpr size_t kMaxPrefStringSize = 64 * 1024;

// Replaces fields of `fields` with the file's attributes of the same name and type. An
// attribute whose name is no field, whose type differs from the field's, or whose size does
// not fit its type (a bool of two bytes, a string without a final NUL or longer than
// kMaxPrefStringSize, a rectangle that is not four finite floats) is passed over and leaves
// the field as it was. The walk ends at the first attribute whose information cannot be read.
// Answers the failure to open the file, else Z_OK.
status_t ReadPrefsFile(const char* path, ZMessage* fields);

// Writes every field of `fields` as an attribute of a new file, together with the attributes
// of the existing file that are no fields, and then puts the new file in place of the old one
// (or of the file a link at `path` points to). On any failure the existing file is left alone.
status_t WritePrefsFile(const char* path, const ZMessage& fields);
