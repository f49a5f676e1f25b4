/*
 * Chooses the display back end and holds the pixel path both kinds share. Present copies the
 * changed part of a window's back buffer into its channel, then calls Presented to let the back
 * end show it; Capture reads the same channel pixels back. The channel's mutex guards those
 * pixels, their size and the dirty area.
 */
#include "zel/interface/DisplayBackEnd.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zel/interface/Bitmap.h"
#include "zel/interface/OffscreenBackEnd.h"
#include "zel/interface/SdlBackEnd.h"
#include "zel/interface/WindowChannel.h"
#include "zel/interface/WindowInput.h"

namespace {

bool HasValue(const char* name)
{
    const char* value = getenv(name);
    // A variable set to an empty string counts as unset.
    return value != nullptr && value[0] != '\0';
}

DisplayBackEnd* MakeBackEnd()
{
    const char* choice = getenv("KIRAVO_DISPLAY");
    if (choice != nullptr && strcmp(choice, "offscreen") == 0)
        return new OffscreenBackEnd;
    // An explicit "sdl" works without either display variable, and "offscreen" above wins even
    // when a display is named. An unknown choice is ignored, leaving the decision to the display
    // variables.
    if ((choice != nullptr && strcmp(choice, "sdl") == 0) || HasValue("DISPLAY") || HasValue("WAYLAND_DISPLAY"))
        return new SdlBackEnd;
    return new OffscreenBackEnd;
}

}  // namespace

DisplayBackEnd& DisplayBackEnd::Get()
{
    static DisplayBackEnd* sBackEnd = MakeBackEnd();  // never freed: window threads outlive main
    return *sBackEnd;
}

void DisplayBackEnd::Present(WindowChannel& channel, const ZBitmap& backBuffer, const ZRect& area)
{
    int32 width = backBuffer.Bounds().IntegerWidth() + 1;
    int32 height = backBuffer.Bounds().IntegerHeight() + 1;
    // Cairo may still hold drawing back; it must reach memory before the bits are read directly.
    cairo_surface_flush(backBuffer.CairoSurface());
    {
        std::lock_guard<std::mutex> hold(channel.mutex);
        ZRect copy = area & ZRect(0, 0, width - 1, height - 1);
        // A new size throws the old pixels away, so the whole buffer is copied whatever area was
        // asked for.
        if (channel.screenWidth != width || channel.screenHeight != height) {
            channel.screen.assign(size_t(width) * size_t(height), 0xffffff);
            channel.screenWidth = width;
            channel.screenHeight = height;
            copy = ZRect(0, 0, width - 1, height - 1);
        }
        // An area outside the buffer ends here, without counting a present or telling the back
        // end.
        if (!copy.IsValid())
            return;
        const uint8* bits = static_cast<const uint8*>(backBuffer.Bits());
        // Right and bottom are inclusive: from 10 to 19 is 10 pixels, or 40 bytes a row.
        int32 left = int32(copy.left), count = int32(copy.right) - left + 1;
        for (int32 y = int32(copy.top); y <= int32(copy.bottom); y++) {
            const uint8* row = bits + int64(y) * backBuffer.BytesPerRow() + left * 4;
            memcpy(&channel.screen[size_t(y) * size_t(width) + size_t(left)], row, size_t(count) * 4);
        }
        // Areas add up until the dirty rectangle is cleared, so several presents can be shown in
        // one go.
        channel.screenDirty = channel.screenDirty.IsValid() ? (channel.screenDirty | copy) : copy;
        channel.presentCount++;
    }
    // Called with the mutex released, since std::mutex cannot be locked twice by the same thread.
    Presented(channel);
}

std::unique_ptr<ZBitmap> DisplayBackEnd::Capture(WindowChannel& channel, bigtime_t)
{
    std::lock_guard<std::mutex> hold(channel.mutex);
    // Nothing has been presented yet, so there is no picture to give.
    if (channel.screenWidth == 0)
        return nullptr;
    auto bitmap = std::make_unique<ZBitmap>(ZRect(0, 0, channel.screenWidth - 1, channel.screenHeight - 1), Z_RGB32);
    if (!bitmap->IsValid())
        return nullptr;
    uint8* bits = static_cast<uint8*>(bitmap->Bits());
    for (int32 y = 0; y < channel.screenHeight; y++) {
        memcpy(bits + int64(y) * bitmap->BytesPerRow(), &channel.screen[size_t(y) * size_t(channel.screenWidth)],
               size_t(channel.screenWidth) * 4);
    }
    // The pixels were written behind cairo's back, so it must drop anything it has cached of them.
    cairo_surface_mark_dirty(bitmap->CairoSurface());
    return bitmap;
}

bool DisplayBackEnd::WaitUntilDisplayed(WindowChannel&, bigtime_t)
{
    // Without a display to wait for, presented pixels count as displayed at once.
    return true;
}

void OffscreenBackEnd::Inject(WindowChannel& channel, const InputEvent& event)
{
    DeliverInput(channel, event);
}
