/*
 * Shows windows that are drawn in memory on an SDL display and turns SDL events into window input.
 * Callers on other threads leave wishes in a window's channel or in fields guarded by mLock, then
 * call Wake; Pump carries them out and signals mChanged for those who wait. Events go back through
 * HandleEvent, which finds the window's record and posts to its channel. Where both locks are
 * held, mLock is taken before the channel's mutex, so a caller holding a channel's mutex must not
 * enter a method that takes mLock.
 */
#include "zel/interface/SdlBackEnd.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zel/app/ZMessage.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/Cursor.h"
#include "zel/interface/InterfaceDefs.h"
#include "zel/interface/Screen.h"
#include "zel/interface/WindowChannel.h"
#include "zel/interface/WindowInput.h"

namespace {

// In microseconds: 5 ms.
constexpr bigtime_t kPumpInterval = 5'000;

// What a window asks of the display, copied out of its channel.
struct Wishes {
    ZRect frame;
    std::string title;
    bool shown, minimized, resizable, bordered;
    float minWidth, maxWidth, minHeight, maxHeight;
    uint32 raiseRequests;
};

// Copies everything under one hold of the channel's mutex, so the values belong together and the
// SDL calls that follow run without that lock.
Wishes ReadWishes(const WindowChannel& channel)
{
    std::lock_guard<std::mutex> hold(channel.mutex);
    return Wishes{channel.frame,     channel.title,    channel.shown,     channel.minimized,
                  channel.resizable, channel.bordered, channel.minWidth,  channel.maxWidth,
                  channel.minHeight, channel.maxHeight, channel.raiseRequests};
}

// Turns a rectangle's width or height into SDL's pixel count, as both edges are part of the
// rectangle: 99 gives 100. A negative length counts as 0 and gives 1, so SDL is never asked for an
// empty window.
int PixelCount(float length)
{
    return int(std::max(0.0f, length)) + 1;
}

// Ctrl serves as the command key and the GUI key as control. SdlModifiersOf must mirror this
// mapping, or injected shortcuts would come back as different ones.
uint32 ModifiersOf(uint16 mod)
{
    uint32 modifiers = 0;
    if (mod & KMOD_SHIFT)
        modifiers |= Z_SHIFT_KEY;
    if (mod & KMOD_CTRL)
        modifiers |= Z_COMMAND_KEY;
    if (mod & KMOD_ALT)
        modifiers |= Z_OPTION_KEY;
    if (mod & KMOD_GUI)
        modifiers |= Z_CONTROL_KEY;
    if (mod & KMOD_CAPS)
        modifiers |= Z_CAPS_LOCK;
    return modifiers;
}

// The way back for injected keys. The left-hand key stands for either side, which suffices because
// ModifiersOf tests masks covering both; caps lock is not carried.
uint16 SdlModifiersOf(uint32 modifiers)
{
    uint16 mod = 0;
    if (modifiers & Z_SHIFT_KEY)
        mod |= KMOD_LSHIFT;
    if (modifiers & Z_COMMAND_KEY)
        mod |= KMOD_LCTRL;
    if (modifiers & Z_OPTION_KEY)
        mod |= KMOD_LALT;
    if (modifiers & Z_CONTROL_KEY)
        mod |= KMOD_LGUI;
    return mod;
}

struct SpecialKey {
    SDL_Keycode sym;
    char byte;
};

// Searched by SpecialByte from key to byte and by SymOf from byte to key. The first matching row
// wins, so the order matters if two rows share a byte.
constexpr SpecialKey kSpecialKeys[] = {
    {SDLK_RETURN, Z_RETURN},    {SDLK_KP_ENTER, Z_ENTER},        {SDLK_TAB, Z_TAB},
    {SDLK_BACKSPACE, Z_BACKSPACE}, {SDLK_ESCAPE, Z_ESCAPE},      {SDLK_DELETE, Z_DELETE},
    {SDLK_LEFT, Z_LEFT_ARROW},  {SDLK_RIGHT, Z_RIGHT_ARROW},     {SDLK_UP, Z_UP_ARROW},
    {SDLK_DOWN, Z_DOWN_ARROW},  {SDLK_HOME, Z_HOME},             {SDLK_END, Z_END},
    {SDLK_PAGEUP, Z_PAGE_UP},   {SDLK_PAGEDOWN, Z_PAGE_DOWN},
};

char SpecialByte(SDL_Keycode sym)
{
    for (const SpecialKey& key : kSpecialKeys) {
        if (key.sym == sym)
            return key.byte;
    }
    // The twelve function keys share one byte; the scancode that HandleEvent puts in the input's
    // key field tells them apart.
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return Z_FUNCTION_KEY;
    return 0;
}

SDL_Keycode SymOf(char byte)
{
    for (const SpecialKey& key : kSpecialKeys) {
        if (key.byte == byte)
            return key.sym;
    }
    // SDL names letter keys by their lower-case character, so 'A' and 'a' both give the key 'a'.
    // The cast keeps bytes above 0x7f from reaching tolower as negative numbers.
    return SDL_Keycode(std::tolower(uint8(byte)));
}

uint32 ButtonsOfState(uint32 state)
{
    uint32 buttons = 0;
    if (state & SDL_BUTTON_LMASK)
        buttons |= Z_PRIMARY_MOUSE_BUTTON;
    if (state & SDL_BUTTON_RMASK)
        buttons |= Z_SECONDARY_MOUSE_BUTTON;
    if (state & SDL_BUTTON_MMASK)
        buttons |= Z_TERTIARY_MOUSE_BUTTON;
    return buttons;
}

// Other buttons give 0, so HandleEvent still delivers their press or release but leaves the set of
// held buttons unchanged.
uint32 ButtonOfSdl(uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return Z_PRIMARY_MOUSE_BUTTON;
    case SDL_BUTTON_RIGHT: return Z_SECONDARY_MOUSE_BUTTON;
    case SDL_BUTTON_MIDDLE: return Z_TERTIARY_MOUSE_BUTTON;
    default: return 0;
    }
}

// An SDL button event names a single button, so of several bits the primary wins, then the
// secondary; anything else comes out as the middle button.
uint8 SdlButtonOf(uint32 button)
{
    if (button & Z_PRIMARY_MOUSE_BUTTON)
        return SDL_BUTTON_LEFT;
    if (button & Z_SECONDARY_MOUSE_BUTTON)
        return SDL_BUTTON_RIGHT;
    return SDL_BUTTON_MIDDLE;
}

SDL_SystemCursor SystemCursorOf(cursor_id id)
{
    switch (id) {
    case Z_CURSOR_ID_FOLLOW_LINK: return SDL_SYSTEM_CURSOR_HAND;
    case Z_CURSOR_ID_I_BEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    case Z_CURSOR_ID_CROSS_HAIR: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case Z_CURSOR_ID_PROGRESS: return SDL_SYSTEM_CURSOR_WAITARROW;
    case Z_CURSOR_ID_GRAB: return SDL_SYSTEM_CURSOR_SIZEALL;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Carries what happens to the window as a whole: closing, focus, size and place. Pointer and key
// input goes through DeliverInput instead.
void PostToWindow(WindowChannel& channel, ZMessage& message)
{
    channel.messenger.SendMessage(&message, static_cast<ZHandler*>(nullptr), 100'000);
}

}  // namespace

// The display's side of one window, guarded by mLock. The window pointer stays null and sdlId 0
// until the window is first shown.
struct SdlBackEnd::Record {
    std::shared_ptr<WindowChannel> channel;
    SDL_Window* window = nullptr;
    uint32 sdlId = 0;
    // The state SDL was last given or last reported; SyncWindow sends only the differences from
    // it.
    Wishes applied{};
    SDL_Surface* surface = nullptr;  // the window surface pixels were last copied to
    // The channel's presentCount at the last copy; WaitUntilDisplayed compares against it.
    uint64 shownPresents = 0;
    // Asks for the whole picture at the next copy, whatever the channel's dirty area says.
    bool fullPresent = true;
    bool raisePending = false;
};

// Shared by the waiting caller and the pump, so it outlives whichever lets go first. When done is
// set and result is null, the capture was tried and gave no picture.
struct SdlBackEnd::CaptureRequest {
    int32 windowId;
    bool done = false;
    std::unique_ptr<ZBitmap> result;
};

SdlBackEnd::SdlBackEnd()
{
    ZClipboard::SetSystemClipboard(this);
}

SdlBackEnd::~SdlBackEnd()
{
    ZClipboard::SetSystemClipboard(nullptr);
}

void SdlBackEnd::PutText(const std::string& text)
{
    std::lock_guard<std::mutex> hold(mLock);
    // SDL gets the text at the next pass of the pump, but GetText returns it from now on.
    mClipboardToPut = std::make_unique<std::string>(text);
    mClipboardText = text;
    mHaveClipboardText = true;
    Wake();
}

bool SdlBackEnd::GetText(std::string* text)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (!mHaveClipboardText)
        return false;
    *text = mClipboardText;
    return true;
}

// On the main thread, with the lock held.
void SdlBackEnd::SyncClipboard()
{
    // Text put here outranks a change noticed earlier: clearing the flag keeps the older system
    // text from being read back over it.
    if (mClipboardToPut != nullptr) {
        SDL_SetClipboardText(mClipboardToPut->c_str());
        mClipboardToPut.reset();
        mClipboardChanged = false;
        return;
    }
    if (!mClipboardChanged)
        return;
    mClipboardChanged = false;
    // A clipboard without text, such as one holding a picture, leaves the last known text in
    // place.
    if (!SDL_HasClipboardText())
        return;
    char* text = SDL_GetClipboardText();
    if (text != nullptr) {
        mClipboardText = text;
        mHaveClipboardText = true;
        SDL_free(text);
    }
}

// Call with mLock held. It does its work once; if no application exists yet it does nothing, and a
// later WindowCreated or WindowChanged tries again.
void SdlBackEnd::InstallPump()
{
    ZApplication* application = ZApplication::Current();
    if (mInstalled || application == nullptr)
        return;
    mInstalled = true;
    application->SetEventSource(this, kPumpInterval);
}

void SdlBackEnd::WindowCreated(const std::shared_ptr<WindowChannel>& channel)
{
    std::lock_guard<std::mutex> hold(mLock);
    auto record = std::make_unique<Record>();
    record->channel = channel;
    // Only the record is made here; the SDL window follows in SyncWindow, once the channel asks to
    // be shown.
    mRecords[channel->id] = std::move(record);
    InstallPump();
    Wake();
}

void SdlBackEnd::WindowDeleted(int32 windowId)
{
    std::lock_guard<std::mutex> hold(mLock);
    auto found = mRecords.find(windowId);
    if (found == mRecords.end())
        return;
    // The SDL window is left for the pump to destroy, as SDL wants window calls on the thread that
    // started video.
    if (found->second->window != nullptr)
        mDoomed.push_back(found->second->window);
    mRecords.erase(found);
    // Ends a WaitUntilDisplayed on this window, which takes a missing record as nothing left to
    // wait for.
    mChanged.notify_all();
    Wake();
}

// The channel is not needed: the next pass compares every record with its channel and finds the
// change itself.
void SdlBackEnd::WindowChanged(WindowChannel&)
{
    {
        std::lock_guard<std::mutex> hold(mLock);
        InstallPump();
    }
    Wake();
}

void SdlBackEnd::Presented(WindowChannel&)
{
    Wake();
}

void SdlBackEnd::SetCursor(const ZCursor* cursor)
{
    std::lock_guard<std::mutex> hold(mLock);
    // The pointer is kept, not a copy, so the cursor must stay alive until ApplyCursor has read
    // it.
    mWantedCursor = cursor;
    Wake();
}

// Until the main thread's pump has started SDL, nothing is on the display; without a pump
// (no application running) nothing ever will be.
bool SdlBackEnd::WaitForVideo(std::unique_lock<std::mutex>& hold, bigtime_t timeout)
{
    // The pump's own thread must not wait here, since only its next pass could end the wait.
    if (!mInstalled || find_thread(nullptr) == mPumpThread)
        return mStarted;
    mChanged.wait_for(hold, std::chrono::microseconds(timeout), [&] { return mStarted || mFailed; });
    return mStarted;
}

// Runs at the start of each pass, but does its work once; a failure is remembered and not tried
// again.
bool SdlBackEnd::StartVideo()
{
    if (mStarted || mFailed)
        return mStarted;
    // Windows show pixels drawn in memory: SDL is not to put them through a GL texture, which
    // on X11 without a GPU starts a software rasteriser (a thread a core and tens of
    // megabytes) only to copy them. The SDL_FRAMEBUFFER_ACCELERATION variable still decides.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL video could not start: %s\n", SDL_GetError());
        mFailed = true;
        return false;
    }
    SDL_Rect bounds;
    // Width and height become inclusive edges: a display of 1920 by 1080 at 0, 0 gives right 1919
    // and bottom 1079.
    if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
        ZScreen::SetMainScreen(ZRect(bounds.x, bounds.y, bounds.x + bounds.w - 1, bounds.y + bounds.h - 1), Z_RGB32);
    SDL_StartTextInput();
    // SDL answers uint32(-1) when it has no event numbers left. Wake and WaitForEvents take a zero
    // mWakeEvent to mean that a wait cannot be interrupted, so the latter then returns at once.
    if (uint32 wake = SDL_RegisterEvents(1); wake != uint32(-1))
        mWakeEvent = wake;
    mStarted = true;
    return true;
}

// One pass: carry out the wishes under mLock, then read events without it. HandleEvent takes mLock
// itself, so polling inside the first block would lock it twice.
void SdlBackEnd::Pump()
{
    bool started = StartVideo();
    {
        std::lock_guard<std::mutex> hold(mLock);
        mPumpThread = find_thread(nullptr);
        // Frees callers in WaitForVideo, whether the start succeeded or failed.
        mChanged.notify_all();
        if (!started)
            return;
        for (SDL_Window* window : mDoomed)
            SDL_DestroyWindow(window);
        mDoomed.clear();
        std::vector<Record*> raised;
        for (auto& entry : mRecords) {
            // The order counts: syncing may create or resize the window that ShowPixels then
            // fills.
            SyncWindow(*entry.second);
            ShowPixels(*entry.second);
            if (entry.second->raisePending)
                raised.push_back(entry.second.get());
        }
        // The newest request ends in front.
        std::sort(raised.begin(), raised.end(),
            [](const Record* a, const Record* b) { return a->applied.raiseRequests < b->applied.raiseRequests; });
        for (Record* record : raised) {
            record->raisePending = false;
            if (record->window != nullptr)
                SDL_RaiseWindow(record->window);
        }
        ApplyCursor();
        // Comes after every ShowPixels, so a capture holds the pixels copied in this same pass.
        ServeCaptures();
        SyncClipboard();
    }
    // Captures are done and present counts updated, so their waiters can go on before the events
    // are read.
    mChanged.notify_all();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);
    std::lock_guard<std::mutex> hold(mLock);
    mPumpThread = find_thread(nullptr);
    // Counted only after the queue was drained; Inject relies on this to know that its event was
    // read.
    mPumpCount++;
    mChanged.notify_all();
}

// May be called with or without mLock, as it takes no lock of this class. The flag catches a wake
// that comes before the wait begins; the pushed event ends a wait already under way.
void SdlBackEnd::Wake()
{
    mWakeAsked = true;
    if (uint32 type = mWakeEvent.load()) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }
}

// Blocks in SDL until an event, a wake or the time-out; the event that ended the wait is
// handled here, the rest by the next pass.
void SdlBackEnd::WaitForEvents(bigtime_t timeout)
{
    if (mWakeAsked.exchange(false) || !mStarted.load() || mWakeEvent.load() == 0)
        return;
    // Rounds up to whole milliseconds, so 1 microsecond waits 1 ms and 5000 wait 5; rounding down
    // would turn short waits into a busy loop. The cap keeps long time-outs within an int, and -1
    // makes SDL wait without limit.
    int milliseconds = timeout == Z_INFINITE_TIMEOUT ? -1 : int(std::min<bigtime_t>((timeout + 999) / 1000, 1 << 30));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, milliseconds) == 1 && event.type != mWakeEvent.load())
        HandleEvent(event);
    // The wait is over and a pass comes next, so wakes up to here are answered by it. Callers
    // store their wish before they call Wake, which is why none is lost.
    mWakeAsked = false;
}

void SdlBackEnd::CreateSdlWindow(Record& record, const WindowChannel& channel)
{
    Wishes wishes = ReadWishes(channel);
    // Made hidden, so that it first appears through SyncWindow's own show step.
    uint32 flags = SDL_WINDOW_HIDDEN;
    if (wishes.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (!wishes.bordered)
        flags |= SDL_WINDOW_BORDERLESS;
    record.window = SDL_CreateWindow(wishes.title.c_str(), int(wishes.frame.left), int(wishes.frame.top),
                                     PixelCount(wishes.frame.Width()), PixelCount(wishes.frame.Height()), flags);
    if (record.window == nullptr) {
        fprintf(stderr, "SDL window could not be made: %s\n", SDL_GetError());
        return;
    }
    record.sdlId = SDL_GetWindowID(record.window);
    record.applied = wishes;
    // The new window is neither shown, minimized nor raised yet. Recording that makes SyncWindow
    // see a difference and make those calls right after.
    record.applied.shown = false;
    record.applied.minimized = false;
    record.applied.raiseRequests = 0;
    record.fullPresent = true;
}

// Brings the SDL window in line with the channel by comparing the wishes with what was applied
// last, so an unchanged window costs no SDL calls. Needs mLock and the pump's thread.
void SdlBackEnd::SyncWindow(Record& record)
{
    Wishes wishes = ReadWishes(*record.channel);
    if (record.window == nullptr) {
        if (!wishes.shown)
            return;
        CreateSdlWindow(record, *record.channel);
        if (record.window == nullptr)
            return;
    }
    Wishes& applied = record.applied;
    SDL_Window* window = record.window;
    if (wishes.title != applied.title)
        SDL_SetWindowTitle(window, wishes.title.c_str());
    if (wishes.resizable != applied.resizable)
        SDL_SetWindowResizable(window, wishes.resizable ? SDL_TRUE : SDL_FALSE);
    if (wishes.minWidth != applied.minWidth || wishes.minHeight != applied.minHeight)
        SDL_SetWindowMinimumSize(window, PixelCount(wishes.minWidth), PixelCount(wishes.minHeight));
    if (wishes.maxWidth != applied.maxWidth || wishes.maxHeight != applied.maxHeight)
        SDL_SetWindowMaximumSize(window, PixelCount(wishes.maxWidth), PixelCount(wishes.maxHeight));
    // HandleEvent writes a size or place reported by SDL into applied, so once the channel carries
    // the same frame no call goes back to SDL.
    if (wishes.frame.Width() != applied.frame.Width() || wishes.frame.Height() != applied.frame.Height()) {
        SDL_SetWindowSize(window, PixelCount(wishes.frame.Width()), PixelCount(wishes.frame.Height()));
        record.fullPresent = true;
    }
    if (wishes.frame.LeftTop() != applied.frame.LeftTop())
        SDL_SetWindowPosition(window, int(wishes.frame.left), int(wishes.frame.top));
    if (wishes.shown != applied.shown) {
        if (wishes.shown)
            SDL_ShowWindow(window);
        else
            SDL_HideWindow(window);
        record.fullPresent = true;
    }
    if (wishes.minimized != applied.minimized) {
        if (wishes.minimized)
            SDL_MinimizeWindow(window);
        else
            SDL_RestoreWindow(window);
    }
    // Raised once every window is synced: a window shown later in the same round would
    // otherwise cover one asked to come to the front.
    if (wishes.shown && wishes.raiseRequests != applied.raiseRequests)
        record.raisePending = true;
    // Also hands Pump the new raise counts it sorts by. A raise asked for while the window is
    // hidden counts as dealt with.
    applied = wishes;
}

// Copies the channel's pixels to the window's surface, the dirty part alone where that is enough.
// An early return leaves fullPresent set, so a full copy still owed is tried again at the next
// pass.
void SdlBackEnd::ShowPixels(Record& record)
{
    if (record.window == nullptr || !record.applied.shown)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(record.window);
    if (target == nullptr)
        return;
    WindowChannel& channel = *record.channel;
    // Held through the copy, because the source surface below borrows the channel's pixels instead
    // of copying them.
    std::lock_guard<std::mutex> hold(channel.mutex);
    // SDL replaces the window surface when it becomes invalid, as after a resize; a new one holds
    // none of the earlier pixels and needs all of them.
    bool full = record.fullPresent || target != record.surface;
    if ((!full && channel.presentCount == record.shownPresents) || channel.screenWidth == 0)
        return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(channel.screen.data(), channel.screenWidth,
                                                             channel.screenHeight, 32, channel.screenWidth * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (source == nullptr)
        return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    ZRect dirty = full ? ZRect(0, 0, channel.screenWidth - 1, channel.screenHeight - 1) : channel.screenDirty;
    // Inclusive edges become a size: left 10 and right 19 give x 10 and width 10.
    SDL_Rect area{int(dirty.left), int(dirty.top), int(dirty.Width()) + 1, int(dirty.Height()) + 1};
    // SDL writes the clipped result into the destination rectangle, so it gets a copy and area
    // stays fit for the update call.
    SDL_Rect destination = area;
    SDL_BlitSurface(source, &area, target, &destination);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurfaceRects(record.window, &area, 1);
    // Cleared under the same lock as the copy, so what is drawn from here on gathers in a fresh
    // area.
    channel.screenDirty = ZRect();
    record.shownPresents = channel.presentCount;
    record.surface = target;
    record.fullPresent = false;
}

void SdlBackEnd::ApplyCursor()
{
    // No wish keeps the present cursor. The test compares pointers, so the same cursor object is
    // not built twice.
    if (mWantedCursor == nullptr || mWantedCursor == mShownCursor)
        return;
    SDL_Cursor* cursor = nullptr;
    const ZBitmap* image = mWantedCursor->Image();
    if (image != nullptr) {
        cairo_surface_t* pixels = image->CreateCairoSource();
        if (pixels != nullptr) {
            // Finishes any drawing cairo still has pending before its memory is read directly.
            cairo_surface_flush(pixels);
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                cairo_image_surface_get_data(pixels), cairo_image_surface_get_width(pixels),
                cairo_image_surface_get_height(pixels), 32, cairo_image_surface_get_stride(pixels),
                cairo_image_surface_get_format(pixels) == CAIRO_FORMAT_ARGB32 ? SDL_PIXELFORMAT_ARGB8888
                                                                               : SDL_PIXELFORMAT_RGB888);
            if (surface != nullptr) {
                ZPoint hot = mWantedCursor->HotSpot();
                cursor = SDL_CreateColorCursor(surface, int(hot.x), int(hot.y));
                // The SDL surface borrows cairo's pixels, so it goes first and the cairo surface
                // after it.
                SDL_FreeSurface(surface);
            }
            cairo_surface_destroy(pixels);
        }
    }
    // Reached with no cursor when there is no picture or it could not be used; the system cursor
    // for the id takes over.
    if (cursor == nullptr)
        cursor = SDL_CreateSystemCursor(SystemCursorOf(mWantedCursor->Id()));
    if (cursor == nullptr)
        return;
    // The new cursor is set before the old one is freed, as freeing the active cursor makes SDL
    // fall back to its default.
    SDL_SetCursor(cursor);
    if (mSdlCursor != nullptr)
        SDL_FreeCursor(mSdlCursor);
    mSdlCursor = cursor;
    mShownCursor = mWantedCursor;
}

// Reads back the window surface, so a capture shows what went to the display and not what the
// channel holds by now.
void SdlBackEnd::ServeCaptures()
{
    for (auto& request : mCaptures) {
        auto found = mRecords.find(request->windowId);
        SDL_Surface* surface =
            found != mRecords.end() && found->second->window != nullptr ? SDL_GetWindowSurface(found->second->window)
                                                                        : nullptr;
        if (surface != nullptr) {
            auto bitmap = std::make_unique<ZBitmap>(ZRect(0, 0, surface->w - 1, surface->h - 1), Z_RGB32);
            if (bitmap->IsValid() &&
                SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                                  SDL_PIXELFORMAT_RGB888, bitmap->Bits(), bitmap->BytesPerRow()) == 0) {
                // The pixels were written behind cairo's back, and it must drop anything it
                // remembers about them.
                cairo_surface_mark_dirty(bitmap->CairoSurface());
                request->result = std::move(bitmap);
            }
        }
        // Set even without a window or after a failed conversion, so the caller stops waiting and
        // gets null.
        request->done = true;
    }
    mCaptures.clear();
}

std::unique_ptr<ZBitmap> SdlBackEnd::Capture(WindowChannel& channel, bigtime_t timeout)
{
    auto request = std::make_shared<CaptureRequest>();
    request->windowId = channel.id;
    std::unique_lock<std::mutex> hold(mLock);
    // Without running video the base class's capture answers instead.
    if (!WaitForVideo(hold, timeout))
        return DisplayBackEnd::Capture(channel, timeout);
    mCaptures.push_back(request);
    Wake();
    mChanged.wait_for(hold, std::chrono::microseconds(timeout), [&] { return request->done; });
    // After a time-out the request is still queued, and this keeps the pump from serving it for
    // nobody. If it was served, the list has already been emptied.
    std::erase(mCaptures, request);
    return std::move(request->result);
}

// Waits until the pixels presented before the call have been copied to the window. It returns
// false only when the time runs out; a hidden or deleted window, or no video, counts as nothing to
// wait for.
bool SdlBackEnd::WaitUntilDisplayed(WindowChannel& channel, bigtime_t timeout)
{
    uint64 presents;
    {
        std::lock_guard<std::mutex> hold(channel.mutex);
        // Read before waiting, so later drawing does not move the goal: with 7 here, a pass that
        // copies present 8 also satisfies it.
        presents = channel.presentCount;
    }
    Wake();
    std::unique_lock<std::mutex> hold(mLock);
    if (!WaitForVideo(hold, timeout))
        return true;
    return mChanged.wait_for(hold, std::chrono::microseconds(timeout), [&] {
        auto found = mRecords.find(channel.id);
        if (found == mRecords.end() || mFailed)
            return true;
        const Record& record = *found->second;
        if (!ReadWishes(channel).shown)
            return true;
        return record.window != nullptr && record.applied.shown && record.shownPresents >= presents;
    });
}

// Call with mLock held and use the result only while holding it, as WindowDeleted frees records.
// The test for 0 keeps events without a window from matching a record whose SDL window is not made
// yet.
SdlBackEnd::Record* SdlBackEnd::RecordForSdlWindow(uint32 sdlWindowId)
{
    for (auto& entry : mRecords) {
        if (entry.second->sdlId == sdlWindowId && sdlWindowId != 0)
            return entry.second.get();
    }
    return nullptr;
}

// Injected input travels as SDL events, so that it takes the same path as the user's.
void SdlBackEnd::Inject(WindowChannel& channel, const InputEvent& input)
{
    uint32 sdlId = 0;
    {
        std::lock_guard<std::mutex> hold(mLock);
        auto found = mRecords.find(channel.id);
        if (mStarted && found != mRecords.end())
            sdlId = found->second->sdlId;
    }
    // No SDL window can carry the event, so it goes straight to the channel.
    if (sdlId == 0) {
        DeliverInput(channel, input);
        return;
    }
    uint32 held;
    {
        std::lock_guard<std::mutex> hold(channel.mutex);
        held = channel.buttons;
    }
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    switch (input.kind) {
    case InputEvent::Kind::MouseDown:
    case InputEvent::Kind::MouseUp: {
        bool down = input.kind == InputEvent::Kind::MouseDown;
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = sdlId;
        // The input holds the full set of buttons after the event, SDL wants the one that changed.
        // With primary held, a press giving primary and secondary yields the secondary; a release
        // yields the one held before and missing now.
        event.button.button = SdlButtonOf(down ? (input.buttons & ~held) : (held & ~input.buttons));
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = uint8(input.clicks);
        event.button.x = int(input.where.x);
        event.button.y = int(input.where.y);
        break;
    }
    case InputEvent::Kind::MouseMoved:
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = sdlId;
        event.motion.x = int(input.where.x);
        event.motion.y = int(input.where.y);
        event.motion.state = (input.buttons & Z_PRIMARY_MOUSE_BUTTON ? SDL_BUTTON_LMASK : 0) |
                             (input.buttons & Z_SECONDARY_MOUSE_BUTTON ? SDL_BUTTON_RMASK : 0) |
                             (input.buttons & Z_TERTIARY_MOUSE_BUTTON ? SDL_BUTTON_MMASK : 0);
        break;
    case InputEvent::Kind::Wheel:
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = sdlId;
        event.wheel.x = int(input.dx);
        // SDL counts upward turns as positive and InputEvent downward ones; HandleEvent negates
        // again, so a dy of 3 arrives as 3.
        event.wheel.y = -int(input.dy);
        break;
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp: {
        // Plain text must go as text input, because HandleEvent drops the key-down of a printable
        // key. The cast lets UTF-8 bytes from 0x80 up pass the test, and the strict size limit
        // leaves room for the ending zero that memset supplied.
        bool text = input.kind == InputEvent::Kind::KeyDown && !input.bytes.empty() && uint8(input.bytes[0]) >= 0x20 &&
                    input.bytes[0] != Z_DELETE && (input.modifiers & (Z_COMMAND_KEY | Z_CONTROL_KEY)) == 0 &&
                    input.bytes.size() < sizeof(event.text.text);
        if (text) {
            event.type = SDL_TEXTINPUT;
            event.text.windowID = sdlId;
            memcpy(event.text.text, input.bytes.data(), input.bytes.size());
            break;
        }
        event.type = input.kind == InputEvent::Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = sdlId;
        event.key.state = input.kind == InputEvent::Kind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = input.bytes.empty() ? SDLK_UNKNOWN : SymOf(input.bytes[0]);
        event.key.keysym.mod = SdlModifiersOf(input.modifiers);
        break;
    }
    }
    SDL_PushEvent(&event);
    // Two passes of the pump later the event has surely been read and posted, so whatever
    // the caller sends the window next arrives after it.
    std::unique_lock<std::mutex> hold(mLock);
    // The pump's thread would be waiting for passes that only it can make.
    if (find_thread(nullptr) == mPumpThread)
        return;
    // One pass is not enough: the one under way may have emptied the queue before the push. With a
    // count of 10, pass 11 may have missed the event, but pass 12 began after it.
    uint64 target = mPumpCount + 2;
    // Each pass is woken: an idle pump waits for a reason to pass.
    bigtime_t deadline = system_time() + 1'000'000;
    // Gives up after one second, so a pump that has stopped does not hold the caller for good.
    while (mPumpCount < target && system_time() < deadline) {
        hold.unlock();
        Wake();
        hold.lock();
        mChanged.wait_for(hold, std::chrono::milliseconds(20), [&] { return mPumpCount >= target; });
    }
}

// Runs on the pump's thread without mLock, called by Pump and WaitForEvents. It looks up the
// window and updates its record under the lock, then delivers with no lock held.
void SdlBackEnd::HandleEvent(const SDL_Event& event)
{
    std::shared_ptr<WindowChannel> channel;
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (event.type == SDL_CLIPBOARDUPDATE) {
            mClipboardChanged = true;
            return;
        }
        uint32 windowId = event.type == SDL_WINDOWEVENT ? event.window.windowID
                          : event.type == SDL_MOUSEMOTION ? event.motion.windowID
                          : (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
                              ? event.button.windowID
                          : event.type == SDL_MOUSEWHEEL ? event.wheel.windowID
                          : event.type == SDL_TEXTINPUT  ? event.text.windowID
                          : (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) ? event.key.windowID
                                                                                    : 0;
        Record* record = RecordForSdlWindow(windowId);
        // Drops events of windows already deleted, and those that name no window, such as the wake
        // event.
        if (record == nullptr)
            return;
        // The shared pointer keeps the channel alive after the lock is released, even if the
        // window is deleted meanwhile.
        channel = record->channel;
        if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                record->fullPresent = true;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // SDL reports pixels and the frame has inclusive edges: 640 wide puts right at
                // left + 639.
                record->applied.frame.right = record->applied.frame.left + float(event.window.data1 - 1);
                record->applied.frame.bottom = record->applied.frame.top + float(event.window.data2 - 1);
                record->fullPresent = true;
            }
            if (event.window.event == SDL_WINDOWEVENT_MOVED)
                record->applied.frame.OffsetTo(float(event.window.data1), float(event.window.data2));
        }
    }
    uint32 held;
    {
        std::lock_guard<std::mutex> hold(channel->mutex);
        // SDL's button events name one button; together with those held before, it makes the full
        // set that the input carries.
        held = channel->buttons;
    }
    InputEvent input;
    input.modifiers = ModifiersOf(uint16(SDL_GetModState()));
    switch (event.type) {
    case SDL_MOUSEMOTION:
        input.kind = InputEvent::Kind::MouseMoved;
        input.where = ZPoint(float(event.motion.x), float(event.motion.y));
        input.buttons = ButtonsOfState(event.motion.state);
        DeliverInput(*channel, input);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        input.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
        input.where = ZPoint(float(event.button.x), float(event.button.y));
        input.buttons = event.type == SDL_MOUSEBUTTONDOWN ? (held | ButtonOfSdl(event.button.button))
                                                          : (held & ~ButtonOfSdl(event.button.button));
        input.clicks = std::max<int32>(1, event.button.clicks);
        DeliverInput(*channel, input);
        break;
    case SDL_MOUSEWHEEL: {
        // Under a flipped (natural) scroll setting SDL reports reversed values, and this turns
        // them back.
        int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        input.kind = InputEvent::Kind::Wheel;
        input.dx = float(event.wheel.x * flip);
        input.dy = float(-event.wheel.y * flip);
        DeliverInput(*channel, input);
        break;
    }
    case SDL_TEXTINPUT:
        input.kind = InputEvent::Kind::KeyDown;
        // May hold several bytes or characters, as SDL passes UTF-8 text as one piece.
        input.bytes = event.text.text;
        DeliverInput(*channel, input);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Taken from the event and not the keyboard's present state, so injected modifiers count
        // too.
        input.modifiers = ModifiersOf(event.key.keysym.mod);
        // What passes the test below is a special key, the release of a printable one, or a
        // printable one with Ctrl or GUI. So 'a' is dropped going down and delivered going up,
        // while Ctrl+C is delivered both times; a lone Shift is dropped.
        char special = SpecialByte(event.key.keysym.sym);
        bool commandKey = (input.modifiers & (Z_COMMAND_KEY | Z_CONTROL_KEY)) != 0;
        bool printable = event.key.keysym.sym >= 0x20 && event.key.keysym.sym < 0x7f;
        // Plain printable keys arrive as text input instead.
        if (special == 0 && !(event.type == SDL_KEYUP && printable) && !(commandKey && printable))
            break;
        input.kind = event.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        input.bytes = std::string(1, special != 0 ? special : char(event.key.keysym.sym));
        input.key = int32(event.key.keysym.scancode);
        DeliverInput(*channel, input);
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: {
            // Only asks: the SDL window stays until WindowDeleted hands it to the pump.
            ZMessage quit(Z_QUIT_REQUESTED);
            PostToWindow(*channel, quit);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            ZMessage activated(Z_WINDOW_ACTIVATED);
            activated.AddBool("active", event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            PostToWindow(*channel, activated);
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            ZMessage resized(Z_WINDOW_RESIZED);
            // One less than the pixels, as the window's own widths are counted: 640 pixels send
            // 639.
            resized.AddFloat("width", float(event.window.data1 - 1));
            resized.AddFloat("height", float(event.window.data2 - 1));
            PostToWindow(*channel, resized);
            break;
        }
        case SDL_WINDOWEVENT_MOVED: {
            ZMessage moved(Z_WINDOW_MOVED);
            moved.AddPoint("where", ZPoint(float(event.window.data1), float(event.window.data2)));
            PostToWindow(*channel, moved);
            break;
        }
        case SDL_WINDOWEVENT_LEAVE:
            input.kind = InputEvent::Kind::MouseMoved;
            // A point far outside any window, so the window sees the pointer as gone; the held
            // buttons go along, so a drag is not taken as released.
            input.where = ZPoint(-1e6f, -1e6f);
            input.buttons = held;
            DeliverInput(*channel, input);
            break;
        }
        break;
    }
}
