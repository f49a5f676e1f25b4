#pragma once
// Page scripts in the application: one interpreter engine for every document, the browser
// binding with the program's version texts and content types, and the script host (thread
// registry, cookie list, dialogs as alerts). Started once at start-up, stopped at quit after
// the registered threads have been killed.

#include <cstddef>

#include "zel/support/ZString.h"

// The most a page's script heap may hold, from the "ScriptHeapLimit" preference (in MB,
// kept between 16 MB and 4 GB).
inline constexpr int32 kDefaultScriptHeapMegabytes = 256;
inline constexpr int32 kLeastScriptHeapMegabytes = 16;
inline constexpr int32 kMostScriptHeapMegabytes = 4096;
size_t ScriptHeapLimit();

void StartScripts();
void StopScripts();
// The engine documents run their scripts in; null before StartScripts and after StopScripts.
void* PageScriptEngine();

// The cookie list as document.cookie reads and writes it: "name=value; ..." for the URL.
ZString ScriptCookieText(const char* url);
void SetScriptCookie(const char* url, const char* cookie);
