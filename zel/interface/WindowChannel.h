#pragma once
// What a window and the display back end share: the window's messenger, the pointer as the
// display last reported it, what the window wants shown (frame, title, visibility, ...) and
// the pixels last presented. The window fills in its wishes; the back end, which may run on
// another thread, reads them, and keeps the pointer up to date. Everything is guarded by
// `mutex`.

#include <mutex>
#include <string>
#include <vector>

#include "zel/app/ZMessenger.h"
#include "zel/interface/Rect.h"
#include "zel/support/SupportDefs.h"

struct WindowChannel {
    explicit WindowChannel(int32 windowId) : id(windowId) {}

    const int32 id;
    ZMessenger messenger;  // set before the channel is shared
    mutable std::mutex mutex;

    // The pointer in window coordinates.
    ZPoint pointer;
    uint32 buttons = 0;
    uint32 modifiers = 0;

    // The window's wishes.
    ZRect frame;
    std::string title;
    bool shown = false;
    bool minimized = false;
    bool resizable = true;
    bool bordered = true;
    float minWidth = 0, maxWidth = 32767, minHeight = 0, maxHeight = 32767;
    // Grows each time the window asks to come to the front: a stamp from one count shared by
    // every window, so the newest request of several is known.
    uint32 raiseRequests = 0;

    // The presented pixels (0x00RRGGBB words, row after row), their size, and the area
    // presented since the back end last looked.
    std::vector<uint32> screen;
    int32 screenWidth = 0;
    int32 screenHeight = 0;
    ZRect screenDirty;
    uint64 presentCount = 0;
};
