/*
 * Hands both calls of the cookie seam straight on to Cookie.
 */
#include "net/CookieListJar.h"

#include "net/Cookie.h"

void CookieListJar::Set(URLParser& url, const char* value)
{
    Cookie::Set(url, value);
}

void CookieListJar::Add(URLParser& url, ZString& header)
{
    Cookie::Add(url, header);
}
