#pragma once
// Handing URLs of schemes the browser does not fetch itself (ftp links among them, news,
// mail, telnet and the like) to the application the system prefers for them.

#include "zel/support/ZString.h"

// True when another application took the URL: the preferred handler of its scheme's URL
// type, or for mailto, when that fails, the preferred e-mail application. This program
// itself, when registered as the handler, does not count.
bool LaunchExternalURLHandler(const ZString& url);
