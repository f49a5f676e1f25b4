#pragma once
// The seam through which the cookie list asks the application what to do with a cookie it
// has not seen before: the preference "CookieOption" and, when that says to ask, the
// question to the user. The application installs its policy at start-up; while none is
// installed every new cookie is accepted (the preference's default).

#include "zel/support/SupportDefs.h"

// The values of the preference "CookieOption".
enum CookieOption : int32 {
    kCookieAcceptAll = 0,
    kCookieRejectAll = 1,
    kCookieAsk = 2,
};

enum class CookieAnswer { Accept, Reject };

class CookiePolicy {
public:
    virtual ~CookiePolicy() = default;

    // The current "CookieOption"; values other than the three above mean accept.
    virtual int32 CookieOption() = 0;
    // Asks the user whether to accept a cookie for that domain and path, and waits for the
    // answer. The cookie list is not locked meanwhile, and only one question is asked at a
    // time.
    virtual CookieAnswer AskToAccept(const char* domain, const char* path) = 0;
};
