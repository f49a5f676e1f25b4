#pragma once
// The texts of failed transfers and the rules that decide, by content type, whether a body
// is worth storing and whether its type is checked against the data.

#include "net/NetResult.h"
#include "zel/support/ZString.h"

class URLParser;

// The error text for a failed transfer of `url`: the template of the code filled with the
// URL's host name ("" when it has none), or with its path for kNetFileNotFound. A reason
// (given, or the code's own, such as a reply too long to read) follows in parentheses.
ZString CreateErrorMessage(NetResult code, const URLParser& url, const char* reason = nullptr);

// The type names a plug-in ("application/x-shockwave-flash" anywhere in it).
bool IsPluginType(const char* type);
// The browser shows the type itself: a plug-in type, or one that equals (case matters) a type
// of the installed list.
bool CanHandleFile(const char* type);
// The type is to be checked against the first data: no type, a type that can be shown and
// is no plug-in type, or the package type.
bool ShouldSniffType(const char* type);
