#pragma once
// The plain-text rendering of an HTML resource: the page is parsed, built and laid out as on
// the screen, at 640 pixels, through a character-grid drawing port, and the grid becomes the
// lines of a new "text/plain" resource.

#include "html/DocumentEncoding.h"
#include "zel/support/SupportDefs.h"

struct BrowserWindow;
class UResourceImp;

// Scripts in a text rendering, run as a window without a screen would run them.
struct TextScripts {
    void* engine = nullptr;
    BrowserWindow* window = nullptr;
    // Called before the document goes: the window lets go of it and of its time-outs.
    void (*release)(BrowserWindow* window) = nullptr;
};

// How long the rendering waits for the parser to finish, in microseconds.
inline constexpr bigtime_t kSaveTextTimeout = 60'000'000;

// A new resource holding the text, with one reference for the caller, or null. Its URL is
// the input's with its last four characters replaced by ".txt".
UResourceImp* SaveHTMLAsText(UResourceImp* html, uint32 encoding = kEncodingDefault,
    bigtime_t timeout = kSaveTextTimeout, const TextScripts* scripts = nullptr);
