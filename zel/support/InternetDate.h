#pragma once
// Dates as HTTP headers and cookies write them, read and written by hand so that the
// process locale never changes the result.

#include "zel/support/SupportDefs.h"
#include "zel/support/ZString.h"

// Seconds since 1970-01-01 00:00:00 UTC for a date in any of these forms:
//   "Sun, 06 Nov 1994 08:49:37 GMT"    (RFC 1123)
//   "Sunday, 06-Nov-94 08:49:37 GMT"   (RFC 850)
//   "Sun Nov  6 08:49:37 1994"         (asctime)
//   "Sun, 06-Nov-1994 08:49:37 GMT"    (the cookie form)
// Names may be in any case, day names may be left out, blanks may be doubled, the seconds
// and the zone may be missing (UTC is assumed). Zones: GMT, UTC, UT, Z, the North American
// zones of RFC 822 and numeric offsets such as "+0100" or "-05:00", also after GMT or UTC.
// Two-digit years 70 to 99 are 19xx, 00 to 69 are 20xx. Dates before 1970 give 0. A text
// that is not such a date, or whose fields are out of range (month 13, 30 February, hour
// 24), gives -1.
int64 ParseInternetDate(const char* text);

// The date in RFC 1123 form in GMT, "Sun, 06 Nov 1994 08:49:37 GMT". Times before 1970 are
// written as 1970 and times after 9999 as the last second of 9999.
ZString FormatInternetDate(int64 seconds);
