// The GIF decoder against giflib in the same run, on a 2000 x 2000 picture of 256 colours
// and on an animation of 50 frames, both made with giflib's encoder at start-up. Our decoder
// writes into an 8-bit pixel buffer as it does for a page; giflib reads every frame into its
// own rasters. Each pair's throughput ratio (ours / giflib's) is printed at the end.

#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include "bench/RateReporter.h"
#include "draw/Pixels.h"
#include "images/CGIF.h"

namespace {

// Serves both directions: the encoder appends to bytes and leaves position alone, while the
// decoder reads from position onwards.
struct Buffer {
    std::vector<uint8> bytes;
    size_t position = 0;
};

int WriteToBuffer(GifFileType* gif, const GifByteType* data, int length)
{
    auto* buffer = static_cast<Buffer*>(gif->UserData);
    buffer->bytes.insert(buffer->bytes.end(), data, data + length);
    // giflib compares this with the length it asked for and takes a smaller number as a write
    // error.
    return length;
}

int ReadFromBuffer(GifFileType* gif, GifByteType* data, int length)
{
    auto* buffer = static_cast<Buffer*>(gif->UserData);
    // Near the end fewer bytes are given than asked: with 10 left and 256 wanted, 10 are copied,
    // and the next call returns 0. Since position cannot pass the size, the subtraction does not
    // wrap.
    size_t n = std::min(size_t(length), buffer->bytes.size() - buffer->position);
    memcpy(data, buffer->bytes.data() + buffer->position, n);
    buffer->position += n;
    return int(n);
}

// A picture with areas of flat colour, gradients and fine detail, as real ones have.
uint8 PixelOf(int x, int y, int frame)
{
    // Each frame moves the pattern 37 pixels to the right, so successive frames differ. cx goes
    // negative at the left edge, and the masks below bring the values back to 0..255.
    int cx = x - 37 * frame;
    // Tiles of 64 x 64 choose the kind of content. In frame 0, (192, 0) has tile sum 3 and is flat
    // 21; (64, 0) has sum 1 and differing 64 bits, so the gradient gives 8; (64, 64) has sum 2 and
    // equal bits, so the detail formula gives 3200 & 255 = 128.
    if ((cx / 64 + y / 64) % 3 == 0)
        return uint8((cx / 64 * 7 + y / 64 * 13) & 255);
    if ((x ^ y) & 64)
        return uint8((cx + y) / 8 & 255);
    return uint8((cx * 31 + y * 17 + ((cx * y) >> 5)) & 255);
}

std::vector<uint8> MakeGIF(int width, int height, int frames)
{
    Buffer buffer;
    int error = 0;
    GifFileType* gif = EGifOpen(&buffer, WriteToBuffer, &error);
    GifColorType colors[256];
    for (int i = 0; i < 256; i++)
        colors[i] = {GifByteType(i), GifByteType(255 - i), GifByteType(i * 7)};
    ColorMapObject* map = GifMakeMapObject(256, colors);
    // Graphics control extensions belong to GIF89a. The version has to be chosen before the screen
    // descriptor, as the file's signature is written with it.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    std::vector<GifPixelType> line(size_t(width), 0);
    for (int f = 0; f < frames; f++) {
        // The control block applies to the image that follows it, so it is written before each
        // frame's descriptor. It leaves the frame in place, with no delay and no transparent
        // colour.
        if (frames > 1) {
            GraphicsControlBlock control{DISPOSE_DO_NOT, false, 0, NO_TRANSPARENT_COLOR};
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        }
        // Every frame covers the whole screen; the null map makes it use the global colours.
        EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++)
                line[size_t(x)] = PixelOf(x, y, f);
            EGifPutLine(gif, line.data(), width);
        }
    }
    // Closing writes the trailer through WriteToBuffer, so the bytes are complete only after it.
    // The map is still ours to free, because giflib keeps its own copy.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return buffer.bytes;
}

const std::vector<uint8>& LargePicture()
{
    // Encoded once, on the first call, which comes before the decoder's timed loop starts.
    static std::vector<uint8> sBytes = MakeGIF(2000, 2000, 1);
    return sBytes;
}

const std::vector<uint8>& Animation()
{
    static std::vector<uint8> sBytes = MakeGIF(400, 300, 50);
    return sBytes;
}

void DecodeOurs(benchmark::State& state, const std::vector<uint8>& bytes)
{
    for (auto _ : state) {
        // A new decoder and pixel buffer each time, so their setup counts in the result, as
        // opening and closing does for giflib.
        CGIF decoder;
        Pixels pixels;
        long position = 0;
        // Write may take fewer bytes than offered, and the rest is offered again. One call that
        // takes nothing is allowed, a second in a row ends the loop: results of 500, 0, 0 bring
        // zeros to 0, 1, 2.
        for (int zeros = 0; position < long(bytes.size()) && zeros < 2;) {
            long used = decoder.Write(bytes.data() + position, long(bytes.size()) - position, &pixels);
            if (used < 0)
                state.SkipWithError("decoding failed");
            position += std::max(0L, used);
            zeros = used == 0 ? zeros + 1 : 0;
        }
        benchmark::DoNotOptimize(pixels.GetBaseAddr());
    }
    // Counts compressed bytes, as DecodeGiflib does, so the ratio of the two rates is the inverse
    // ratio of their times.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void DecodeGiflib(benchmark::State& state, const std::vector<uint8>& bytes)
{
    for (auto _ : state) {
        Buffer buffer{bytes, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&buffer, ReadFromBuffer, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK)
            state.SkipWithError("giflib failed");
        benchmark::DoNotOptimize(gif->SavedImages);
        // Also frees the frames DGifSlurp stored, so memory does not build up over the iterations.
        DGifCloseFile(gif, &error);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// RatioReporter puts these names together from a prefix and "Large" or "Animation"; a renamed
// function needs the same change there.
void BM_KiravoLarge(benchmark::State& state) { DecodeOurs(state, LargePicture()); }
void BM_GiflibLarge(benchmark::State& state) { DecodeGiflib(state, LargePicture()); }
void BM_KiravoAnimation(benchmark::State& state) { DecodeOurs(state, Animation()); }
void BM_GiflibAnimation(benchmark::State& state) { DecodeGiflib(state, Animation()); }
BENCHMARK(BM_KiravoLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KiravoAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibAnimation)->Unit(benchmark::kMillisecond);

// Prints ours as a multiple of giflib's throughput for each pair.
class RatioReporter : public RateReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* pair : {"Large", "Animation"}) {
            double ours = Rate(std::string("BM_Kiravo") + pair);
            double theirs = Rate(std::string("BM_Giflib") + pair);
            // Both rates must be positive, which also rules out dividing by zero. Rates of 300 and
            // 150 print 2: above 1 means Kiravo is faster.
            if (ours > 0 && theirs > 0)
                GetOutputStream() << pair << ": Kiravo / giflib throughput: " << ours / theirs << "\n";
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
