// The JPEG decoder on a 4000 x 3000 picture, baseline and progressive (4:2:0, quality 85),
// against libjpeg-turbo decoding the same files in the same run. The files are made at start
// with libjpeg-turbo from a generated picture of gradients, edges and noise. Both decoders
// write 32-bit pixels into a buffer made once. The ratio of the two speeds is printed at the
// end (1 means as fast as libjpeg-turbo).

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include "bench/RatioReporter.h"
#include "draw/Pixels.h"
#include "images/JPEGDecoder.h"

namespace {

// Times two JPEG decoders on the same in-memory files. One generated picture is encoded twice,
// baseline and progressive, and one body per decoder takes a flag that picks the file. Encoding
// happens on the first request for a file, ahead of the timed loops. Each body reports pixels as
// items, and main hands the resulting rate to the reporter, which pairs the benchmarks by name.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

std::vector<uint8> MakePicture()
{
    std::vector<uint8> rgb(size_t(kWidth) * kHeight * 3);
    uint32 noise = 1;
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            // The fixed seed and unsigned wraparound give the same noise in every run, so speeds
            // are measured on the same picture.
            noise = noise * 1664525 + 1013904223;
            // The top four bits give 0 to 15, so grain runs from -8 to 7.
            int grain = int(noise >> 28) - 8;
            double wave = 40 * std::sin(x * 0.013) * std::cos(y * 0.021);
            bool edge = ((x / 97) + (y / 61)) % 5 == 0;
            uint8* p = &rgb[(size_t(y) * kWidth + x) * 3];
            // Red needs the clamp: at x = 3999 on an edge, 100 + 99 + 60 is already 259 with no
            // wave or grain, and would wrap to 3 as a byte.
            p[0] = uint8(std::clamp(int(100 + x * 100 / kWidth + wave) + grain + (edge ? 60 : 0), 0, 255));
            p[1] = uint8(std::clamp(int(80 + y * 120 / kHeight - wave) + grain, 0, 255));
            p[2] = uint8(std::clamp(int(160 - wave / 2) + grain - (edge ? 70 : 0), 0, 255));
        }
    }
    return rgb;
}

std::vector<uint8> Encode(bool progressive)
{
    static const std::vector<uint8> picture = MakePicture();
    jpeg_compress_struct c;
    jpeg_error_mgr error;
    // The standard handler exits the process on a fatal error, so the calls below have no checks.
    // It must be set before the compressor is created.
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    // Starting from null makes libjpeg allocate the buffer and enlarge it as needed; it stays the
    // caller's to free.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; quality and progression then
    // alter these defaults.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8*>(&picture[size_t(c.next_scanline) * kWidth * 3]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The pointer and size are final only after jpeg_finish_compress.
    std::vector<uint8> file(out, out + size);
    free(out);
    return file;
}

const std::vector<uint8>& File(bool progressive)
{
    // Both files are made on the first call, whichever is asked for.
    static const std::vector<uint8> baseline = Encode(false);
    static const std::vector<uint8> stepwise = Encode(true);
    return progressive ? stepwise : baseline;
}

JPEGError DrawRow(JPEGDecoder* decoder)
{
    return JPEGDrawBandInto(decoder, static_cast<Pixels*>(decoder->userData), nullptr);
}

void Kiravo(benchmark::State& state, bool progressive)
{
    const std::vector<uint8>& file = File(progressive);
    Pixels pixels;
    for (auto _ : state) {
        ZRect bounds(0, 0, 32000, 32000);
        JPEGDecoder* decoder = NewJPEGDecoder(&bounds, 0, DrawRow, nullptr);
        // DrawRow casts this back to Pixels, so it must be set before decoding starts.
        decoder->userData = &pixels;
        if (JPEGDecodeImage(decoder, file.data(), int32(file.size())) != kJPEGOk)
            state.SkipWithError("decoding failed");
        DisposeJPEGDecoder(decoder);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

void LibjpegTurbo(benchmark::State& state, bool progressive)
{
    const std::vector<uint8>& file = File(progressive);
    std::vector<uint8> pixels(size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        jpeg_decompress_struct d;
        jpeg_error_mgr error;
        d.err = jpeg_std_error(&error);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, file.data(), file.size());
        jpeg_read_header(&d, TRUE);
        // jpeg_read_header chooses a default output format, so this override must come between it
        // and jpeg_start_decompress.
        d.out_color_space = JCS_EXT_XRGB;
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW rows[8];
            // Near the bottom the spare pointers repeat the last row: from scanline 2996, entries
            // 4 to 7 would be rows 3000 to 3003, past the buffer, and become 2999.
            for (int i = 0; i < 8; i++)
                rows[i] = &pixels[size_t(std::min<unsigned>(d.output_scanline + i, kHeight - 1)) * kWidth * 4];
            // May deliver fewer than 8 rows; the loop relies on output_scanline, which the library
            // advances.
            jpeg_read_scanlines(&d, rows, 8);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

void BM_KiravoBaseline(benchmark::State& state) { Kiravo(state, false); }
void BM_LibjpegTurboBaseline(benchmark::State& state) { LibjpegTurbo(state, false); }
void BM_KiravoProgressive(benchmark::State& state) { Kiravo(state, true); }
void BM_LibjpegTurboProgressive(benchmark::State& state) { LibjpegTurbo(state, true); }
BENCHMARK(BM_KiravoBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegTurboBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KiravoProgressive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegTurboProgressive)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // These strings must match the benchmark function names: a name with no recorded rate counts
    // as 0, and its ratio is left out without a message.
    RatioReporter reporter("items_per_second",
        {{"Baseline: Kiravo / libjpeg-turbo speed", "BM_KiravoBaseline", "BM_LibjpegTurboBaseline"},
            {"Progressive: Kiravo / libjpeg-turbo speed", "BM_KiravoProgressive", "BM_LibjpegTurboProgressive"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
