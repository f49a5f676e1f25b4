#pragma once
// The system colour map that 8-bit colour-mapped bitmaps and screens index into:
//   0 to 31     greys from black to white in steps of 8 (index 31 is pure white);
//   32 to 247   the colour cube 32 + 36 r + 6 g + b, each of r, g, b from 0 to 5 standing
//               for 0, 51, 102, 153, 204, 255; the six places where r = g = b (greys the
//               ramp already has) hold extra colours instead;
//   248 to 254  more extra colours (page link and HTML named colours);
//   255         Z_TRANSPARENT_8_BIT, which no colour maps to.
// The inverse table holds, for each 15-bit cell (r5, g5, b5), the index of the colour nearest
// to (8 r5, 8 g5, 8 b5), the value dithering rounds to. Every colour lies in a cell of its
// own, so each colour finds its own index back.

#include "zel/interface/GraphicsDefs.h"

// Built on first use; never changes afterwards.
const color_map* system_colors();
