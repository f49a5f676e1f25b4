// Any bytes through the GIF decoder: once in one block and once cut into pieces whose sizes
// the input chooses. Both must end the same way (frames finished, error) with the same
// pixels shown; no input may crash, hang or write outside the buffer.
//
// Input: one byte seeding the piece sizes, then the file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "draw/MemoryPixels.h"
#include "images/CGIF.h"
#include "zel/kernel/Clock.h"

namespace {

// Frames wait for their delay on this clock; a decoder that takes nothing moves it past
// any delay a file can ask for.
ZVirtualClock gClock;
constexpr bigtime_t kPastAnyDelay = 700'000'000;

struct Result {
    int32 frames = 0;
    CGIF::Error error = CGIF::kNoError;
};

Result Decode(const uint8* data, size_t size, uint8 seed, MemoryPixels& pixels)
{
    CGIF decoder;
    size_t position = 0;
    size_t arrived = seed ? 0 : size;
    uint32 state = seed;
    int stalls = 0;
    while (position < size && stalls < 4) {
        if (arrived < size) {
            state = state * 1103515245u + 12345u;
            arrived = std::min(size, arrived + 1 + (state >> 16) % 64);
        }
        long used = decoder.Write(data + position, long(arrived - position), &pixels);
        if (used < 0)
            break;
        position += size_t(used);
        if (used == 0 && arrived == size) {
            gClock.Advance(kPastAnyDelay);
            stalls++;
        } else if (used > 0) {
            stalls = 0;
        }
    }
    return {decoder.FramesDone(), decoder.GetError()};
}

bool SameShown(MemoryPixels& a, MemoryPixels& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int32 y = 0; y < a.GetHeight(); y++)
        if (memcmp(a.ShownRow(y), b.ShownRow(y), size_t(a.GetWidth()) * 4) != 0)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    ZSetClock(&gClock);
    MemoryPixels whole;
    MemoryPixels pieces;
    Result a = Decode(data + 1, size - 1, 0, whole);
    Result b = Decode(data + 1, size - 1, uint8(data[0] | 1), pieces);
    if (a.frames != b.frames || a.error != b.error || !SameShown(whole, pieces))
        abort();
    return 0;
}
