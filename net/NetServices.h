#pragma once
// What the network layer needs from the application above it: the error texts and the list
// of content types the browser shows (both in the program's strings), two preferences, the
// version for the User-Agent line and the simple alert. The application installs them at
// start-up. Until then the transfers work with plain defaults: empty texts, no type that can
// be shown (so only downloads store a body), three connections, no alerts.

#include "net/NetResult.h"
#include "zel/support/ZString.h"

enum class NetErrorKind { UnknownHost, Refused, FileNotFound, Generic, Timeout, Unauthorized };

struct NetServices {
    // The template of an error text, with one "%s" for the host (or path); null for none.
    const char* (*errorTemplate)(NetErrorKind kind) = nullptr;
    // The index-th type the browser shows itself, null past the end of the list.
    const char* (*canHandleType)(int32 index) = nullptr;
    // The preference "MaxConnections".
    int32 (*maxConnections)() = nullptr;
    // The preference "BrowserString": the User-Agent when not empty.
    ZString (*browserString)() = nullptr;
    // The User-Agent used when "BrowserString" is empty: a format whose "%s" takes the version.
    const char* defaultBrowserString = "";
    const char* versionNumber = "";
    // Shows a simple alert; may return before the user closes it. Null shows nothing.
    void (*simpleAlert)(const char* text) = nullptr;
};

// Replaces every service at once; what is installed must outlive its use.
void InstallNetServices(const NetServices& services);
NetServices GetNetServices();
