#pragma once
// Every window of the process: in the order they were made (the application's window list),
// in front-to-back order, which one is active, and where the shown ones are on the screen.
// Safe from any thread; the entries stay valid only until a window is deleted, so callers
// lock a window before they use it, and post to windows through the messengers kept here.

#include <mutex>
#include <vector>

#include "zel/app/ZMessenger.h"
#include "zel/interface/Rect.h"

class ZWindow;

class WindowRoster {
public:
    static WindowRoster& Get();

    void Add(ZWindow* window, const ZRect& frame);
    void Remove(ZWindow* window);
    int32 Count() const;
    ZWindow* At(int32 index) const;

    void SetFrame(ZWindow* window, const ZRect& frame);
    void SetShown(ZWindow* window, bool shown);
    void BringToFront(ZWindow* window);
    // The frontmost shown window, or null.
    ZWindow* Front() const;
    // The frontmost shown window whose frame holds the screen point, or null.
    ZWindow* WindowAtPoint(ZPoint screenPoint, ZMessenger* messenger) const;

    // Makes the window the active one and returns a messenger to the one that was active
    // before (invalid when none or when it is the same).
    ZMessenger SetActive(ZWindow* window);
    // Clears the active window if it is this one.
    void ClearActive(ZWindow* window);
    ZWindow* Active() const;
    // A messenger to a shown window of modal application feel other than `except` (invalid
    // when there is none).
    ZMessenger ShownModal(const ZWindow* except) const;

private:
    struct Entry {
        ZWindow* window;
        ZMessenger messenger;
        ZRect frame;
        bool shown;
    };

    WindowRoster() = default;
    Entry* Find(ZWindow* window);

    mutable std::mutex mLock;
    std::vector<Entry> mWindows;     // creation order
    std::vector<ZWindow*> mZOrder;   // front first
    ZWindow* mActive = nullptr;
};
