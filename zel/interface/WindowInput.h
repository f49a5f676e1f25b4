#pragma once
// Input as the display back ends report it, and its delivery to a window: the pointer state
// in the window's channel is updated at once (so GetMouse sees it even while the window is
// busy), then the event is posted to the window as an interface message.

#include <string>

#include "zel/interface/Point.h"
#include "zel/support/Errors.h"

struct WindowChannel;

struct InputEvent {
    enum class Kind { MouseDown, MouseUp, MouseMoved, Wheel, KeyDown, KeyUp };

    Kind kind = Kind::MouseMoved;
    ZPoint where;            // window coordinates (mouse events)
    uint32 buttons = 0;      // the buttons held after the event
    uint32 modifiers = 0;
    int32 clicks = 1;        // mouse down: 2 for a double click
    float dx = 0, dy = 0;    // wheel, in lines (positive: right and down)
    std::string bytes;       // keys: the UTF-8 bytes the key produces
    int32 key = 0;           // keys: the platform-independent key number
};

// Z_OK, or the messenger's error when the window is gone or its queue is full.
status_t DeliverInput(WindowChannel& channel, const InputEvent& event);
