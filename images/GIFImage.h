#pragma once
// The image for GIF data: a GIF decoder fed by the image consumer, writing into a pixel
// buffer of its own, drawn by the glyphs' handles. A looping animation has its consumer feed
// the data again from the first byte after each pass.

#include <memory>

#include "images/CGIF.h"
#include "images/Image.h"

class GIFImage : public Image {
public:
    GIFImage();
    ~GIFImage() override;

    bool GetRect(ZRect* rect) override;
    void Draw(DrawPort* port, ZRect* dest) override;
    bool IsTransparent() override;
    bool NeedsBackgroundDrawn() override;
    Pixels* GetPixels() override;
    Image* SetBGInfo(bool hasColor, long color, Image* background, float x, float y) override;
    long Write(const uint8* data, long length) override;
    bool SetComplete() override;
    void SetConsumer(ImageConsumer* consumer) override;
    // Starts over: a new decoder and no pixels, and the consumer reads from the first byte.
    void Reset();

    int32 CountFramesDone() override;

private:
    bool Shown();
    // Asked by the decoder before it allocates: takes from the page's budget what the kind
    // of allocation needs beyond what it already took.
    bool MayAllocate(CGIF::Allocation what, size_t bytes);
    void NewDecoder();

    std::unique_ptr<Pixels> mPixels;
    std::unique_ptr<CGIF> mDecoder;
    ImageConsumer* mConsumer = nullptr;
    // The page's background image, held while the decoder may paint it.
    Image* mBackground = nullptr;
    size_t mTaken[3] = {};
};
