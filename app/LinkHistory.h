#pragma once
// A window's back/forward history: the chain of PageHistory entries and the one shown. The
// content view owns it and answers for the document views (HistoryOwner); the history never
// reaches a view by itself, so it is used on the window's thread only.

#include "zel/support/SupportDefs.h"

class FrameList;
class PageHistory;

// What the history asks of the content view that owns it.
class HistoryOwner {
public:
    virtual ~HistoryOwner() = default;
    // Whether there is a top document view; without one nothing is added or loaded.
    virtual bool HasTopView() = 0;
    // The frameset the top view shows, or null.
    virtual FrameList* ShownFrameset() = 0;
    // Builds the entry's frameset again in the top view, its target frame on its URL.
    virtual void RebuildFrameset(PageHistory* entry) = 0;
    // Loads only the named frame of the frameset shown, from the cache.
    virtual void OpenInFrame(const char* url, const char* target) = 0;
    // Opens the URL in the top view from the cache, without adding it to the history.
    virtual void OpenFromHistory(const char* url) = 0;
    // The current entry or the entries around it changed (buttons and menus follow).
    virtual void HistoryChanged() {}
};

class LinkHistory {
public:
    LinkHistory() = default;
    LinkHistory(const LinkHistory&) = delete;
    LinkHistory& operator=(const LinkHistory&) = delete;
    ~LinkHistory();

    void SetOwner(HistoryOwner* owner) { mOwner = owner; }
    HistoryOwner* Owner() const { return mOwner; }

    void AddToHistory(const char* url, const char* target, FrameList* frameList);
    void GoBack();
    void GoForward();
    // Moves `delta` entries (negative: back); a move past either end does nothing.
    void Go(int32 delta);
    void LoadPageFromHistory(PageHistory* entry);
    bool CanGoBack() const;
    bool CanGoForward() const;
    // The oldest entry becomes the current one.
    void Rewind();
    int32 CountItems() const;
    // From the oldest, zero-based; null outside the history.
    PageHistory* ItemAt(int32 index) const;
    PageHistory* Current() const { return mCurrent; }
    int32 CurrentIndex() const;

private:
    PageHistory* mCurrent = nullptr;
    HistoryOwner* mOwner = nullptr;
};
