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

// Messages the interface kit delivers to windows and views. Mouse messages carry "where"
// (window coordinates), "buttons", "modifiers" and "when"; a mouse-down also "clicks". Key
// messages carry "bytes" (UTF-8), "byte" (int8, the first byte), "key", "raw_char",
// "modifiers" and "when". A wheel message carries "dx" and "dy" (floats, lines).
enum : uint32 {
    Z_KEY_DOWN = '_KYD',
    Z_KEY_UP = '_KYU',
    Z_MOUSE_DOWN = '_MDN',
    Z_MOUSE_UP = '_MUP',
    Z_MOUSE_MOVED = '_MMV',
    Z_MOUSE_WHEEL_CHANGED = '_MWC',
    Z_WINDOW_ACTIVATED = '_ACT',   // "active" bool
    Z_WINDOW_RESIZED = '_WRS',     // "width", "height" floats: the display changed the size
    Z_WINDOW_MOVED = '_WMV',       // "where" point: the display moved the window
    Z_ZOOM = '_WZM',
    Z_MINIMIZE = '_WMN',           // "minimize" bool
    Z_VIEW_UPDATE = '_UPD',        // invalidated areas are waiting to be drawn
};

// Mouse buttons, as bits of "buttons".
enum : uint32 {
    Z_PRIMARY_MOUSE_BUTTON = 0x1,
    Z_SECONDARY_MOUSE_BUTTON = 0x2,
    Z_TERTIARY_MOUSE_BUTTON = 0x4,
};

enum orientation : uint32 {
    Z_HORIZONTAL = 0,
    Z_VERTICAL = 1,
};

// The colours of the user interface.
enum color_which : uint32 {
    Z_PANEL_BACKGROUND_COLOR = 1,
    Z_PANEL_TEXT_COLOR,
    Z_DOCUMENT_BACKGROUND_COLOR,
    Z_DOCUMENT_TEXT_COLOR,
    Z_CONTROL_BACKGROUND_COLOR,
    Z_CONTROL_TEXT_COLOR,
    Z_CONTROL_BORDER_COLOR,
    Z_CONTROL_HIGHLIGHT_COLOR,
    Z_KEYBOARD_NAVIGATION_COLOR,
    Z_SHINE_COLOR,
    Z_SHADOW_COLOR,
    Z_SCROLL_BAR_THUMB_COLOR,
};

struct rgb_color;
// The colour of a user-interface element; black for an unknown one.
rgb_color ui_color(color_which which);

// How text lines up in its view.
enum alignment : uint32 {
    Z_ALIGN_LEFT = 0,
    Z_ALIGN_RIGHT = 1,
    Z_ALIGN_CENTER = 2,
};

// Borders of boxes and scroll views.
enum border_style : uint32 {
    Z_PLAIN_BORDER = 0,
    Z_FANCY_BORDER = 1,
    Z_NO_BORDER = 2,
};
