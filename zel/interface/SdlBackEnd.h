#pragma once
// Windows on a real display through SDL2. SDL's video and event calls run only on the main
// thread, inside the application's event pump (ZApplication::SetEventSource): there the back
// end creates, changes and removes SDL windows to match what the windows' channels ask for,
// copies presented pixels to the screen, and turns SDL's events into messages to the window
// loopers. If SDL cannot start, windows still work, unseen. The back end is also the system
// clipboard's link to the display's: text put there is handed to SDL at the next pump, and
// the display's text is read there whenever SDL reports a change.

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "zel/app/ZApplication.h"
#include "zel/app/ZClipboard.h"
#include "zel/interface/DisplayBackEnd.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Cursor;

class SdlBackEnd : public DisplayBackEnd, public ZApplication::EventSource, public SystemClipboard {
public:
    SdlBackEnd();
    ~SdlBackEnd() override;

    const char* Name() const override { return "sdl"; }
    void WindowCreated(const std::shared_ptr<WindowChannel>& channel) override;
    void WindowDeleted(int32 windowId) override;
    void WindowChanged(WindowChannel& channel) override;
    void Inject(WindowChannel& channel, const InputEvent& event) override;
    std::unique_ptr<ZBitmap> Capture(WindowChannel& channel, bigtime_t timeout) override;
    bool WaitUntilDisplayed(WindowChannel& channel, bigtime_t timeout) override;
    void SetCursor(const ZCursor* cursor) override;

    // On the main thread.
    void Pump() override;
    bool CanWait() const override { return true; }
    void WaitForEvents(bigtime_t timeout) override;
    // From any thread: whatever a window or a caller asks of the display wakes the pump.
    void Wake() override;

    // SystemClipboard, from any thread.
    void PutText(const std::string& text) override;
    bool GetText(std::string* text) override;

protected:
    void Presented(WindowChannel& channel) override;

private:
    struct Record;
    struct CaptureRequest;

    void InstallPump();
    bool StartVideo();
    bool WaitForVideo(std::unique_lock<std::mutex>& hold, bigtime_t timeout);
    void SyncWindow(Record& record);
    void CreateSdlWindow(Record& record, const WindowChannel& wishes);
    void ShowPixels(Record& record);
    void ApplyCursor();
    void ServeCaptures();
    void SyncClipboard();
    void HandleEvent(const SDL_Event& event);
    Record* RecordForSdlWindow(uint32 sdlWindowId);

    std::mutex mLock;
    std::condition_variable mChanged;
    std::map<int32, std::unique_ptr<Record>> mRecords;
    std::vector<SDL_Window*> mDoomed;
    std::vector<std::shared_ptr<CaptureRequest>> mCaptures;
    const ZCursor* mWantedCursor = nullptr;
    const ZCursor* mShownCursor = nullptr;
    SDL_Cursor* mSdlCursor = nullptr;
    bool mInstalled = false;
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mFailed{false};
    uint64 mPumpCount = 0;
    std::atomic<bool> mWakeAsked{false};
    // The SDL event type that only wakes the pump (0 until SDL has started).
    std::atomic<uint32> mWakeEvent{0};
    thread_id mPumpThread = -1;
    // The display's clipboard text as last read, and text waiting to be handed to it.
    std::string mClipboardText;
    bool mHaveClipboardText = false;
    bool mClipboardChanged = true;
    std::unique_ptr<std::string> mClipboardToPut;
};
