#pragma once
// The text index of the disk cache, "CacheLog": a header line, one line per cached resource,
// and a trailer line, each ended by LF:
//
//   --Cache Log--
//   lastVisited lastModified expires cacheName URL contentType contentLength usageCount
//   --Cache Log--
//
// Numbers are decimal, times seconds since 1970 (expires -1: valid for this run once
// validated; 2147483647: never). Fields are separated by single spaces, so no text field may
// hold white space. The file comes from disk and may have been tampered with, so every line
// is checked before anything in it is believed: cache names are digits only (a name can never
// reach outside the cache folder), numbers must be whole and in range, and no field may hold
// control bytes.

#include <string>

#include "zel/support/SupportDefs.h"

struct CacheLogEntry {
    int32 lastVisited = 0;
    int32 lastModified = 0;
    int32 expires = 0;
    std::string cacheName;
    std::string url;
    std::string contentType;
    int32 contentLength = 0;
    int32 usageCount = 1;
};

namespace CacheLog {

inline constexpr char kMarker[] = "--Cache Log--";
// Longest line the reader accepts, without its line end, and longest cache name or type.
inline constexpr size_t kMaxLineLength = 8191;
inline constexpr size_t kMaxFieldLength = 255;

// Whether `name` is a name the cache gives its data files: 1 to 255 decimal digits.
bool IsCacheFileName(const char* name);

// One entry line (without its line end) into `entry`; false, leaving `entry` unspecified,
// for the marker lines, for lines of fewer than 7 fields and for any line that fails the
// checks above. A missing or unreadable usage count reads as 1.
bool ParseLine(const char* line, size_t length, CacheLogEntry* entry);

// The entry's line with its LF; false when the entry cannot be written safely (a text field
// that is empty, too long or holds white space or control bytes, or a bad cache name).
bool FormatLine(const CacheLogEntry& entry, std::string* line);

}  // namespace CacheLog

// Takes the next line of `data` into `line` and answers the bytes consumed: the line, its CR
// or LF, and a following LF or CR that differs from it (a CR LF or LF CR pair). Answers 0 (no
// line) when `length` is 0, when there is no CR or LF, or when the only one is the last byte:
// the last line of a file is never returned, so files read this way end with a trailer line.
long NextStr(const char* data, long length, std::string* line);
