#pragma once
// What an address typed into the location field, or dropped on it, opens.

#include "zel/support/ZString.h"

inline constexpr int32 kMaxTypedURLBytes = 1024;

// The typed text made fit to open: control characters dropped, blanks trimmed at both ends,
// at most kMaxTypedURLBytes, inner blanks as %20, an absolute path as an escaped file: URL.
// Empty when there is nothing to open, and for any "javascript:" address (of any case, with
// control characters hidden inside): typed text never runs a script.
ZString TypedURL(const char* typed);

// A file dropped on the window: its escaped file: URL.
ZString DroppedFileURL(const char* path);
