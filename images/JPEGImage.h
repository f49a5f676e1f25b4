#pragma once
// The image for JPEG data: the JPEG decoder fed by the image consumer, drawing each band of
// rows into a pixel buffer of the padded size as it is decoded. A progressive image takes a
// pause after each scan (its next write takes nothing), with that scan's picture drawn, so
// the page shows it before the next scan is decoded.
//
// Threads: Write and the row callback run on the consumer's thread; GetRect and Draw on the
// drawing thread with the image lock held. The decoder is made with the image and never
// replaced, the pixel buffer is made under the image lock, and the size and the rows done
// are atomics, so the drawing side never reads the decoder's own fields.

#include "images/Image.h"
#include "images/JPEGDecoder.h"

#include <atomic>
#include <memory>

class JPEGImage : public Image {
public:
    JPEGImage();
    ~JPEGImage() override;

    bool GetRect(ZRect* rect) override;
    // Draws the rows decoded so far, scaled into the same share of the destination.
    void Draw(DrawPort* port, ZRect* dest) override;
    bool NeedsBackgroundDrawn() override;
    Pixels* GetPixels() override;
    long Write(const uint8* data, long length) override;
    // The data have stopped: rows the decoder still held back for more data are drawn.
    bool SetComplete() override;

private:
    static JPEGError DrawRowProc(JPEGDecoder* decoder);
    // JPEGWrite, with a 0xFF that ends the data carried to the next write.
    int32 WriteScanBytes(const uint8* data, int32 length);
    JPEGError DrawRow(JPEGDecoder* decoder);

    JPEGDecoder* mDecoder = nullptr;
    std::unique_ptr<Pixels> mPixels;
    bool mPause = false;
    bool mCarriedFF = false;
    std::atomic<int32> mWidth{0};
    std::atomic<int32> mHeight{0};
    std::atomic<int32> mRowsDone{0};
};
