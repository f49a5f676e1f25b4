#pragma once
// A URL as a location object shows it, split into the parts scripts read and set, and put
// together again after a script changed one part; and which navigations a page may start.

#include "zel/support/ZString.h"

struct LocationParts {
    ZString protocol;  // the scheme with its colon ("http:")
    ZString hostname;
    ZString port;      // the explicit port, else the scheme's default; "" without a host
    ZString host;      // hostname, ":" and port; hostname alone without a port
    ZString pathname;
    ZString search;    // "?" and the query, or ""
    ZString hash;      // "#" and the fragment, or ""
    ZString href;
};

LocationParts SplitLocation(const char* href);
// The URL with one part ("protocol", "hostname", "port", "host", "pathname", "search",
// "hash") set to the value; "" when the name is no part.
ZString ReplaceLocationPart(const char* href, const char* part, const char* value);
// Whether a page at `from` may lead to `to`: a page from the network never leads to a local
// file or to the program's own pages.
bool MayNavigate(const char* from, const char* to);
