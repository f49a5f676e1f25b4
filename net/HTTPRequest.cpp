/*
 * Assembles the complete text of a request in a std::string and hands it over only when finished.
 * The host is checked first, because it is the one value whose refusal stops the whole request;
 * the target is then escaped and optional headers are added if their values pass the control-byte
 * check. A blank line ends the head, and form data, if posted, follows it unchanged.
 */
#include "net/HTTPRequest.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kAccept[] = "Accept: image/gif, image/jpeg, image/pjpeg, image/png, */*\r\n";

bool IsSafeValue(const char* text)
{
    // Bytes are read unsigned, since with a signed char those from 0x80 up would be negative and
    // be refused as control bytes. They are accepted here, as is a tab.
    for (const uint8* at = reinterpret_cast<const uint8*>(text); *at; at++) {
        if (*at < 0x20 && *at != '\t')
            return false;
        if (*at == 0x7F)
            return false;
    }
    return true;
}

bool IsSafeHost(const char* host)
{
    if (!*host)
        return false;
    for (const uint8* at = reinterpret_cast<const uint8*>(host); *at; at++) {
        // Besides blanks and control bytes, this refuses the characters that would end the host
        // part of a URL or mark user information before it.
        if (*at <= 0x20 || *at == 0x7F || *at == '/' || *at == '?' || *at == '#' || *at == '@')
            return false;
    }
    return true;
}

void AppendEscaped(std::string& out, const char* text)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const uint8* at = reinterpret_cast<const uint8*>(text); *at; at++) {
        // '%' passes through, so escapes already in the URL are not escaped twice. A space becomes
        // "%20" and byte 0xE9 becomes "%E9".
        if (*at <= 0x20 || *at >= 0x7F || *at == '#') {
            out.push_back('%');
            out.push_back(kHex[*at >> 4]);
            out.push_back(kHex[*at & 15]);
        } else {
            out.push_back(char(*at));
        }
    }
}

int32 DefaultPort(int32 scheme)
{
    switch (scheme) {
        case kHTTPSScheme:
            return 443;
        case kFTPScheme:
            return 21;
        default:
            return 80;
    }
}

// The name must bring its own colon and space. An unsafe value drops this header alone; the
// request still goes out.
void AppendHeader(std::string& out, const char* name, const ZString& value)
{
    if (value.IsEmpty() || !IsSafeValue(value.String()))
        return;
    out += name;
    out += value.String();
    out += "\r\n";
}

// The cookie list writes its whole line; only its final CR LF may end a line.
void AppendCookieLine(std::string& out, const ZString& line)
{
    std::string text(line.String());
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
        return;
    text.resize(text.size() - 2);
    if (!IsSafeValue(text.c_str()))
        return;
    out += text;
    out += "\r\n";
}

// AppendHeader would drop a credential ending in CR or LF, so trailing line ends are removed
// first. One in the middle remains and still causes the header to be left out.
ZString WithoutLineEnds(const ZString& credential)
{
    std::string text(credential.String());
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return ZString(text.c_str());
}

}  // namespace

ZString HTTPRequestTarget(const URLParser& url, bool viaProxy)
{
    std::string target;
    if (viaProxy) {
        target = url.SchemeText();
        // Only the slashes are added, so the scheme's text has to supply the colon.
        target += "//";
        AppendEscaped(target, url.HostName());
        if (url.HostPort() > 0 && url.HostPort() != DefaultPort(url.Scheme()))
            target += ":" + std::to_string(url.HostPort());
    }
    ZString path;
    url.WriteURL(path, URLWriteMode::PathOnly);
    if (path.IsEmpty())
        target += "/";
    else
        AppendEscaped(target, path.String());
    return ZString(target.c_str());
}

bool BuildHTTPRequest(const HTTPRequestParts& parts, ZString& request)
{
    // The URL pointer is dereferenced unchecked, so the caller must set it; its default is null.
    const URLParser& url = *parts.url;
    if (!IsSafeHost(url.HostName()))
        return false;
    // A headers-only request takes precedence over form data: it becomes HEAD, with no body or
    // content headers.
    bool post = !parts.headersOnly && !parts.formData.IsEmpty();
    std::string out = parts.headersOnly ? "HEAD " : post ? "POST " : "GET ";
    out += HTTPRequestTarget(url, parts.viaProxy).String();
    out += " HTTP/1.1\r\n";
    AppendHeader(out, "User-Agent: ", parts.userAgent);
    out += kAccept;
    // A port other than the scheme's own is part of the host: a server on that port may
    // answer for several sites by this line.
    out += "Host: ";
    // The host is written unescaped here, which is why IsSafeHost must run before anything is
    // built.
    out += url.HostName();
    if (url.HostPort() > 0 && url.HostPort() != DefaultPort(url.Scheme()))
        out += ":" + std::to_string(url.HostPort());
    out += "\r\n";
    AppendHeader(out, "Referer: ", parts.referrer);
    AppendHeader(out, "If-Modified-Since: ", parts.ifModifiedSince);
    AppendHeader(out, "Authorization: Basic ", WithoutLineEnds(parts.authorization));
    if (!parts.cookieLine.IsEmpty())
        AppendCookieLine(out, parts.cookieLine);
    if (post) {
        out += "Content-type: application/x-www-form-urlencoded\r\n";
        out += "Content-length: " + std::to_string(parts.formData.Length()) + "\r\n";
    }
    out += "\r\n";
    // The same Length() gives the announced size and the number of bytes appended, so the two
    // agree.
    if (post)
        out.append(parts.formData.String(), size_t(parts.formData.Length()));
    request = ZString(out.data(), int32(out.size()));
    return true;
}
