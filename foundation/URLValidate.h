#pragma once
// Completion of an address typed by the user into a URL the browser can fetch.

#include "zel/support/ZString.h"

// Completes `url` in place: a known scheme or "://" keeps it (a bare "http:" gains its
// "//"), "ftp." gets "ftp://", a single word that is no local host name (HostNameResolver)
// becomes "http://www." word ".com" keeping any ":port", and anything else gets "http://".
// False, leaving `url` as it was, only for an empty or all-blank address.
bool ValidateURL(ZString& url);
