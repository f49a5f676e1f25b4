#pragma once
// The test interface of the display: drives windows as a user would, through the back end's
// own input path, steps pulses, and reads the pixels a window shows or writes them to a PNG
// file. Usable with both back ends; every wait is bounded.

#include <memory>
#include <string>
#include <vector>

#include "zel/interface/GraphicsDefs.h"
#include "zel/interface/InterfaceDefs.h"
#include "zel/interface/Point.h"
#include "zel/support/Errors.h"

class ZBitmap;
class ZWindow;
struct WindowChannel;

class DisplayTest {
public:
    static constexpr bigtime_t kDefaultTimeout = 5'000'000;

    // "offscreen" or "sdl".
    static const char* BackEndName();

    // Points are in window coordinates. `buttons` are the buttons held after the event.
    static void MouseDown(ZWindow* window, ZPoint where, uint32 buttons = Z_PRIMARY_MOUSE_BUTTON,
                          uint32 modifiers = 0, int32 clicks = 1);
    static void MouseUp(ZWindow* window, ZPoint where, uint32 buttons = 0, uint32 modifiers = 0);
    static void MouseMoved(ZWindow* window, ZPoint where, uint32 buttons = 0, uint32 modifiers = 0);
    // A press and release of the button at the point. Click and TypeKey may close the window
    // they go to (a menu or a dialog): the window is not touched after the first event.
    static void Click(ZWindow* window, ZPoint where, uint32 button = Z_PRIMARY_MOUSE_BUTTON, uint32 modifiers = 0);
    static void Wheel(ZWindow* window, float dx, float dy);
    // `bytes` is what the key produces: UTF-8 text or one of the special key bytes.
    static void KeyDown(ZWindow* window, const char* bytes, uint32 modifiers = 0, int32 key = 0);
    static void KeyUp(ZWindow* window, const char* bytes, uint32 modifiers = 0, int32 key = 0);
    static void TypeKey(ZWindow* window, const char* bytes, uint32 modifiers = 0);

    // The newest open menu (a pop-up, or one opened from a menu bar, a menu field or another
    // menu), waiting for it to open and draw; null when none opens in time.
    static ZWindow* OpenMenu(bigtime_t timeout = kDefaultTimeout);
    // Waits (real time) until every menu window is gone and has told its owner the menu
    // ended; false when one is still there at the end.
    static bool WaitForMenusToClose(bigtime_t timeout = kDefaultTimeout);
    // Answers the newest open menu as a user would: clicks its item at the index (opening a
    // submenu for an item that has one) and waits until the menu has handled the click.
    static status_t ChooseMenuItem(int32 index, bigtime_t timeout = kDefaultTimeout);

    // Alerts. With the offscreen display, the next alerts to run take these answers (button
    // indices) at once without showing; their texts can be read back, oldest first.
    static void ScriptAlertAnswers(const std::vector<int32>& answers);
    static std::vector<std::string> TakeScriptedAlertTexts();
    // Presses the button at the index of the newest alert that is showing, waiting for one
    // to show.
    static status_t AnswerAlert(int32 index, bigtime_t timeout = kDefaultTimeout);

    // Sends the window one pulse now, whatever its pulse rate.
    static status_t StepPulse(ZWindow* window);
    // Waits until the window has handled everything sent to it before, drawn what was
    // invalidated and shown it on the display.
    static status_t WaitUntilIdle(ZWindow* window, bigtime_t timeout = kDefaultTimeout);
    // The same through the window's channel, which stays valid after the window is gone.
    static status_t WaitUntilIdle(WindowChannel& channel, bigtime_t timeout = kDefaultTimeout);

    // The window's pixels as the display shows them (null when unavailable).
    static std::unique_ptr<ZBitmap> Capture(ZWindow* window, bigtime_t timeout = kDefaultTimeout);
    // One pixel of what the window shows; false outside the window.
    static bool ReadPixel(ZWindow* window, int32 x, int32 y, rgb_color* color);
    static status_t WritePNG(ZWindow* window, const char* path);
    static status_t WritePNG(const ZBitmap& bitmap, const char* path);
    // A pixel of a 32-bit or colour-mapped bitmap, in bitmap coordinates.
    static bool PixelAt(const ZBitmap& bitmap, int32 x, int32 y, rgb_color* color);
};
