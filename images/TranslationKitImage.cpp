#include "images/TranslationKitImage.h"

#include "draw/DrawPort.h"
#include "draw/Pixels.h"
#include "draw/UpdateRegion.h"
#include "images/ImageServices.h"
#include "zel/translation/TranslationUtils.h"

TranslationKitImage::TranslationKitImage() = default;

TranslationKitImage::~TranslationKitImage() = default;

bool TranslationKitImage::GetRect(ZRect* rect)
{
    if (!mPixels)
        return false;
    *rect = ZRect(0, 0, float(mPixels->GetWidth()), float(mPixels->GetHeight()));
    return true;
}

void TranslationKitImage::Draw(DrawPort* port, ZRect* dest)
{
    ZRect rect(0, 0, -1, -1);
    if (!mPixels || !GetRect(&rect) || rect.bottom == 0)
        return;
    port->DrawPixels(mPixels.get(), rect, *dest, Complete() ? PixelTransfer::Opaque : PixelTransfer::Masked,
        DrawCompletion::Asynchronous);
}

bool TranslationKitImage::NeedsBackgroundDrawn()
{
    return false;
}

Pixels* TranslationKitImage::GetPixels()
{
    return mPixels.get();
}

long TranslationKitImage::Write(const uint8* data, long length)
{
    if (!mStream)
        mStream = std::make_unique<ZMallocIO>();
    ssize_t written = mStream->Write(data, size_t(length));
    return written < 0 ? long(kImageWriteFailed) : long(written);
}

bool TranslationKitImage::SetComplete()
{
    Image::SetComplete();
    if (mPixels || GetError() || !mStream)
        return true;
    off_t_z size = 0;
    mStream->GetSize(&size);
    // A bitmap of one column or one row has bounds of zero width or height, and is shown.
    ZBitmap* bitmap = size >= kMinimumData ? ZTranslationUtils::GetBitmap(mStream.get()) : nullptr;
    if (bitmap)
        mPixels = WrapImageBitmap(bitmap);
    if (!mPixels) {
        SetDecodeError(-1, "not an image the translation service can read");
        SetError();
        return true;
    }
    UpdateRegion region;
    region.Invalidate(ZRect(0, 0, float(mPixels->GetWidth()), float(mPixels->GetHeight())));
    Invalidate(region);
    return true;
}
