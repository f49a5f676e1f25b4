// Any bytes through the JPEG decoder, drawn into a pixel buffer: once whole and once cut at
// points taken from the data. Both must give the same answer, and when that is success, the
// same pixels. (A failing progressive image has drawn whatever it had when it last waited
// for data, which depends on the cuts.)

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/Pixels.h"
#include "images/JPEGDecoder.h"

namespace {

JPEGError DrawRow(JPEGDecoder* decoder)
{
    return JPEGDrawBandInto(decoder, static_cast<Pixels*>(decoder->userData), nullptr);
}

struct Outcome {
    int32 error = 0;
    std::vector<uint8> pixels;
};

// Feeds the data as a consumer does, the next piece arriving whenever the decoder answers 0.
Outcome Decode(const uint8* data, size_t size, size_t step)
{
    Pixels pixels;
    ZRect bounds(0, 0, 32000, 32000);
    JPEGDecoder* decoder = NewJPEGDecoder(&bounds, 0, DrawRow, nullptr);
    decoder->userData = &pixels;
    Outcome outcome;
    size_t start = 0, arrived = std::min(size, step);
    while (decoder->state != 5) {
        int32 used = arrived > start ? JPEGWrite(decoder, data + start, int32(arrived - start)) : 0;
        if (used < 0) {
            outcome.error = used;
            break;
        }
        if (used > int32(arrived - start))
            abort();
        start += size_t(used);
        if (used == 0) {
            if (arrived == size)
                break;
            arrived = std::min(size, arrived + step);
        }
    }
    if (pixels.GetBaseAddr())
        outcome.pixels.assign(pixels.GetBaseAddr(), pixels.GetBaseAddr() + size_t(pixels.GetRowBytes()) * pixels.GetHeight());
    DisposeJPEGDecoder(decoder);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    size_t step = 1 + data[0] * 7;
    Outcome whole = Decode(data + 1, size - 1, size);
    Outcome pieces = Decode(data + 1, size - 1, step);
    if (whole.error != pieces.error || (whole.error == kJPEGOk && whole.pixels != pieces.pixels))
        abort();
    return 0;
}
