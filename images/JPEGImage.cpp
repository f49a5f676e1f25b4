#include "images/JPEGImage.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "draw/DrawPort.h"
#include "draw/Pixels.h"
#include "draw/UpdateRegion.h"
#include "images/ImageServices.h"

JPEGImage::JPEGImage() = default;

JPEGImage::~JPEGImage()
{
    if (mDecoder)
        DisposeJPEGDecoder(mDecoder);
}

bool JPEGImage::GetRect(ZRect* rect)
{
    if (!mDecoder || mDecoder->width == 0)
        return false;
    *rect = ZRect(0, 0, float(mDecoder->width), float(mDecoder->height));
    return true;
}

void JPEGImage::Draw(DrawPort* port, ZRect* dest)
{
    if (!mDecoder || mDecoder->mcusPerRow == 0 || mRowsDone == 0 || !mPixels)
        return;
    ZRect source(0, 0, float(mDecoder->width), float(mRowsDone));
    ZRect shown = *dest;
    float height = float(mDecoder->height);
    shown.bottom = dest->top + std::floor((float(mRowsDone) * (dest->bottom - dest->top) + std::floor(height / 2)) / height);
    port->DrawPixels(mPixels.get(), source, shown, PixelTransfer::Opaque, DrawCompletion::Asynchronous);
}

bool JPEGImage::NeedsBackgroundDrawn()
{
    return false;
}

Pixels* JPEGImage::GetPixels()
{
    return mPixels.get();
}

long JPEGImage::Write(const uint8* data, long length)
{
    if (!mDecoder) {
        ZRect bounds(0, 0, 32000, 32000);
        mDecoder = NewJPEGDecoder(&bounds, 0, DrawRowProc, nullptr);
        if (!mDecoder) {
            SetDecodeError(kJPEGNoMemory, JPEGErrorName(kJPEGNoMemory));
            return kImageWriteFailed;
        }
        mDecoder->userData = this;
    }
    if (mPause) {
        mPause = false;
        return kImageWriteLater;
    }
    int32 used = JPEGWrite(mDecoder, data, int32(std::min<long>(length, INT32_MAX)));
    if (used >= 0 && mDecoder->progressive && mDecoder->state == 2) {
        mPause = true;
        if (JPEGError error = JPEGDrawChanged(mDecoder))
            used = error;
    }
    if (used < 0) {
        SetDecodeError(used, JPEGErrorName(used));
        return kImageWriteFailed;
    }
    return used;
}

JPEGError JPEGImage::DrawRowProc(JPEGDecoder* decoder)
{
    auto* image = static_cast<JPEGImage*>(decoder->userData);
    return image ? image->DrawRow(decoder) : 1;
}

// After each band: the pixel buffer is made on the first (at the padded size), the band's
// rows go into it, and the rows it changed are shown.
JPEGError JPEGImage::DrawRow(JPEGDecoder* decoder)
{
    if (!mPixels) {
        mPixels = NewImagePixels();
        if (!mPixels || !mPixels->Create(JPEGPaddedWidth(decoder), JPEGPaddedHeight(decoder), 32)) {
            mPixels.reset();
            return 1;
        }
    }
    mRowsDone = std::max(mRowsDone, JPEGDrawBand(decoder, mPixels.get()));
    if (mRowsDone == decoder->height)
        mPixels->Finalize();
    UpdateRegion region;
    if (mPixels->GetUpdate(region))
        Invalidate(region);
    return kJPEGOk;
}
