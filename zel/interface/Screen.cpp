/*
 * Keeps one frame and one colour space for the whole process behind a mutex, so ZScreen objects
 * hold no state and all report the same screen. SetMainScreen checks both values before it stores
 * either.
 */
#include "zel/interface/Screen.h"

#include <cmath>
#include <mutex>

namespace {

constexpr float kMaxScreenSide = 32767;

struct MainScreen {
    std::mutex lock;
    ZRect frame = ZScreen::kDefaultFrame;
    color_space space = Z_RGB32;
};

MainScreen& TheMainScreen()
{
    static MainScreen* sScreen = new MainScreen;  // never freed: late threads may ask
    return *sScreen;
}

bool IsWholePixel(float value)
{
    return std::isfinite(value) && std::floor(value) == value;
}

bool IsScreenFrame(const ZRect& frame)
{
    // Width() is one less than the number of pixels, so a frame from 0 to 32766 still passes with
    // 32767 pixels.
    return IsWholePixel(frame.left) && IsWholePixel(frame.top) && IsWholePixel(frame.right) &&
           IsWholePixel(frame.bottom) && frame.IsValid() && frame.Width() < kMaxScreenSide &&
           frame.Height() < kMaxScreenSide;
}

}  // namespace

ZRect ZScreen::Frame() const
{
    MainScreen& screen = TheMainScreen();
    std::lock_guard<std::mutex> hold(screen.lock);
    return screen.frame;
}

color_space ZScreen::ColorSpace() const
{
    MainScreen& screen = TheMainScreen();
    std::lock_guard<std::mutex> hold(screen.lock);
    return screen.space;
}

uint8 ZScreen::IndexForColor(uint8 red, uint8 green, uint8 blue) const
{
    // The map is indexed by the top five bits of each component: pure red (255, 0, 0) looks up 31
    // << 10, entry 31744.
    return ColorMap()->index_map[((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3)];
}

status_t ZScreen::SetMainScreen(const ZRect& frame, color_space space)
{
    if (!IsScreenFrame(frame) || (space != Z_RGB32 && space != Z_CMAP8))
        return Z_BAD_VALUE;
    MainScreen& screen = TheMainScreen();
    std::lock_guard<std::mutex> hold(screen.lock);
    // Both change under one lock, but Frame and ColorSpace lock separately, so two calls may fall
    // on either side of a change.
    screen.frame = frame;
    screen.space = space;
    return Z_OK;
}
