// The demo programs draw shapes, text and controls and react to input: offscreen, and with
// SDL on a virtual X display, where what they show must match the offscreen pixels exactly.

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"

namespace {

// Runs a demo's snapshot mode; the demo and `timeout` both bound the run.
int RunDemo(const std::string& environment, const std::string& wrapper, const std::string& snapshot,
            const char* program = KIRAVO_INTERFACE_DEMO)
{
    std::string command = "env " + environment + " timeout -k 5 90 " + wrapper + " '" + program + "' --snapshot '" +
                          snapshot + "' > /dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Png {
    explicit Png(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(surface); }
    bool IsValid() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    uint32_t Pixel(int x, int y) const
    {
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffff;
    }
    cairo_surface_t* surface;
};

bool HasProgram(const char* name)
{
    std::string command = std::string("command -v ") + name + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(Demo, OffscreenItDrawsAndFollowsClicks)
{
    TempDir folder;
    ASSERT_EQ(RunDemo("KIRAVO_DISPLAY=offscreen", "", folder.File("offscreen.png")), 0);
    Png picture(folder.File("offscreen.png"));
    ASSERT_TRUE(picture.IsValid());
    EXPECT_EQ(picture.Width(), 260);
    EXPECT_EQ(picture.Height(), 180);
    EXPECT_EQ(picture.Pixel(5, 5), 0xd8d8d8u) << "panel grey background";
    EXPECT_EQ(picture.Pixel(30, 30), 0x00a000u) << "the clicked rectangle turned green";
    EXPECT_EQ(picture.Pixel(20, 20), 0x000000u) << "its frame";
    EXPECT_EQ(picture.Pixel(190, 40), 0x00c8c8u) << "the clicked ellipse turned cyan";
    EXPECT_EQ(picture.Pixel(190, 70), 0x000000u) << "the mark of the last click";
    EXPECT_EQ(picture.Pixel(141, 21), 0xd8d8d8u) << "outside the ellipse's curve";
}

// Runs the program on both back ends and counts the pixels that differ (-1: they could not
// be compared).
int32_t SdlDifferences(const char* program)
{
    TempDir folder;
    EXPECT_EQ(RunDemo("KIRAVO_DISPLAY=offscreen", "", folder.File("offscreen.png"), program), 0);
    EXPECT_EQ(RunDemo("KIRAVO_DISPLAY=sdl", "xvfb-run -a -s '-screen 0 800x600x24'", folder.File("sdl.png"), program), 0);
    Png offscreen(folder.File("offscreen.png"));
    Png display(folder.File("sdl.png"));
    if (!offscreen.IsValid() || !display.IsValid() || display.Width() != offscreen.Width() ||
        display.Height() != offscreen.Height())
        return -1;
    int32_t differing = 0;
    for (int y = 0; y < offscreen.Height(); y++) {
        for (int x = 0; x < offscreen.Width(); x++)
            differing += display.Pixel(x, y) != offscreen.Pixel(x, y) ? 1 : 0;
    }
    return differing;
}

TEST(Demo, UnderXvfbTheSdlBackEndShowsTheSamePixels)
{
    if (!HasProgram("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(SdlDifferences(KIRAVO_INTERFACE_DEMO), 0);
}

// The controls demo exits with an error unless every control ends up holding what its
// input should have given it, so this also checks their behaviour under SDL.
TEST(Demo, ControlsBehaveAndLookTheSameOnBothBackEnds)
{
    if (!HasProgram("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(SdlDifferences(KIRAVO_CONTROLS_DEMO), 0);
}

}  // namespace
