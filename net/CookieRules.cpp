/*
 * Decides by string tests which hosts and paths a cookie fits and which domain a server may name
 * for it. DomainAllowed is the stricter domain test, since it also refuses public suffixes as
 * parents; DomainMatches leaves those out. Both use the same helpers for IP addresses and parent
 * domains, and nothing here keeps state.
 */
#include "net/CookieRules.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// Registries that hand out names directly below themselves, beyond the single labels (which
// are refused anyway) and the country forms below.
constexpr const char* kPublicSuffixes[] = {
    "ac.uk",  "co.uk",   "gov.uk",     "ltd.uk",        "me.uk",        "net.uk",   "org.uk",   "plc.uk",
    "sch.uk", "co.jp",   "ne.jp",      "or.jp",         "ac.jp",        "go.jp",    "com.au",   "net.au",
    "org.au", "edu.au",  "gov.au",     "id.au",         "co.nz",        "org.nz",   "net.nz",   "co.za",
    "gov.za", "com.br",  "com.cn",     "net.cn",        "org.cn",       "co.in",    "co.kr",    "or.kr",
    "com.mx", "com.tw",  "com.tr",     "com.sg",        "com.hk",       "com.ar",   "gouv.fr",  "asso.fr",
    "eu.org", "us.com",  "github.io",  "gitlab.io",     "blogspot.com", "appspot.com", "herokuapp.com",
    "netlify.app", "pages.dev", "workers.dev", "vercel.app", "azurewebsites.net", "cloudfront.net",
    "s3.amazonaws.com",
};

// Second-level labels that, under a two-letter country domain, are registries themselves.
constexpr const char* kCountrySecondLevels[] = {
    "ac", "co", "com", "edu", "gob", "go", "gov", "gouv", "mil", "ne", "net", "nic", "or", "org",
};

bool IsIPv4(const char* host)
{
    int parts = 0;
    const char* p = host;
    while (*p != '\0') {
        if (!isdigit(static_cast<unsigned char>(*p)))
            return false;
        while (isdigit(static_cast<unsigned char>(*p)))
            p++;
        parts++;
        if (*p == '.')
            p++;
    }
    return parts == 4 && p[-1] != '.';
}

bool IsCountrySecondLevel(const char* domain)
{
    const char* dot = strchr(domain, '.');
    if (dot == nullptr || strchr(dot + 1, '.') != nullptr || strlen(dot + 1) != 2)
        return false;
    const size_t labelLength = size_t(dot - domain);
    for (const char* label : kCountrySecondLevels) {
        // The lengths must agree first: compared over two letters alone, "co" would also fit the
        // start of "com".
        if (strlen(label) == labelLength && strncasecmp(domain, label, labelLength) == 0)
            return true;
    }
    return false;
}

// The host ends with '.' followed by the domain.
bool IsSubdomainOf(const char* host, const char* domain)
{
    const size_t hostLength = strlen(host);
    const size_t domainLength = strlen(domain);
    return domainLength > 0 && hostLength > domainLength && host[hostLength - domainLength - 1] == '.' &&
           strcasecmp(host + hostLength - domainLength, domain) == 0;
}

}  // namespace

bool IsIPAddress(const char* host)
{
    return host[0] == '[' || strchr(host, ':') != nullptr || IsIPv4(host);
}

bool IsPublicSuffix(const char* domain)
{
    if (strchr(domain, '.') == nullptr)
        return true;
    for (const char* suffix : kPublicSuffixes) {
        if (strcasecmp(domain, suffix) == 0)
            return true;
    }
    return IsCountrySecondLevel(domain);
}

bool DomainMatches(const char* host, const char* domain)
{
    if (domain[0] == '.')
        domain++;
    if (strcasecmp(host, domain) == 0)
        return domain[0] != '\0';
    return !IsIPAddress(host) && !IsIPAddress(domain) && IsSubdomainOf(host, domain);
}

bool DomainAllowed(const char* host, const char* domain)
{
    // Tested before the suffix rule, so a host that is itself a public suffix or a single label
    // can still set cookies for itself.
    if (domain[0] != '\0' && strcasecmp(host, domain) == 0)
        return true;
    return !IsIPAddress(host) && !IsPublicSuffix(domain) && IsSubdomainOf(host, domain);
}

bool PathMatches(const char* requestPath, const char* cookiePath)
{
    const size_t length = strlen(cookiePath);
    if (length == 0 || strncmp(requestPath, cookiePath, length) != 0)
        return false;
    const char next = requestPath[length];
    // "/docs" fits "/docs" and "/docs/a" but not "/docsearch"; "/docs/" fits whatever follows it.
    return next == '\0' || next == '/' || cookiePath[length - 1] == '/';
}

ZString DefaultCookiePath(const char* requestPath)
{
    const char* lastSlash = strrchr(requestPath, '/');
    // "/a/b.html" gives "/a" and "/index.html" gives "/". A path without a slash passes the first
    // test, so its null lastSlash is not used.
    if (requestPath[0] != '/' || lastSlash == requestPath)
        return ZString("/");
    return ZString(requestPath, int32(lastSlash - requestPath));
}

bool IsFieldText(const char* text)
{
    if (text[0] == '\0')
        return false;
    return strchr(text, ' ') == nullptr && !HasControlBytes(text);
}

bool HasControlBytes(const char* text)
{
    // Read as unsigned, since with a signed char the bytes from 0x80 up would be negative and
    // count as control bytes.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0'; p++) {
        if (*p < 0x20 || *p == 0x7F)
            return true;
    }
    return false;
}
