#pragma once
// The main screen: its frame, its colour space and the system colour map. Without a display
// (and until a display back end says otherwise) it is 1024 x 768 pixels at 32 bits.

#include "zel/interface/GraphicsDefs.h"
#include "zel/interface/Rect.h"
#include "zel/interface/SystemColors.h"
#include "zel/support/Errors.h"

class ZScreen {
public:
    static constexpr ZRect kDefaultFrame = ZRect(0, 0, 1023, 767);

    ZScreen() = default;

    bool IsValid() const { return true; }
    ZRect Frame() const;
    color_space ColorSpace() const;

    const color_map* ColorMap() const { return system_colors(); }
    // The index of the colour-map entry nearest to the colour (never Z_TRANSPARENT_8_BIT).
    uint8 IndexForColor(uint8 red, uint8 green, uint8 blue) const;
    uint8 IndexForColor(rgb_color color) const { return IndexForColor(color.red, color.green, color.blue); }
    rgb_color ColorForIndex(uint8 index) const { return ColorMap()->color_list[index]; }

    // Sets what the main screen is: the display back end does at start-up, and tests use it
    // to pretend an 8-bit screen. The frame must hold whole pixels, at most 32767 on a side,
    // and the colour space must be Z_RGB32 or Z_CMAP8; otherwise Z_BAD_VALUE and no change.
    static status_t SetMainScreen(const ZRect& frame, color_space space);
};
