#pragma once
// The image for JPEG data: the JPEG decoder fed by the image consumer, drawing each band of
// rows into a pixel buffer of the padded size as it is decoded. A progressive image takes a
// pause after each scan (its next write takes nothing), with that scan's picture drawn, so
// the page shows it before the next scan is decoded.

#include "images/Image.h"
#include "images/JPEGDecoder.h"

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

private:
    static JPEGError DrawRowProc(JPEGDecoder* decoder);
    JPEGError DrawRow(JPEGDecoder* decoder);

    JPEGDecoder* mDecoder = nullptr;
    std::unique_ptr<Pixels> mPixels;
    bool mPause = false;
    int32 mRowsDone = 0;
};
