#pragma once
// Colours, colour spaces, drawing modes and patterns of the interface kit.

#include "zel/support/SupportDefs.h"

struct rgb_color {
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;

    constexpr bool operator==(const rgb_color& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    constexpr bool operator!=(const rgb_color& o) const { return !(*this == o); }
};

constexpr rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
    return rgb_color{red, green, blue, alpha};
}

// Tint factors: 1 keeps the colour, 0 turns it white, 2 black; values between move it
// proportionally toward white (below 1) or black (above 1).
constexpr float Z_LIGHTEN_MAX_TINT = 0.0f;
constexpr float Z_LIGHTEN_2_TINT = 0.4f;
constexpr float Z_LIGHTEN_1_TINT = 0.6f;
constexpr float Z_NO_TINT = 1.0f;
constexpr float Z_DARKEN_1_TINT = 1.15f;
constexpr float Z_DARKEN_2_TINT = 1.3f;
constexpr float Z_DARKEN_MAX_TINT = 2.0f;

// The colour moved toward white or black by the tint factor (clamped to 0..2); alpha is kept.
rgb_color tint_color(rgb_color color, float tint);

// Pixel layouts of bitmaps and screens. The 32-bit spaces store each pixel as the bytes
// B, G, R, X (or A): a little-endian 0xXXRRGGBB word, the same bytes as a Cairo image
// surface on this machine. Z_RGBA32 alpha is straight (colours not multiplied by it).
enum color_space : uint32 {
    Z_NO_COLOR_SPACE = 0,
    Z_RGB32 = 0x0008,
    Z_RGBA32 = 0x2008,
    Z_CMAP8 = 0x0004,  // one byte per pixel: an index into the system colour map
};

// How drawing combines the source with what is already there. Copy and over are 0 and 1,
// the values the program stores and restores.
enum drawing_mode : uint8 {
    Z_OP_COPY = 0,    // source replaces destination
    Z_OP_OVER = 1,    // like copy, but transparent source pixels are skipped
    Z_OP_ERASE = 2,   // source pixels are drawn in the low colour
    Z_OP_INVERT = 3,  // destination colours are inverted where the source draws
    Z_OP_ALPHA = 4,   // source blended by its alpha
};

// An 8 x 8 one-bit pattern: set bits draw in the high colour, clear bits in the low colour.
struct pattern {
    uint8 data[8];
};

constexpr pattern Z_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
constexpr pattern Z_SOLID_LOW = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
constexpr pattern Z_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

// Transparent pixels: the colour-map index that never stands for a colour, and the 32-bit
// colour (alpha 0) that over-mode drawing skips and a view colour that means "never erase".
constexpr uint8 Z_TRANSPARENT_8_BIT = 0xff;
constexpr rgb_color Z_TRANSPARENT_32_BIT = {0x5b, 0x09, 0x5d, 0x00};

// The system colour map: 256 colours, and the index of the nearest colour for every 15-bit
// RGB value ((red >> 3) << 10 | (green >> 3) << 5 | blue >> 3).
struct color_map {
    rgb_color color_list[256];
    uint8 index_map[32768];
};
