/*
 * Supplies pixel buffers and the animation preference through installed functions, with a fallback
 * for each one left null. Every call works on its own copy of the services, so the function it
 * tests is the one it calls even if others are installed meanwhile.
 */
#include "images/ImageServices.h"

#include "draw/MemoryPixels.h"
#include "foundation/HookSlot.h"
#include "zel/interface/Bitmap.h"

namespace {

HookSlot<ImageServices> sServices;

ImageServices Services()
{
    return sServices.Get();
}

}  // namespace

void InstallImageServices(const ImageServices& services)
{
    sServices.Install(services);
}

ImageServices GetImageServices()
{
    return Services();
}

std::unique_ptr<Pixels> NewImagePixels()
{
    ImageServices services = Services();
    if (!services.newPixels)
        return std::make_unique<MemoryPixels>();
    bool mapped = services.screenIsColorMapped && services.screenIsColorMapped();
    return services.newPixels(mapped ? Dither::Yes : Dither::No);
}

bool ShowAnimations()
{
    ImageServices services = Services();
    return services.showAnimations ? services.showAnimations() : true;
}

namespace {

// Copies a B, G, R, X bitmap into a memory buffer, row by staged row of X, R, G, B.
std::unique_ptr<Pixels> CopyBitmap(const ZBitmap& bitmap)
{
    auto pixels = std::make_unique<MemoryPixels>();
    // Bounds are inclusive: a right edge of 99 from a left edge of 0 gives a width of 100.
    int32 width = int32(bitmap.Bounds().Width()) + 1, height = int32(bitmap.Bounds().Height()) + 1;
    if (bitmap.ColorSpace() != Z_RGB32 || !pixels->Create(width, height, 32))
        return nullptr;
    for (int32 y = 0; y < height; y++) {
        const uint8* in = static_cast<const uint8*>(bitmap.Bits()) + size_t(y) * size_t(bitmap.BytesPerRow());
        uint8* out = pixels->GetLineAddr(y);
        // The bytes 10, 20, 30, 255 become 0, 30, 20, 10: the colours are reversed and the unused
        // byte is set to 0.
        for (int32 x = 0; x < width; x++, in += 4, out += 4)
            out[0] = 0, out[1] = in[2], out[2] = in[1], out[3] = in[0];
        pixels->EndLine(y);
    }
    return pixels;
}

}  // namespace

std::unique_ptr<Pixels> WrapImageBitmap(ZBitmap* bitmap)
{
    ImageServices services = Services();
    if (services.wrapBitmap)
        return services.wrapBitmap(bitmap);
    // Ownership passes in on this path too: the bitmap is deleted on return, whether or not the
    // copy succeeded.
    std::unique_ptr<ZBitmap> owned(bitmap);
    return CopyBitmap(*owned);
}
