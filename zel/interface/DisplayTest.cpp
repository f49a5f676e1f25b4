/*
 * Lets tests act as the user and look at the result: it injects input events through the display
 * back end, waits for windows to settle and reads pixels back. Input goes through a window's
 * channel, which can outlive the window, because a click may close the very menu or alert it lands
 * on. A typical test injects, calls WaitUntilIdle and then captures or reads pixels. Menus and
 * alerts come and go on their own threads, so they are polled for, and locked by address before
 * they are touched.
 */
#include "zel/interface/DisplayTest.h"

#include <algorithm>
#include <cairo.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "zel/app/ZMessage.h"
#include "zel/interface/Alert.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/Button.h"
#include "zel/interface/DisplayBackEnd.h"
#include "zel/interface/Menu.h"
#include "zel/interface/MenuWindow.h"
#include "zel/interface/SystemColors.h"
#include "zel/interface/Window.h"
#include "zel/interface/WindowChannel.h"
#include "zel/interface/WindowInput.h"

namespace {

constexpr uint32 kSynchronize = '_SYN';

void Inject(ZWindow* window, const InputEvent& event)
{
    // Input for a null window is dropped silently; the callers report nothing.
    if (window != nullptr)
        DisplayBackEnd::Get().Inject(*window->Channel(), event);
}

InputEvent MouseEvent(InputEvent::Kind kind, ZPoint where, uint32 buttons, uint32 modifiers)
{
    InputEvent event;
    event.kind = kind;
    event.where = where;
    event.buttons = buttons;
    event.modifiers = modifiers;
    return event;
}

InputEvent KeyEvent(InputEvent::Kind kind, const char* bytes, uint32 modifiers, int32 key)
{
    InputEvent event;
    event.kind = kind;
    // Null bytes become an empty string, for keys identified by their code alone.
    event.bytes = bytes != nullptr ? bytes : "";
    event.modifiers = modifiers;
    event.key = key;
    return event;
}

// Injects the events in turn through the window's channel, read once: the first event may
// close the window (a key or click that answers a menu or a dialog) before the last is sent.
void InjectAll(WindowChannel& channel, std::initializer_list<InputEvent> events)
{
    for (const InputEvent& event : events)
        DisplayBackEnd::Get().Inject(channel, event);
}

void InjectAll(ZWindow* window, std::initializer_list<InputEvent> events)
{
    if (window == nullptr)
        return;
    // This reference keeps the channel alive through all the events, even if the first one ends
    // the window.
    std::shared_ptr<WindowChannel> channel = window->Channel();
    InjectAll(*channel, events);
}

// A click at the centre of the rectangle, through the channel of a window that may go away.
void ClickCentre(WindowChannel& channel, ZRect frame)
{
    // The centre may fall between pixels: a frame (10, 20, 109, 39) gives (59.5, 29.5).
    ZPoint centre((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    InjectAll(channel, {MouseEvent(InputEvent::Kind::MouseMoved, centre, 0, 0),
                        MouseEvent(InputEvent::Kind::MouseDown, centre, Z_PRIMARY_MOUSE_BUTTON, 0),
                        MouseEvent(InputEvent::Kind::MouseUp, centre, 0, 0)});
}

}  // namespace

const char* DisplayTest::BackEndName()
{
    return DisplayBackEnd::Get().Name();
}

void DisplayTest::MouseDown(ZWindow* window, ZPoint where, uint32 buttons, uint32 modifiers, int32 clicks)
{
    InputEvent event = MouseEvent(InputEvent::Kind::MouseDown, where, buttons, modifiers);
    // The click count is taken as given, not worked out from timing: a double click is simulated
    // by passing 2.
    event.clicks = clicks;
    Inject(window, event);
}

void DisplayTest::MouseUp(ZWindow* window, ZPoint where, uint32 buttons, uint32 modifiers)
{
    Inject(window, MouseEvent(InputEvent::Kind::MouseUp, where, buttons, modifiers));
}

void DisplayTest::MouseMoved(ZWindow* window, ZPoint where, uint32 buttons, uint32 modifiers)
{
    Inject(window, MouseEvent(InputEvent::Kind::MouseMoved, where, buttons, modifiers));
}

void DisplayTest::Click(ZWindow* window, ZPoint where, uint32 button, uint32 modifiers)
{
    // The pointer moves there first, as a real one would, so the window sees it arrive before the
    // press.
    InjectAll(window, {MouseEvent(InputEvent::Kind::MouseMoved, where, 0, modifiers),
                       MouseEvent(InputEvent::Kind::MouseDown, where, button, modifiers),
                       MouseEvent(InputEvent::Kind::MouseUp, where, 0, modifiers)});
}

void DisplayTest::Wheel(ZWindow* window, float dx, float dy)
{
    InputEvent event;
    event.kind = InputEvent::Kind::Wheel;
    event.dx = dx;
    event.dy = dy;
    Inject(window, event);
}

void DisplayTest::KeyDown(ZWindow* window, const char* bytes, uint32 modifiers, int32 key)
{
    Inject(window, KeyEvent(InputEvent::Kind::KeyDown, bytes, modifiers, key));
}

void DisplayTest::KeyUp(ZWindow* window, const char* bytes, uint32 modifiers, int32 key)
{
    Inject(window, KeyEvent(InputEvent::Kind::KeyUp, bytes, modifiers, key));
}

void DisplayTest::TypeKey(ZWindow* window, const char* bytes, uint32 modifiers)
{
    InjectAll(window, {KeyEvent(InputEvent::Kind::KeyDown, bytes, modifiers, 0),
                       KeyEvent(InputEvent::Kind::KeyUp, bytes, modifiers, 0)});
}

status_t DisplayTest::StepPulse(ZWindow* window)
{
    if (window == nullptr)
        return Z_BAD_VALUE;
    ZMessage pulse(Z_PULSE);
    // The cast picks the form that takes a reply handler, since a bare nullptr could also mean a
    // reply message. No reply is waited for; call WaitUntilIdle to see what the pulse did.
    return window->Channel()->messenger.SendMessage(&pulse, static_cast<ZHandler*>(nullptr), kDefaultTimeout);
}

status_t DisplayTest::WaitUntilIdle(ZWindow* window, bigtime_t timeout)
{
    if (window == nullptr)
        return Z_BAD_VALUE;
    return WaitUntilIdle(*window->Channel(), timeout);
}

status_t DisplayTest::WaitUntilIdle(WindowChannel& channel, bigtime_t timeout)
{
    ZMessage probe(kSynchronize);
    ZMessage reply;
    // The probe queues behind the messages already sent to the window, so its reply shows that
    // those have been handled. What the reply says does not matter. Sending, replying and the
    // display wait below each get the full timeout, so the call may take longer than one.
    status_t status = channel.messenger.SendMessage(&probe, &reply, timeout, timeout);
    if (status != Z_OK)
        return status;
    // The window being done is not enough: its last pixels may still be on their way to the
    // display.
    return DisplayBackEnd::Get().WaitUntilDisplayed(channel, timeout) ? Z_OK : Z_TIMED_OUT;
}

std::unique_ptr<ZBitmap> DisplayTest::Capture(ZWindow* window, bigtime_t timeout)
{
    if (window == nullptr)
        return nullptr;
    return DisplayBackEnd::Get().Capture(*window->Channel(), timeout);
}

bool DisplayTest::PixelAt(const ZBitmap& bitmap, int32 x, int32 y, rgb_color* color)
{
    ZRect bounds = bitmap.Bounds();
    if (!bitmap.IsValid() || !bounds.Contains(ZPoint(float(x), float(y))))
        return false;
    // Coordinates are the bitmap's own, which need not start at zero: with bounds starting at (10,
    // 10), the point (12, 11) is column 2 of row 1.
    const uint8* row = static_cast<const uint8*>(bitmap.Bits()) +
                       int64(y - int32(bounds.top)) * bitmap.BytesPerRow();
    int32 column = x - int32(bounds.left);
    // One byte per pixel here, an index into the system palette. Other colour spaces are read as
    // four bytes in the order blue, green, red, alpha, and alpha counts only for Z_RGBA32.
    if (bitmap.ColorSpace() == Z_CMAP8) {
        *color = system_colors()->color_list[row[column]];
        return true;
    }
    const uint8* pixel = row + column * 4;
    *color = make_color(pixel[2], pixel[1], pixel[0], bitmap.ColorSpace() == Z_RGBA32 ? pixel[3] : 255);
    return true;
}

bool DisplayTest::ReadPixel(ZWindow* window, int32 x, int32 y, rgb_color* color)
{
    if (window == nullptr || color == nullptr)
        return false;
    WindowChannel& channel = *window->Channel();
    // Reads the last presented pixels at once, without waiting for the window; the lock keeps a
    // present from changing them or their size meanwhile.
    std::lock_guard<std::mutex> hold(channel.mutex);
    if (x < 0 || y < 0 || x >= channel.screenWidth || y >= channel.screenHeight)
        return false;
    // Red is in the third byte from the bottom: 0x123456 gives red 0x12, green 0x34 and blue 0x56.
    uint32 word = channel.screen[size_t(y) * size_t(channel.screenWidth) + size_t(x)];
    *color = make_color(uint8(word >> 16), uint8(word >> 8), uint8(word));
    return true;
}

status_t DisplayTest::WritePNG(const ZBitmap& bitmap, const char* path)
{
    if (path == nullptr)
        return Z_BAD_VALUE;
    cairo_surface_t* surface = bitmap.CreateCairoSource();
    if (surface == nullptr)
        return Z_BAD_VALUE;
    cairo_status_t status = cairo_surface_write_to_png(surface, path);
    // The surface was created for this call and is released whether or not writing worked.
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? Z_OK : Z_IO_ERROR;
}

status_t DisplayTest::WritePNG(ZWindow* window, const char* path)
{
    std::unique_ptr<ZBitmap> pixels = Capture(window);
    // A null window and one that has presented nothing both end up here without pixels.
    return pixels != nullptr ? WritePNG(*pixels, path) : Z_NO_INIT;
}

ZWindow* DisplayTest::OpenMenu(bigtime_t timeout)
{
    // Real time, so that a test on the virtual clock still finds its menu.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
    // The newest menu may be one that is closing and never answers again: it is asked in
    // short steps, so that the menu under it is found once it is gone.
    constexpr bigtime_t kStep = 50'000;
    for (;;) {
        std::shared_ptr<WindowChannel> channel;
        // The channel comes along with the window, so the wait below need not touch a window that
        // may be gone.
        MenuWindow* window = MenuWindow::Newest(&channel);
        // A timeout of a second is spent in steps of 50 ms, while one of 10 ms is used as it is.
        // The window is answered unlocked, so callers must lock it by address before using it.
        if (window != nullptr && WaitUntilIdle(*channel, std::min(timeout, kStep)) == Z_OK)
            return window;
        // Checked after the attempt, so even a timeout of zero looks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool DisplayTest::WaitForMenusToClose(bigtime_t timeout)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
    for (;;) {
        // The count is tested before the deadline, so menus that are already gone give true even
        // with no time left.
        if (MenuWindow::CountLive() == 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

status_t DisplayTest::ChooseMenuItem(int32 index, bigtime_t timeout)
{
    ZWindow* window = OpenMenu(timeout);
    if (window == nullptr)
        return Z_TIMED_OUT;
    // The menu may close at any time, so it is locked by address and reached through its
    // channel afterwards.
    if (ZLooper::LockLooper(window, timeout) != Z_OK)
        return Z_BAD_VALUE;
    ZRect frame;
    ZMenu* menu = static_cast<MenuWindow*>(window)->Menu();
    ZMenuItem* item = menu != nullptr ? menu->ItemAt(index) : nullptr;
    // The item's frame is in menu coordinates, while injected events need window ones. It is
    // worked out under the lock, as the item may not exist afterwards.
    if (item != nullptr)
        frame = menu->ConvertToWindow(item->Frame());
    std::shared_ptr<WindowChannel> channel = window->Channel();
    // The lock must go before the click, or the window could not handle it.
    window->Unlock();
    if (item == nullptr)
        return Z_BAD_INDEX;
    ClickCentre(*channel, frame);
    // The result is ignored: choosing an item may close the menu, and then no answer comes.
    WaitUntilIdle(*channel, timeout);
    return Z_OK;
}

void DisplayTest::ScriptAlertAnswers(const std::vector<int32>& answers)
{
    ZAlert::ScriptAnswers(answers);
}

std::vector<std::string> DisplayTest::TakeScriptedAlertTexts()
{
    return ZAlert::TakeScriptedTexts();
}

status_t DisplayTest::AnswerAlert(int32 index, bigtime_t timeout)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
    for (;;) {
        // Starts from the highest index. Windows may come and go during the scan, so a null or a
        // failed lock just moves on to the next.
        for (int32 i = ZWindow::CountWindows() - 1; i >= 0; i--) {
            // Alerts delete themselves when answered: each is locked by address first.
            ZWindow* window = ZWindow::WindowAt(i);
            if (window == nullptr || ZLooper::LockLooper(window, timeout) != Z_OK)
                continue;
            // Asking the window's type reads the object itself, so it has to wait for the lock.
            // Hidden alerts are passed over, since a user could not click them.
            ZAlert* alert = dynamic_cast<ZAlert*>(window);
            if (alert == nullptr || alert->IsHidden()) {
                window->Unlock();
                continue;
            }
            ZButton* button = alert->ButtonAt(index);
            // The button's bounds are converted to window coordinates under the lock; a missing
            // button leaves an empty rectangle that is never clicked.
            ZRect frame = button != nullptr ? button->ConvertToWindow(button->Bounds()) : ZRect();
            std::shared_ptr<WindowChannel> channel = alert->Channel();
            alert->Unlock();
            // A wrong index is an error at once, with no further search for an alert that has such
            // a button.
            if (button == nullptr)
                return Z_BAD_INDEX;
            // The alert should have handled its pending messages before the click arrives. One
            // that does not answer is skipped, and the search goes on.
            if (WaitUntilIdle(*channel, timeout) != Z_OK)
                continue;
            ClickCentre(*channel, frame);
            // Success means that the click was injected, not that the alert has closed.
            return Z_OK;
        }
        // The deadline is checked only between full scans. Locks and waits within a scan have
        // their own timeouts, so the call may run past it.
        if (std::chrono::steady_clock::now() >= deadline)
            return Z_TIMED_OUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
