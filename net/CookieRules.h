#pragma once
// Which hosts and paths a cookie belongs to, and which domains a server may claim for one.
// Host names are compared without regard to letter case; callers pass them as they came.

#include "zel/support/ZString.h"

// A dotted-quad IPv4 address or an IPv6 address (with or without brackets).
bool IsIPAddress(const char* host);

// Whether the domain is one under which many unrelated parties register names ("com",
// "co.uk", "github.io"): a small built-in list plus the usual second-level forms of
// two-letter country domains ("co.xx", "com.xx", "org.xx", ...).
bool IsPublicSuffix(const char* domain);

// The host is the domain (one leading '.' of the domain ignored) or ends with '.' followed
// by it. An IP address, as host or as domain, matches only itself.
bool DomainMatches(const char* host, const char* domain);

// Whether a server answering for `host` may set a cookie for `domain` (its Domain
// attribute, already stripped of a leading '.'): the host itself always; otherwise a proper
// parent of a host name that has at least two labels and is not a public suffix.
bool DomainAllowed(const char* host, const char* domain);

// The request path equals the cookie path, or starts with it where the cookie path ends
// with '/' or the request path continues with '/'.
bool PathMatches(const char* requestPath, const char* cookiePath);

// The path a cookie without a usable Path attribute gets: the request path up to, not
// including, its last '/', or "/" when that leaves nothing.
ZString DefaultCookiePath(const char* requestPath);

// Text that may stand in one blank-separated field of the cookie file: no blank, no control
// byte, not empty.
bool IsFieldText(const char* text);

// Whether the text holds a control byte (below 0x20, or DEL); a tab counts too.
bool HasControlBytes(const char* text);
