/*
 * Takes a URL apart into the parts scripts see, and puts it together again with one part changed.
 * SplitLocation and ReplaceLocationPart both begin with Parse; the latter then edits one field of
 * the Pieces and hands them to Join. An empty string from ReplaceLocationPart means the part or
 * value was refused, so callers must test for it before loading. MayNavigate stands apart and
 * compares just the schemes of two addresses. Nothing is kept between calls.
 */
#include "script/LocationParts.h"

#include <cstdlib>
#include <cstring>

#include "foundation/URLParser.h"

namespace {

// 0 means the scheme has no default here, so Join writes out any port above 0.
int32 DefaultPort(int32 scheme)
{
    switch (scheme) {
    case kHTTPScheme: return 80;
    case kHTTPSScheme: return 443;
    case kFTPScheme: return 21;
    case kGopherScheme: return 70;
    case kNNTPScheme: return 119;
    case kTelnetScheme: return 23;
    default: return 0;
    }
}

// Builds a small URL around the protocol so that the parser can name its scheme: "ftp" becomes
// "ftp:", gets "//host/" added, and yields 21. The colon is optional.
int32 DefaultPortOf(const char* protocol)
{
    ZString text(protocol);
    if (!text.IsEmpty() && text[text.Length() - 1] != ':')
        text << ':';
    text << "//host/";
    ZString scheme;
    return DefaultPort(URLParser::ParseScheme(text.String(), scheme));
}

bool HasNetLocation(int32 scheme)
{
    return scheme == kHTTPScheme || scheme == kHTTPSScheme || scheme == kFTPScheme || scheme == kGopherScheme ||
           scheme == kNNTPScheme || scheme == kTelnetScheme || scheme == kFileScheme || scheme == kOtherScheme;
}

// Removes one leading mark at most, so "?a=1" and "a=1" both give "a=1". Null gives "".
ZString Without(const char* value, char lead)
{
    if (value && *value == lead)
        value++;
    return ZString(value ? value : "");
}

bool IsLocalScheme(int32 scheme)
{
    return scheme == kFileScheme || scheme == kKiravoScheme;
}

int32 SchemeOf(const char* url)
{
    ZString scheme;
    return URLParser::ParseScheme(url ? url : "", scheme);
}

// A URL in editable form. A port of 0 means none, and net tells Join to write "//" even when the
// hostname is empty.
struct Pieces {
    int32 scheme = kNoScheme;
    ZString protocol;
    ZString login;  // "user:password@" or ""
    ZString hostname;
    int32 port = 0;
    ZString pathname;
    ZString search;
    ZString hash;
    bool net = false;
};

Pieces Parse(const char* href)
{
    URLParser url;
    url.SetURL(href ? href : "");
    url.ParseNetLocation();
    Pieces pieces;
    pieces.scheme = url.Scheme();
    pieces.protocol = url.SchemeText();
    // A file URL with three slashes has an empty host, so the text itself is searched for "//";
    // otherwise Join would lose those slashes.
    pieces.net = *url.NetLocation() != '\0' || (HasNetLocation(pieces.scheme) && strstr(href ? href : "", "//"));
    if (*url.User()) {
        pieces.login << url.User();
        if (*url.Password())
            pieces.login << ':' << url.Password();
        pieces.login << '@';
    }
    pieces.hostname = url.HostName();
    // A port without a hostname is dropped.
    pieces.port = url.HostPort() > 0 && *url.HostName() ? url.HostPort() : 0;
    pieces.pathname = url.Path();
    // Scripts have no member for parameters, so they stay on the end of the pathname and survive a
    // change to another part.
    if (*url.Params())
        pieces.pathname << ';' << url.Params();
    if (*url.Query())
        pieces.search << '?' << url.Query();
    if (*url.Fragment())
        pieces.hash << '#' << url.Fragment();
    return pieces;
}

ZString Join(const Pieces& pieces)
{
    ZString out(pieces.protocol);
    if (pieces.net) {
        out << "//" << pieces.login << pieces.hostname;
        // The scheme's own port is left out: 80 is not written for "http:", but 8080 is.
        if (pieces.port > 0 && pieces.port != DefaultPortOf(pieces.protocol.String()))
            out << ':' << pieces.port;
        // A script may set "docs/a" as pathname; the slash keeps it from running into the
        // hostname.
        if (!pieces.pathname.IsEmpty() && pieces.pathname[0] != '/')
            out << '/';
    }
    out << pieces.pathname << pieces.search << pieces.hash;
    return out;
}

// Accepts 1 to 65535 with nothing after the digits. "80x", "70000", "0" and "" all give -1.
int32 PortNumber(const char* text)
{
    char* end = nullptr;
    long port = strtol(text ? text : "", &end, 10);
    return port > 0 && port < 65536 && end && *end == '\0' ? int32(port) : -1;
}

}  // namespace

LocationParts SplitLocation(const char* href)
{
    Pieces pieces = Parse(href);
    LocationParts parts;
    parts.protocol = pieces.protocol;
    parts.hostname = pieces.hostname;
    if (pieces.port > 0)
        parts.port << pieces.port;
    parts.host = pieces.hostname;
    if (!parts.port.IsEmpty())
        parts.host << ':' << parts.port;
    parts.pathname = pieces.pathname;
    parts.search = pieces.search;
    parts.hash = pieces.hash;
    // The address is passed on as given, not rejoined, so "href" keeps its login and spelling.
    parts.href = href ? href : "";
    return parts;
}

ZString ReplaceLocationPart(const char* href, const char* part, const char* value)
{
    Pieces pieces = Parse(href);
    ZString name(part ? part : "");
    const char* text = value ? value : "";
    if (name == "protocol") {
        ZString protocol(text);
        if (protocol.IsEmpty())
            return ZString("");
        if (protocol[protocol.Length() - 1] != ':')
            protocol << ':';
        // A port that was the old scheme's default becomes the new scheme's.
        if (pieces.port == DefaultPortOf(pieces.protocol.String()))
            pieces.port = 0;
        pieces.protocol = protocol;
    } else if (name == "hostname") {
        pieces.hostname = text;
        pieces.net = true;
    } else if (name == "port") {
        int32 port = PortNumber(text);
        // Empty text also gives -1 but is allowed, and removes the port.
        if (port < 0 && *text)
            return ZString("");
        pieces.port = port < 0 ? 0 : port;
    } else if (name == "host") {
        const char* colon = strchr(text, ':');
        // "host:8080" sets both fields, and a bad port refuses the whole value. Without a colon
        // the present port stays.
        if (colon) {
            int32 port = PortNumber(colon + 1);
            if (port < 0)
                return ZString("");
            pieces.hostname.SetTo(text, int32(colon - text));
            pieces.port = port;
        } else {
            pieces.hostname = text;
        }
        pieces.net = true;
    } else if (name == "pathname") {
        pieces.pathname = text;
    } else if (name == "search") {
        ZString query = Without(text, '?');
        // An empty query, or a lone "?", removes the search part altogether.
        pieces.search = query.IsEmpty() ? ZString("") : ZString("?") << query;
    } else if (name == "hash") {
        ZString fragment = Without(text, '#');
        pieces.hash = fragment.IsEmpty() ? ZString("") : ZString("#") << fragment;
    } else {
        return ZString("");
    }
    return Join(pieces);
}

// Refuses a move from a remote page to a local scheme and permits all others. A source with no
// scheme, such as an empty address, does not count as remote.
bool MayNavigate(const char* from, const char* to)
{
    int32 source = SchemeOf(from);
    bool remote = source != kNoScheme && !IsLocalScheme(source);
    return !(remote && IsLocalScheme(SchemeOf(to)));
}
