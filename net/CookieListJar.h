#pragma once
// The process-wide cookie list behind the transfers' cookie seam.

#include "net/CookieJar.h"

class CookieListJar : public CookieJar {
public:
    void Set(URLParser& url, const char* value) override;
    void Add(URLParser& url, ZString& header) override;
};
