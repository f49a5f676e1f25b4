#include "images/ImageKinds.h"

#include "images/GIFImage.h"

namespace {

Image* NewGIFImage()
{
    return new GIFImage;
}

}  // namespace

// JPEG ("jpeg", "jpg") and PNG ("image/png") come before GIF when their decoders are built,
// so that a type naming both is taken as the former.
const ImageKind kImageKinds[] = {
    {"gif", NewGIFImage},
    {nullptr, nullptr},
};
