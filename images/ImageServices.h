#pragma once
// What the image code calls but that is built above it: the platform's pixel buffer (new, or
// around a finished bitmap) and the preference "ShowAnimations". Installed at start-up; without them images decode into plain
// memory buffers and animations are shown.

#include <memory>

#include "draw/Pixels.h"

class ZBitmap;

struct ImageServices {
    // A new, empty pixel buffer, dithering to the screen's palette or not.
    std::unique_ptr<Pixels> (*newPixels)(Dither dither) = nullptr;
    // Whether the main screen shows 8-bit colour-mapped pixels.
    bool (*screenIsColorMapped)() = nullptr;
    bool (*showAnimations)() = nullptr;
    // A pixel buffer showing a finished bitmap, which it then owns.
    std::unique_ptr<Pixels> (*wrapBitmap)(ZBitmap* bitmap) = nullptr;
};

// Replaces every service at once; what is installed must outlive its use.
void InstallImageServices(const ImageServices& services);
// The services installed now (for start-up checks).
ImageServices GetImageServices();
std::unique_ptr<Pixels> NewImagePixels();
bool ShowAnimations();
// A pixel buffer that shows the finished 32-bit bitmap and owns it (without the platform's,
// one of plain memory that copied it); null when the buffer cannot be made.
std::unique_ptr<Pixels> WrapImageBitmap(ZBitmap* bitmap);
