#include "images/TranslationKitImage.h"

#include <cstdint>
#include <cstring>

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

// Complete means sized: whatever waits for the image to be complete (a page settling
// before its last layout) must find its size, so the translation comes first.
// The bytes of the bitmap the data's header declares (PNG's first chunk), so that the page's
// budget is asked before the service allocates them; 0 when the header tells nothing.
size_t TranslationKitImage::DeclaredBytes() const
{
    static const uint8 kHeader[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const auto* bytes = static_cast<const uint8*>(mStream->Buffer());
    if (mStream->BufferLength() < sizeof kHeader + 8 || memcmp(bytes, kHeader, sizeof kHeader) != 0)
        return 0;
    auto big32 = [](const uint8* p) { return size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3]; };
    size_t width = big32(bytes + 16), height = big32(bytes + 20);
    if (width != 0 && height > SIZE_MAX / 4 / width)
        return SIZE_MAX;
    return width * height * 4;
}

bool TranslationKitImage::SetComplete()
{
    if (mPixels || GetError() || !mStream)
        return Image::SetComplete();
    if (!TakeFromBudget(DeclaredBytes()))
        return Image::SetComplete();
    off_t_z size = 0;
    mStream->GetSize(&size);
    // A bitmap of one column or one row has bounds of zero width or height, and is shown.
    ZBitmap* bitmap = size >= kMinimumData ? ZTranslationUtils::GetBitmap(mStream.get()) : nullptr;
    if (bitmap)
        mPixels = WrapImageBitmap(bitmap);
    if (!mPixels) {
        SetDecodeError(-1, "not an image the translation service can read");
        SetError();
        return Image::SetComplete();
    }
    Image::SetComplete();
    UpdateRegion region;
    region.Invalidate(ZRect(0, 0, float(mPixels->GetWidth()), float(mPixels->GetHeight())));
    Invalidate(region);
    return true;
}
