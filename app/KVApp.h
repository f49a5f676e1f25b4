#pragma once
// The application's process-wide helpers: the switches of the command line, the connection
// manager for work outside any page, the simple alert, byte sizes, the placement of new
// windows, the version strings and the built-in named resources.

#include <atomic>
#include <cstddef>

#include "zel/interface/Rect.h"
#include "zel/support/ZString.h"

class ConnectionManager;

// "--ezdebug": no simple alerts; every URL a document view opens is printed.
extern std::atomic<bool> gEZDebug;
// "--dump": the connection layer prints its socket traffic.
extern std::atomic<bool> gDumpData;
// The connection manager for work outside any page; made once by the application's Init.
extern ConnectionManager* gConnectionMgr;

// Shows an information alert with the text and an "OK" button and waits for it, unless
// gEZDebug is set. Without an installed alert the text goes to standard error, so a user
// without windows (and the tests) still sees it.
void SimpleAlert(const char* text);
using SimpleAlertHook = void (*)(const char* text);
void SetSimpleAlertHook(SimpleAlertHook hook);
SimpleAlertHook GetSimpleAlertHook();
// The alert itself, installed by the application at start-up: an information alert titled
// with the program's name, with "OK". On the application's own thread (which drives the display) it does not wait.
void ShowSimpleAlertWindow(const char* text);

// "1 byte", "%d bytes", "%dK" or "%2.1f MB".
void ByteSizeStr(int32 size, ZString& out);

// Moves a new window's frame clear of the windows already open (25 pixels down and right per
// window in its place), back to the top 50 pixels further right once it passes two thirds of
// the screen, and keeps it on the screen.
void PositionWindowRect(ZRect* frame);
// Centres the frame over the front window, or over the screen when there is none.
void CenterWindowRect(ZRect* frame);

// Version strings, "" until the application has read them.
const char* GetShortVersionString();
const char* GetLongVersionString();
const char* GetVersionNumber();
void ReadVersionStrings();

// The built-in data resource of that name as a block from malloc (the caller frees it), or
// null with size 0.
void* GetNamedResource(const char* name, size_t* size);
