#pragma once
// Reading the lines of an HTTP reply: the status line, header lines and the values the
// transfer acts on. Pure functions of the text, so that tests and the fuzz target can drive
// them without a connection.

#include "zel/support/SupportDefs.h"
#include "zel/support/ZString.h"

struct StatusLine {
    int32 major = 1;
    int32 minor = 0;
    int32 code = 0;
};

// "HTTP/1.1 200 OK" (any reason, or none) or "HTTP 200" (read as version 1.0). The code must
// have three digits; false for anything else.
bool ParseStatusLine(const char* line, StatusLine& status);

// The name up to the first ':' in lower case, cut at its first white space; the value after
// the ':' without white space at either end. A line without ':' is all name.
void SplitHeaderLine(const char* line, ZString& name, ZString& value);

// A Content-Length value: its decimal digits, or -1 when it is not a plain non-negative
// number that fits in 63 bits.
int64 ParseContentLength(const char* value);

// The realm of a Basic challenge in a WWW-Authenticate value (which may list several
// challenges): true with the realm (a quoted string with its escapes undone, or a token) when
// the value holds a Basic challenge with a realm, false otherwise.
bool ParseBasicChallenge(const char* value, ZString& realm);

// Whether any comma-separated element of the value equals the word, ignoring case and
// blanks ("Connection: keep-alive, close" holds "close").
bool HasToken(const char* value, const char* word);
