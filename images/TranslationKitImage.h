#pragma once
// The image for PNG data, which the program does not decode itself: the bytes are collected
// in a memory stream and, once all have arrived, the platform's translation service turns
// them into a bitmap, shown in one step. Data the service cannot read mark the image failed.

#include <memory>

#include "images/Image.h"
#include "zel/support/DataIO.h"

class TranslationKitImage : public Image {
public:
    TranslationKitImage();
    ~TranslationKitImage() override;

    bool GetRect(ZRect* rect) override;
    void Draw(DrawPort* port, ZRect* dest) override;
    bool NeedsBackgroundDrawn() override;
    Pixels* GetPixels() override;
    long Write(const uint8* data, long length) override;
    // Translates the collected data; always true, the one pass is all there is.
    bool SetComplete() override;

private:
    size_t DeclaredBytes() const;
    // Fewer bytes than this are never handed to the service.
    static constexpr off_t_z kMinimumData = 16;

    std::unique_ptr<Pixels> mPixels;
    std::unique_ptr<ZMallocIO> mStream;
};
