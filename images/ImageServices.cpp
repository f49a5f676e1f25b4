#include "images/ImageServices.h"

#include <mutex>

#include "draw/MemoryPixels.h"

namespace {

std::mutex sLock;
ImageServices sServices;

ImageServices Services()
{
    std::lock_guard<std::mutex> lock(sLock);
    return sServices;
}

}  // namespace

void InstallImageServices(const ImageServices& services)
{
    std::lock_guard<std::mutex> lock(sLock);
    sServices = services;
}

std::unique_ptr<Pixels> NewImagePixels()
{
    ImageServices services = Services();
    if (!services.newPixels)
        return std::make_unique<MemoryPixels>();
    bool dither = services.screenIsColorMapped && services.screenIsColorMapped();
    return services.newPixels(dither);
}

bool ShowAnimations()
{
    ImageServices services = Services();
    return services.showAnimations ? services.showAnimations() : true;
}
