#pragma once
// Where windows appear. Two back ends share this interface: "offscreen", which has no
// display at all (windows are back buffers and loopers; the pixels they present are kept for
// tests), and "sdl", which shows windows through SDL2 with SDL's video and events on the
// main thread inside ZApplication::Run. The back end is chosen once, on first use:
// KIRAVO_DISPLAY=offscreen or =sdl decides; otherwise sdl when a display is named in DISPLAY
// or WAYLAND_DISPLAY, else offscreen.

#include <memory>

#include "zel/interface/Rect.h"
#include "zel/support/SupportDefs.h"

class ZBitmap;
class ZCursor;
struct InputEvent;
struct WindowChannel;

class DisplayBackEnd {
public:
    static DisplayBackEnd& Get();
    virtual ~DisplayBackEnd() = default;

    virtual const char* Name() const = 0;

    virtual void WindowCreated(const std::shared_ptr<WindowChannel>& channel) = 0;
    virtual void WindowDeleted(int32 windowId) = 0;
    // The window has changed its wishes (frame, title, visibility, ...) in its channel.
    virtual void WindowChanged(WindowChannel& channel) = 0;

    // Shows the area (window coordinates) of the back buffer: copies it into the channel's
    // presented pixels and lets the back end put them on the display. Called by the window
    // with the window locked.
    void Present(WindowChannel& channel, const ZBitmap& backBuffer, const ZRect& area);

    // Feeds an event through the back end's own input path, as if the user had made it.
    virtual void Inject(WindowChannel& channel, const InputEvent& event) = 0;
    // The window's pixels as the display shows them (waiting at most `timeout` µs for the
    // display); null when they cannot be had.
    virtual std::unique_ptr<ZBitmap> Capture(WindowChannel& channel, bigtime_t timeout);
    // Waits until everything presented so far is on the display; false on time-out.
    virtual bool WaitUntilDisplayed(WindowChannel& channel, bigtime_t timeout);

    virtual void SetCursor(const ZCursor* cursor) = 0;

protected:
    virtual void Presented(WindowChannel& channel) = 0;
};
