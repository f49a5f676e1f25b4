#include "images/GIFImage.h"

#include "draw/DrawPort.h"
#include "draw/Pixels.h"
#include "draw/UpdateRegion.h"
#include "images/ImageConsumer.h"
#include "images/ImageServices.h"

GIFImage::GIFImage()
{
    NewDecoder();
}

void GIFImage::NewDecoder()
{
    mDecoder = std::make_unique<CGIF>();
    mDecoder->SetAllocationCheck([this](CGIF::Allocation what, size_t bytes) { return MayAllocate(what, bytes); });
}

// A new decoder (Reset) makes the same allocations again: each kind is paid for once, at
// its largest.
bool GIFImage::MayAllocate(CGIF::Allocation what, size_t bytes)
{
    size_t& taken = mTaken[what];
    if (bytes <= taken)
        return true;
    bool taking = what == CGIF::kPixelBuffer ? TakeFromBudget(bytes - taken) : TryTakeFromBudget(bytes - taken);
    if (!taking)
        return false;
    taken = bytes;
    return true;
}

GIFImage::~GIFImage()
{
    if (mBackground)
        mBackground->Dereference();
}

bool GIFImage::GetRect(ZRect* rect)
{
    return mDecoder->GetRect(rect);
}

// Rows have arrived and the buffer's bounds are known.
bool GIFImage::Shown()
{
    ZRect rect(0, 0, -1, -1);
    mDecoder->GetRect(&rect);
    return mPixels && rect.bottom != 0 && mDecoder->GetMaxYPos() != 0;
}

void GIFImage::Draw(DrawPort* port, ZRect* dest)
{
    if (!Shown())
        return;
    ZRect rect;
    mDecoder->GetRect(&rect);
    bool opaque = !IsTransparent() && Complete();
    port->DrawPixels(mPixels.get(), rect, *dest, opaque ? PixelTransfer::Opaque : PixelTransfer::Masked,
        mDecoder->IsAnimating() ? DrawCompletion::Synchronous : DrawCompletion::Asynchronous);
}

bool GIFImage::IsTransparent()
{
    int32 rgb = 0;
    return mPixels && mPixels->GetTransparentColor(&rgb);
}

bool GIFImage::NeedsBackgroundDrawn()
{
    return Shown() && IsTransparent() && mDecoder->IsAnimating();
}

Pixels* GIFImage::GetPixels()
{
    return mPixels.get();
}

// The decoder takes the new background before the old one is let go, so a buffer being
// filled from the old one never outlives it.
Image* GIFImage::SetBGInfo(bool hasColor, long color, Image* background, float x, float y)
{
    if (background == this)
        background = nullptr;
    Image* old = nullptr;
    if (background != mBackground) {
        if (background)
            background->Reference();
        old = mBackground;
        mBackground = background;
    }
    mDecoder->SetBG(hasColor, color, mBackground ? mBackground->GetPixels() : nullptr, x, y);
    return old;
}

// Until the buffer has its size, the image's readers (who hold its lock) would see it being
// made: those first writes take the lock. Later rows are written without it.
long GIFImage::Write(const uint8* data, long length)
{
    bool sized = mPixels && mPixels->GetWidth() > 0;
    if (!sized)
        Lock();
    if (!mPixels)
        mPixels = NewImagePixels();
    long used = mDecoder->Write(data, length, mPixels.get());
    if (!sized)
        Unlock();
    if (used < 0 && GetDecodeError() != kImageOverBudget)
        SetDecodeError(mDecoder->GetError(), CGIF::ErrorName(mDecoder->GetError()));
    UpdateRegion region;
    if (mPixels->GetUpdate(region))
        Invalidate(region);
    return used;
}

bool GIFImage::SetComplete()
{
    Image::SetComplete();
    if (ShowAnimations() && !GetError() && mDecoder->LoopAnimation()) {
        if (!mConsumer)
            return true;
        mDecoder->Restart();
        mConsumer->Reset();
        return false;
    }
    mConsumer = nullptr;
    return true;
}

int32 GIFImage::CountFramesDone()
{
    return mDecoder->FramesDone();
}

void GIFImage::SetConsumer(ImageConsumer* consumer)
{
    mConsumer = consumer;
}

void GIFImage::Reset()
{
    Lock();
    NewDecoder();
    mPixels.reset();
    Unlock();
    if (mConsumer)
        mConsumer->Reset();
}
