/*
 * Keeps the process's windows in two lists under one mutex: entries in creation order, and bare
 * pointers from front to back. Lookups by position walk the second list and consult the matching
 * entry for visibility and frame. Windows report their changes through the setters, so these
 * questions are answered from the copies kept here.
 */
#include "zel/interface/WindowRoster.h"

#include <algorithm>

#include "zel/interface/Window.h"

WindowRoster& WindowRoster::Get()
{
    static WindowRoster* sRoster = new WindowRoster;  // never freed: late threads may ask
    return *sRoster;
}

// The caller must hold mLock, which is not recursive, so this takes no lock itself. The result
// points into mWindows and must not be used after an Add or Remove.
WindowRoster::Entry* WindowRoster::Find(ZWindow* window)
{
    auto found = std::find_if(mWindows.begin(), mWindows.end(), [window](const Entry& e) { return e.window == window; });
    return found != mWindows.end() ? &*found : nullptr;
}

void WindowRoster::Add(ZWindow* window, const ZRect& frame)
{
    std::lock_guard<std::mutex> hold(mLock);
    // A new window starts as not shown and, since mZOrder is front first, behind all others.
    mWindows.push_back(Entry{window, ZMessenger(window), frame, false});
    mZOrder.push_back(window);
}

void WindowRoster::Remove(ZWindow* window)
{
    std::lock_guard<std::mutex> hold(mLock);
    std::erase_if(mWindows, [window](const Entry& e) { return e.window == window; });
    std::erase(mZOrder, window);
    // Without this, Active would go on returning a pointer to the removed window.
    if (mActive == window)
        mActive = nullptr;
}

int32 WindowRoster::Count() const
{
    std::lock_guard<std::mutex> hold(mLock);
    return int32(mWindows.size());
}

ZWindow* WindowRoster::At(int32 index) const
{
    std::lock_guard<std::mutex> hold(mLock);
    // The sign is tested before the cast, since -1 as a size_t would be a huge index.
    return index >= 0 && size_t(index) < mWindows.size() ? mWindows[size_t(index)].window : nullptr;
}

void WindowRoster::SetFrame(ZWindow* window, const ZRect& frame)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (Entry* entry = Find(window))
        entry->frame = frame;
}

void WindowRoster::SetShown(ZWindow* window, bool shown)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (Entry* entry = Find(window))
        entry->shown = shown;
}

void WindowRoster::BringToFront(ZWindow* window)
{
    std::lock_guard<std::mutex> hold(mLock);
    auto found = std::find(mZOrder.begin(), mZOrder.end(), window);
    // Moves one window and keeps the order of the rest: with A, B, C, raising C gives C, A, B.
    if (found != mZOrder.end())
        std::rotate(mZOrder.begin(), found, found + 1);
}

ZMessenger WindowRoster::ShownModal(const ZWindow* except) const
{
    std::lock_guard<std::mutex> hold(mLock);
    // Goes by creation order, so of several shown modal windows the oldest is returned, not the
    // frontmost.
    for (const Entry& entry : mWindows) {
        if (entry.shown && entry.window != except && entry.window->Feel() == Z_MODAL_APP_WINDOW_FEEL)
            return entry.messenger;
    }
    return ZMessenger();
}

ZWindow* WindowRoster::Front() const
{
    std::lock_guard<std::mutex> hold(mLock);
    for (ZWindow* window : mZOrder) {
        // Find is not const, so the const methods search for the entry themselves.
        auto entry = std::find_if(mWindows.begin(), mWindows.end(), [window](const Entry& e) { return e.window == window; });
        if (entry != mWindows.end() && entry->shown)
            return window;
    }
    return nullptr;
}

ZWindow* WindowRoster::WindowAtPoint(ZPoint screenPoint, ZMessenger* messenger) const
{
    std::lock_guard<std::mutex> hold(mLock);
    for (ZWindow* window : mZOrder) {
        auto entry = std::find_if(mWindows.begin(), mWindows.end(), [window](const Entry& e) { return e.window == window; });
        if (entry != mWindows.end() && entry->shown && entry->frame.Contains(screenPoint)) {
            // Written only on a hit; when no window is found the caller's messenger keeps its old
            // value.
            if (messenger != nullptr)
                *messenger = entry->messenger;
            return window;
        }
    }
    return nullptr;
}

ZMessenger WindowRoster::SetActive(ZWindow* window)
{
    std::lock_guard<std::mutex> hold(mLock);
    // Stays invalid unless a different window was active, so activating the same window twice
    // yields nobody to notify.
    ZMessenger previous;
    if (mActive != nullptr && mActive != window) {
        if (Entry* entry = Find(mActive))
            previous = entry->messenger;
    }
    mActive = window;
    return previous;
}

void WindowRoster::ClearActive(ZWindow* window)
{
    std::lock_guard<std::mutex> hold(mLock);
    // If another window has become active in the meantime, a late call for the old one leaves it
    // in place.
    if (mActive == window)
        mActive = nullptr;
}

ZWindow* WindowRoster::Active() const
{
    std::lock_guard<std::mutex> hold(mLock);
    return mActive;
}
