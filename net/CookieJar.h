#pragma once
// The seam between HTTP transfers and the cookie list. The cookie code installs its jar at
// start-up; until then no cookie is stored or sent. Both calls run on transfer threads,
// any number at once.

#include "zel/support/ZString.h"

class URLParser;

class CookieJar {
public:
    virtual ~CookieJar() = default;

    // Stores the value of one "Set-Cookie" header that came with a reply for `url`.
    virtual void Set(URLParser& url, const char* value) = 0;
    // Appends the request's "Cookie: ...\r\n" line for `url` to `header`, or nothing when no
    // cookie matches. A line that holds CR, LF or NUL before its end is dropped by the caller.
    virtual void Add(URLParser& url, ZString& header) = 0;

    // Not owned; null removes the jar. It must outlive every transfer that can reach it.
    static void Install(CookieJar* jar);
    static CookieJar* Installed();
};
