#pragma once
// What the script binding asks of the application, installed at start-up: the thread
// registry, the dialogs and the cookie list. A missing hook leaves its feature out: no
// registration, a dialog answered by its default button, no cookies.

#include "zel/kernel/OS.h"
#include "zel/support/ZString.h"

struct ScriptHost {
    void (*addThread)(thread_id thread) = nullptr;
    void (*removeThread)(thread_id thread) = nullptr;

    // A synchronous information alert titled "JavaScript" with one "OK" button.
    void (*alert)(const char* message) = nullptr;
    // "OK" and "Cancel"; true for "OK".
    bool (*confirm)(const char* message) = nullptr;
    // "Cancel" and "OK" with a text field holding `result` at first; false for "Cancel",
    // else true with the field's text in `result`.
    bool (*prompt)(const char* message, ZString* result) = nullptr;

    // The cookie request line for the URL ("" when none match), and storing a cookie.
    ZString (*getCookie)(const char* url) = nullptr;
    void (*setCookie)(const char* url, const char* cookie) = nullptr;
};

void InstallScriptHost(const ScriptHost& host);
ScriptHost GetScriptHost();
