// Draws a local HTML page as the screen shows it and writes it as a PNG file: the page is
// laid out at W pixels (800 by default) in an offscreen window as tall as the page (at most
// 20,000 pixels) and drawn through the screen drawing port.
//
//     render-png [--width W] FILE.html OUT.png

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/OffscreenBitmaps.h"
#include "tests/tools/PageRender.h"
#include "zel/interface/DisplayTest.h"
#include "zel/kernel/OS.h"

namespace {

constexpr int32 kDefaultWidth = 800;
constexpr int32 kMaxWidth = 32767;

int Usage()
{
    fprintf(stderr, "usage: render-png [--width W] FILE.html OUT.png\n");
    return 2;
}

bool ParseWidth(const char* text, int32* width)
{
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (!*text || *end || value < 1 || value > kMaxWidth)
        return false;
    *width = int32(value);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int32 width = kDefaultWidth;
    int first = 1;
    if (argc >= 2 && strcmp(argv[1], "--width") == 0) {
        if (argc < 3 || !ParseWidth(argv[2], &width))
            return Usage();
        first = 3;
    }
    if (argc != first + 2)
        return Usage();
    setenv("KIRAVO_DISPLAY", "offscreen", 1);

    system_info machine;
    get_system_info(&machine);
    OffscreenBitmaps::Init(OffscreenBitmaps::kDrawOffscreen, machine);

    std::string error;
    auto page = RenderedPage::FromFile(argv[first], width, 100, &error);
    if (!page) {
        fprintf(stderr, "render-png: %s\n", error.c_str());
        return 1;
    }
    if (page->FitWindowToPage() != Z_OK) {
        fprintf(stderr, "render-png: cannot draw %s\n", argv[first]);
        return 1;
    }
    if (DisplayTest::WritePNG(page->Window(), argv[first + 1]) != Z_OK) {
        fprintf(stderr, "render-png: cannot write %s\n", argv[first + 1]);
        return 1;
    }
    page.reset();
    OffscreenBitmaps::Cleanup();
    return 0;
}
