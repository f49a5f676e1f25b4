/*
 * Fills the image code's service table with functions that build or wrap ZelPixels and report an
 * 8-bit screen.
 */
#include "platform/ZelImageServices.h"

#include "platform/ZelPixels.h"
#include "zel/interface/Screen.h"

namespace {

std::unique_ptr<Pixels> NewPixels(Dither dither)
{
    return std::make_unique<ZelPixels>(dither);
}

std::unique_ptr<Pixels> WrapBitmap(ZBitmap* bitmap)
{
    return std::make_unique<ZelPixels>(bitmap);
}

bool ScreenIsColorMapped()
{
    // The screen is asked at each call, so the answer follows a change of colour depth.
    return ZScreen().ColorSpace() == Z_CMAP8;
}

}  // namespace

ImageServices ZelImageServices(bool (*showAnimations)())
{
    ImageServices services;
    services.newPixels = NewPixels;
    services.wrapBitmap = WrapBitmap;
    services.screenIsColorMapped = ScreenIsColorMapped;
    services.showAnimations = showAnimations;
    return services;
}
