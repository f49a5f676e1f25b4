#include "images/JPEGImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "draw/DrawPort.h"
#include "draw/Pixels.h"
#include "draw/UpdateRegion.h"
#include "images/ImageServices.h"

JPEGImage::JPEGImage()
{
    ZRect bounds(0, 0, 32000, 32000);
    mDecoder = NewJPEGDecoder(&bounds, 0, DrawRowProc, nullptr);
    if (mDecoder)
        mDecoder->userData = this;
}

JPEGImage::~JPEGImage()
{
    if (mDecoder)
        DisposeJPEGDecoder(mDecoder);
}

bool JPEGImage::GetRect(ZRect* rect)
{
    int32 width = mWidth.load();
    if (width == 0)
        return false;
    *rect = ZRect(0, 0, float(width), float(mHeight.load()));
    return true;
}

void JPEGImage::Draw(DrawPort* port, ZRect* dest)
{
    int32 rowsDone = mRowsDone.load();
    if (mWidth.load() == 0 || rowsDone == 0 || !mPixels)
        return;
    ZRect source(0, 0, float(mWidth.load()), float(rowsDone));
    ZRect shown = *dest;
    float height = float(mHeight.load());
    shown.bottom = dest->top + std::floor((float(rowsDone) * (dest->bottom - dest->top) + std::floor(height / 2)) / height);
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
        SetDecodeError(kJPEGNoMemory, JPEGErrorName(kJPEGNoMemory));
        return kImageWriteFailed;
    }
    if (mPause) {
        mPause = false;
        return kImageWriteLater;
    }
    int32 used = WriteScanBytes(data, int32(std::min<long>(length, INT32_MAX - 1)));
    if (mDecoder->frameRead && mWidth.load() == 0) {
        // What the declared size will take, before it is allocated: the pixel buffer, and
        // the coefficients a progressive picture keeps.
        size_t bytes = size_t(JPEGPaddedWidth(mDecoder)) * size_t(JPEGPaddedHeight(mDecoder)) * 4;
        if (mDecoder->progressive)
            for (int32 i = 0; i < mDecoder->frameComps; i++)
                bytes += size_t(mDecoder->mcusPerRow) * size_t(mDecoder->mcuRows) * mDecoder->comps[i].blocksPerMCU * 64 * 2;
        if (!TakeFromBudget(bytes))
            return kImageWriteFailed;
        mHeight = mDecoder->height;
        mWidth = mDecoder->width;
    }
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

// The decoder looks at a 0xFF that ends the scan data in hand again with the byte after it.
// Taken here and handed back in front of the next bytes, it never keeps data that end just
// there from ending (a reader offered bytes it never takes would offer them for ever).
int32 JPEGImage::WriteScanBytes(const uint8* data, int32 length)
{
    std::vector<uint8> joined;
    const uint8* bytes = data;
    int32 count = length;
    bool carried = mCarriedFF;
    if (carried) {
        joined.reserve(size_t(length) + 1);
        joined.push_back(0xFF);
        joined.insert(joined.end(), data, data + length);
        bytes = joined.data();
        count = length + 1;
    }
    int32 used = JPEGWrite(mDecoder, bytes, count);
    if (used < 0)
        return used;
    if (used == count - 1 && bytes[count - 1] == 0xFF && mDecoder->state == 3) {
        mCarriedFF = true;
        return length;
    }
    if (!carried)
        return used;
    if (used == 0)
        return 0;
    mCarriedFF = false;
    return used - 1;
}

bool JPEGImage::SetComplete()
{
    // A scan whose data stopped without its end: an end marker lets the decoder take the
    // bytes it held back for more and draw the rows they give.
    if (mDecoder && mDecoder->state == 3 && !GetError()) {
        static const uint8 kEnd[] = {0xFF, 0xD9};
        if (WriteScanBytes(kEnd, int32(sizeof kEnd)) < 0)
            JPEGDrawChanged(mDecoder);
    }
    return Image::SetComplete();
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
        // The drawing side reads the buffer under the image lock: it is made under it.
        std::unique_ptr<Pixels> pixels = NewImagePixels();
        if (!pixels || !pixels->Create(JPEGPaddedWidth(decoder), JPEGPaddedHeight(decoder), 32))
            return 1;
        if (!Lock())
            return 1;
        mPixels = std::move(pixels);
        Unlock();
    }
    int32 rowsDone = std::max(mRowsDone.load(), JPEGDrawBand(decoder, mPixels.get()));
    mRowsDone = rowsDone;
    if (rowsDone == decoder->height)
        mPixels->Finalize();
    UpdateRegion region;
    if (mPixels->GetUpdate(region))
        Invalidate(region);
    return kJPEGOk;
}
