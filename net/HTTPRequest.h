#pragma once
// The bytes of one HTTP/1.1 request. Nothing from a URL, a header value or a credential can
// end a line early: the request target is percent-escaped, and a Host, Referer,
// Authorization or Cookie value holding CR, LF or another control byte is refused (the Host)
// or left out (the others).

#include "foundation/URLParser.h"
#include "zel/support/ZString.h"

struct HTTPRequestParts {
    const URLParser* url = nullptr;
    // Through a proxy the target is the whole URL, without user, password or fragment.
    bool viaProxy = false;
    bool headersOnly = false;
    ZString userAgent;  // the value alone
    ZString referrer;
    ZString ifModifiedSince;  // the date text, or empty
    ZString authorization;    // the Basic credential, or empty
    ZString cookieLine;       // "Cookie: ...\r\n" as the cookie list wrote it, or empty
    ZString formData;         // posted when not empty
};

// False (with nothing built) when the URL's host cannot go into a Host line.
bool BuildHTTPRequest(const HTTPRequestParts& parts, ZString& request);

// The request target: the path with parameters and query ("/" when empty), or through a
// proxy "scheme://host[:port]" before it; bytes that cannot stand in a request line are
// percent-escaped.
ZString HTTPRequestTarget(const URLParser& url, bool viaProxy);
