#pragma once
// What the image code calls but that is built above it: the platform's pixel buffer and the
// preference "ShowAnimations". Installed at start-up; without them images decode into plain
// memory buffers and animations are shown.

#include <memory>

class Pixels;

struct ImageServices {
    // A new, empty pixel buffer; `dither` asks for one that dithers to the screen's palette.
    std::unique_ptr<Pixels> (*newPixels)(bool dither) = nullptr;
    // Whether the main screen shows 8-bit colour-mapped pixels.
    bool (*screenIsColorMapped)() = nullptr;
    bool (*showAnimations)() = nullptr;
};

// Replaces every service at once; what is installed must outlive its use.
void InstallImageServices(const ImageServices& services);
std::unique_ptr<Pixels> NewImagePixels();
bool ShowAnimations();
