/*
 * Feeds image bytes piece by piece into a resource and on to the image decoder, copies out the
 * finished frames as RGBA, and reads and writes such frames as PNG. DecodeImageData installs a
 * virtual clock and opens the image layer; Decode then alternates between letting a piece arrive
 * and offering the decoder whatever it has not yet taken. The image is found in the cache by URL,
 * so the resource and the cache calls must all use the same string.
 */
#include "tests/tools/ImageFrames.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "draw/MemoryPixels.h"
#include "foundation/UResourceImp.h"
#include "images/Image.h"
#include "zel/kernel/Clock.h"

namespace {

// Hundredths of a second, the unit of GIF delays.
constexpr bigtime_t kTick = 10'000;
// A decoder that takes nothing for this many ticks with all data there is stuck.
constexpr int32 kMostIdleTicks = 70'000;

// Null or zero-width pixels give an empty 0 by 0 frame. The buffer starts zeroed, so a row that
// ShownRow does not supply stays transparent.
RGBAFrame Snapshot(Pixels* pixels)
{
    RGBAFrame frame;
    if (!pixels || pixels->GetWidth() <= 0)
        return frame;
    frame.width = pixels->GetWidth();
    frame.height = pixels->GetHeight();
    frame.rgba.resize(size_t(frame.width) * size_t(frame.height) * 4);
    auto* shown = dynamic_cast<MemoryPixels*>(pixels);
    for (int32 y = 0; shown && y < frame.height; y++)
        if (const uint8* row = shown->ShownRow(y))
            memcpy(&frame.rgba[size_t(y) * size_t(frame.width) * 4], row, size_t(frame.width) * 4);
    return frame;
}

// The resource the data arrive in, as the resource layer would fill it.
class ArrivingData {
public:
    // Both vectors are kept by reference and must outlive this object. The reference taken on the
    // resource here is given back in the destructor.
    ArrivingData(const std::vector<uint8>& data, const std::vector<long>& pieces)
        : mData(data), mPieces(pieces), mResource(new UResourceImp("file:///decode-image", nullptr, nullptr, nullptr))
    {
        mResource->RefCount(1);
    }
    ~ArrivingData() { mResource->RefCount(-1); }

    // Adds the next piece; false once everything has arrived.
    bool Arrive()
    {
        long size = long(mData.size());
        if (mArrived >= size)
            return false;
        // The lengths repeat and the last piece is cut to fit: 10 bytes with lengths 3 and 5
        // arrive as 3, 5, 2. A length below 1 counts as 1, so each call makes progress.
        long piece = mPieces.empty() ? size : std::max(1L, mPieces[mNextPiece++ % mPieces.size()]);
        piece = std::min(piece, size - mArrived);
        mResource->Write(mData.data() + mArrived, piece, Notify::No);
        mArrived += piece;
        return true;
    }
    long Arrived() const { return mArrived; }
    UResourceImp* Resource() const { return mResource; }

private:
    const std::vector<uint8>& mData;
    const std::vector<long>& mPieces;
    UResourceImp* mResource;
    long mArrived = 0;
    size_t mNextPiece = 0;
};

void Decode(ArrivingData& arriving, const std::vector<uint8>& data, FrameChoice choice, DecodeOutcome& outcome,
    ZVirtualClock& clock)
{
    Image* image = nullptr;
    long position = 0;
    int32 idleTicks = 0;
    int32 framesSeen = 0;
    while (idleTicks < kMostIdleTicks) {
        // The call that delivers the last piece still answers true; only the next one answers
        // false.
        bool more = arriving.Arrive();
        if (!image)
            image = Image::GetImageFromResource(arriving.Resource(), "file:///decode-image");
        // Too few bytes may have arrived to tell the type, so this is an error only once the
        // resource is aborted or nothing more comes.
        if (!image) {
            if (arriving.Resource()->GetStatus() == kStoreAborted || !more) {
                outcome.errorCode = -1;
                outcome.errorName = "unknown image type";
                return;
            }
            continue;
        }
        // Bytes the decoder leaves are offered again: if it takes 3 of 8, the next offer starts at
        // offset 3.
        long used = image->Write(data.data() + position, arriving.Arrived() - position);
        if (used < 0) {
            outcome.errorCode = image->GetDecodeError();
            outcome.errorName = image->GetDecodeErrorName();
            break;
        }
        position += used;
        for (; framesSeen < image->CountFramesDone(); framesSeen++)
            if (choice == FrameChoice::All || outcome.frames.empty())
                outcome.frames.push_back(Snapshot(image->GetPixels()));
        if (choice == FrameChoice::First && !outcome.frames.empty())
            break;
        if (position >= long(data.size()))
            break;
        // With all data there, a decoder taking nothing may be waiting out a frame delay, so
        // virtual time moves on one tick. The longest GIF delay, 65,535 ticks, fits within the
        // limit.
        if (used == 0 && !more) {
            clock.Advance(kTick);
            idleTicks++;
        }
    }
    // Data that end early or are refused still yield the partial picture, but after a refusal
    // decoded stays false because the error code is set.
    if (outcome.frames.empty() && image && image->GetPixels())
        outcome.frames.push_back(Snapshot(image->GetPixels()));
    outcome.decoded = outcome.errorCode == 0 && !outcome.frames.empty();
    if (outcome.errorCode == 0 && outcome.frames.empty()) {
        outcome.errorCode = -2;
        outcome.errorName = "no picture in the data";
    }
}

}  // namespace

DecodeOutcome DecodeImageData(const std::vector<uint8>& data, FrameChoice choice, const std::vector<long>& pieces)
{
    DecodeOutcome outcome;
    ZVirtualClock clock;
    // The clock lives on this stack frame, so it must be uninstalled before returning.
    ZSetClock(&clock);
    Image::Open();
    // The image's handle would hold it; here the driver does, as a consumer would.
    {
        ArrivingData arriving(data, pieces);
        Decode(arriving, data, choice, outcome, clock);
        bool found = false;
        bool error = false;
        if (Image* image = Image::GetImageFromCache("file:///decode-image", found, error)) {
            image->Reference();
            image->Dereference();
        }
        Image::ReferenceCachedImage("file:///decode-image", false);
    }
    ZSetClock(nullptr);
    return outcome;
}

bool ReadFileBytes(const char* path, std::vector<uint8>& data)
{
    FILE* file = fopen(path, "rb");
    if (!file)
        return false;
    data.clear();
    uint8 buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    // fread gives 0 at the end and on an error alike; only ferror tells them apart.
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

bool ReadPNG(const char* path, RGBAFrame& frame)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    // The format must be set before PNG_IMAGE_SIZE, which depends on it: 10 by 4 pixels in RGBA
    // need 160 bytes.
    image.format = PNG_FORMAT_RGBA;
    frame.width = int32(image.width);
    frame.height = int32(image.height);
    frame.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, frame.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

bool WritePNG(const char* path, const RGBAFrame& frame)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(frame.width);
    image.height = png_uint_32(frame.height);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows, so rgba must hold width * height * 4 bytes.
    return png_image_write_to_file(&image, path, 0, frame.rgba.data(), 0, nullptr) != 0;
}
