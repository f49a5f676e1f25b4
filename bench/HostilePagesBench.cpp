// Pages of hostile content, whose time and memory must stay within their bounds: four
// progressive JPEGs declaring 8000 x 8000 and four animated GIFs declaring a 4096 x 4096
// screen on one page (a few hundred bytes each); lines and rules billions of pixels long
// drawn into a window-sized bitmap; and a script that fills its heap without end. Each
// reports the memory the process holds at the end of the work ("rss_MB") and is marked an
// error when that or its time passes the bound.

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "images/GIFImage.h"
#include "images/ImageBudget.h"
#include "images/JPEGImage.h"
#include "kits/scriptease/ScriptEase.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/View.h"

namespace {

constexpr double kMostMB = 400;

double ResidentMB()
{
    long pages = 0, resident = 0;
    FILE* file = fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    if (fscanf(file, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    fclose(file);
    return double(resident) * 4096 / (1 << 20);
}

void Segment(std::vector<uint8>& out, uint8 marker, const std::vector<uint8>& body)
{
    out.insert(out.end(), {0xFF, marker, uint8((body.size() + 2) >> 8), uint8(body.size() + 2)});
    out.insert(out.end(), body.begin(), body.end());
}

std::vector<uint8> HostileJPEG(int32 side)
{
    std::vector<uint8> out = {0xFF, 0xD8};
    std::vector<uint8> quant = {0};
    quant.insert(quant.end(), 64, 1);
    Segment(out, 0xDB, quant);
    Segment(out, 0xC2, {8, uint8(side >> 8), uint8(side), uint8(side >> 8), uint8(side), 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0});
    std::vector<uint8> dc = {0x00, 1};
    dc.insert(dc.end(), 16, 0);
    Segment(out, 0xC4, dc);
    Segment(out, 0xDA, {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 0, 0});
    out.insert(out.end(), 200, 0x00);
    return out;
}

// Screen, global table of two colours, a looping animation of two one-pixel frames.
std::vector<uint8> HostileGIF(int32 side)
{
    std::vector<uint8> out = {'G', 'I', 'F', '8', '9', 'a', uint8(side), uint8(side >> 8), uint8(side), uint8(side >> 8),
        0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    const uint8 loop[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    out.insert(out.end(), loop, loop + sizeof loop);
    for (int frame = 0; frame < 2; frame++) {
        const uint8 control[] = {0x21, 0xF9, 4, 0x04, 0, 0, 0, 0};
        const uint8 image[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0};
        out.insert(out.end(), control, control + sizeof control);
        out.insert(out.end(), image, image + sizeof image);
    }
    out.push_back(0x3B);
    return out;
}

void WriteAll(Image& image, const std::vector<uint8>& data)
{
    long position = 0;
    while (position < long(data.size())) {
        long used = image.Write(data.data() + position, long(data.size()) - position);
        if (used <= 0)
            return;
        position += used;
    }
}

void BM_HostilePictures(benchmark::State& state)
{
    std::vector<uint8> jpeg = HostileJPEG(8000);
    std::vector<uint8> gif = HostileGIF(4096);
    double most = 0;
    for (auto _ : state) {
        auto budget = std::make_shared<ImageBudget>();
        std::vector<std::unique_ptr<Image>> page;
        for (int i = 0; i < 4; i++) {
            page.push_back(std::make_unique<JPEGImage>());
            page.push_back(std::make_unique<GIFImage>());
        }
        for (size_t i = 0; i < page.size(); i++) {
            page[i]->SetBudget(budget);
            WriteAll(*page[i], i % 2 ? gif : jpeg);
            page[i]->SetComplete();
        }
        most = std::max(most, ResidentMB());
    }
    state.counters["rss_MB"] = most;
    if (most > kMostMB)
        state.SkipWithError("the page's pictures hold more than their bound");
}
BENCHMARK(BM_HostilePictures)->Unit(benchmark::kMillisecond)->Iterations(3);

// Straight and slanted lines far longer than the bitmap, as a rule or a picture's bevel of
// the largest size asks.
void BM_HugeLines(benchmark::State& state)
{
    ZBitmap bitmap(ZRect(0, 0, 1023, 767), Z_RGB32, Z_BITMAP_ACCEPTS_VIEWS);
    auto* view = new ZView(bitmap.Bounds(), "lines", 0, 0);
    bitmap.AddChild(view);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bitmap.Lock();
        view->StrokeLine(ZPoint(10, -2e9f), ZPoint(10, 2e9f));
        view->StrokeLine(ZPoint(-2e9f, 10), ZPoint(2e9f, 10));
        view->StrokeLine(ZPoint(0, 0), ZPoint(2e9f, 2e9f));
        view->StrokeLine(ZPoint(2e9f, -2e9f), ZPoint(-2e9f, 2e9f));
        bitmap.Unlock();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["rss_MB"] = ResidentMB();
    if (seconds / double(state.iterations()) > 0.5 || ResidentMB() > kMostMB)
        state.SkipWithError("drawing a huge line costs more than the window it shows in");
}
BENCHMARK(BM_HugeLines)->Unit(benchmark::kMillisecond)->Iterations(5);

// A script filling its heap is stopped at the heap's bound.
void BM_ScriptFillingItsHeap(benchmark::State& state)
{
    jseEngineRecord* engine = jseInitializeEngine();
    double most = 0;
    for (auto _ : state) {
        jseExternalLinkParameters parameters;
        jseContext context = jseInitializeExternalLink(engine, nullptr, &parameters, "window");
        {
            jseTemporaryScope scope(context);
            jseVariable result = nullptr;
            jseInterpret(context, "var a = []; for (;;) a.push(new Array(1e6))", &result);
            most = std::max(most, ResidentMB());
        }
        jseTerminateExternalLink(context);
    }
    jseTerminateEngine(engine);
    state.counters["rss_MB"] = most;
    if (most > kMostMB)
        state.SkipWithError("the script's heap passed its bound");
}
BENCHMARK(BM_ScriptFillingItsHeap)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
