#pragma once
// Key codes and modifier bits of keyboard input, as views and menus receive them.

#include "zel/support/SupportDefs.h"

// Bytes of special keys in the "bytes" of a key message (printable keys arrive as UTF-8).
enum : char {
    Z_BACKSPACE = 0x08,
    Z_TAB = 0x09,
    Z_RETURN = 0x0a,
    Z_ENTER = 0x0a,
    Z_HOME = 0x01,
    Z_END = 0x04,
    Z_PAGE_UP = 0x0b,
    Z_PAGE_DOWN = 0x0c,
    Z_FUNCTION_KEY = 0x10,
    Z_ESCAPE = 0x1b,
    Z_LEFT_ARROW = 0x1c,
    Z_RIGHT_ARROW = 0x1d,
    Z_UP_ARROW = 0x1e,
    Z_DOWN_ARROW = 0x1f,
    Z_SPACE = 0x20,
    Z_DELETE = 0x7f,
};

// Modifier bits.
enum : uint32 {
    Z_SHIFT_KEY = 0x1,
    Z_COMMAND_KEY = 0x2,
    Z_CONTROL_KEY = 0x4,
    Z_CAPS_LOCK = 0x8,
    Z_OPTION_KEY = 0x40,
};
