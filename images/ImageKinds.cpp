#include "images/ImageKinds.h"

#include "images/GIFImage.h"
#include "images/JPEGImage.h"
#include "images/TranslationKitImage.h"

namespace {

Image* NewGIFImage()
{
    return new GIFImage;
}

Image* NewJPEGImage()
{
    return new JPEGImage;
}

Image* NewTranslationKitImage()
{
    return new TranslationKitImage;
}

}  // namespace

// JPEG and PNG come before GIF, so that a type naming both is taken as the former.
const ImageKind kImageKinds[] = {
    {"jpeg", NewJPEGImage},
    {"jpg", NewJPEGImage},
    {"image/png", NewTranslationKitImage},
    {"gif", NewGIFImage},
    {nullptr, nullptr},
};
