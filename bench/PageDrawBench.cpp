// A large real page laid out and drawn through the screen drawing port in a 1024-pixel-wide
// offscreen window, with offscreen bitmaps on as a browser window has them: the first paint
// (the page read, parsed and laid out, and its first screen of 768 rows drawn) and the full
// draw (every screen of the laid-out page drawn, top to bottom, as a reader scrolling through
// it). The page is the X Input Device Extension Library manual of the Debian package
// libxi-dev (installed with libsdl2-dev), about 280 KB of DocBook HTML.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "document/Document.h"
#include "platform/OffscreenBitmaps.h"
#include "platform/PageView.h"
#include "tests/tools/PageRender.h"
#include "zel/interface/Window.h"
#include "zel/kernel/OS.h"

namespace {

constexpr char kPage[] = "/usr/share/doc/libxi-dev/inputlib.html";
constexpr int32 kWidth = 1024;
constexpr int32 kScreen = 768;

void DrawOffscreen()
{
    system_info machine;
    get_system_info(&machine);
    OffscreenBitmaps::Init(OffscreenBitmaps::kDrawOffscreen, machine);
}

void BM_FirstPaint(benchmark::State& state)
{
    DrawOffscreen();
    for (auto _ : state) {
        std::string error;
        auto page = RenderedPage::FromFile(kPage, kWidth, kScreen, &error);
        if (!page || page->Redraw() != Z_OK) {
            state.SkipWithError(("cannot draw " + std::string(kPage) + " " + error).c_str());
            return;
        }
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullDraw(benchmark::State& state)
{
    DrawOffscreen();
    std::string error;
    auto page = RenderedPage::FromFile(kPage, kWidth, kScreen, &error);
    if (!page) {
        state.SkipWithError(("cannot open " + std::string(kPage) + " " + error).c_str());
        return;
    }
    Document* document = page->GetDocument();
    document->Lock();
    float height = document->GetHeight();
    document->Unlock();
    for (auto _ : state) {
        for (float top = 0; top < height; top += kScreen) {
            page->Window()->Lock();
            page->View()->ScrollTo(ZPoint(0, top));
            page->Window()->Unlock();
            if (page->Redraw() != Z_OK) {
                state.SkipWithError("drawing did not finish");
                return;
            }
        }
    }
    state.counters["page_height"] = height;
    state.counters["screens"] = std::ceil(height / kScreen);
}
BENCHMARK(BM_FullDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    setenv("KIRAVO_DISPLAY", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    OffscreenBitmaps::Cleanup();
    return 0;
}
