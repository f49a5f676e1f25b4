#pragma once
// The image code's pixel buffers on this platform: new buffers are ZelPixels that dither when
// the main screen is 8-bit colour-mapped, and translated bitmaps are wrapped in one. The
// application installs these at start-up, with its own answer for "ShowAnimations".

#include "images/ImageServices.h"

// The services with newPixels, wrapBitmap and screenIsColorMapped filled in.
ImageServices ZelImageServices(bool (*showAnimations)());
