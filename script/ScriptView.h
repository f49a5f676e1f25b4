#pragma once
// A document view as the window object of its scripts sees it: what the view shows, its
// texts, its place among frames and windows, and what a script may ask of it. The
// document view implements it; every call is made with the script's context lock held,
// and each answers the empty value when there is nothing to answer.

#include <vector>

#include "zel/support/SupportDefs.h"
#include "zel/support/ZString.h"

struct BrowserWindow;
class Document;

class ScriptView {
public:
    virtual ~ScriptView() = default;

    // The document shown, with a reference for the caller, or null.
    virtual Document* AcquireCurrentDocument() = 0;
    virtual bool HasCurrentDocument() = 0;
    // The URL the view shows, the page that led to it, and its last-modified time
    // (seconds since the epoch, 0 when unknown).
    virtual ZString URL() = 0;
    virtual ZString Referrer() = 0;
    virtual int64 LastModified() = 0;

    // The window records of the view's relatives (null when there is none).
    virtual BrowserWindow* ParentWindow() = 0;
    virtual BrowserWindow* TopWindow() = 0;
    virtual BrowserWindow* OpenerWindow() = 0;
    // The child views that are document views (frames), in child order.
    struct Frame {
        BrowserWindow* window;
        ZString name;
    };
    virtual std::vector<Frame> Frames() = 0;

    // The frame's name, or the window's title for a main view.
    virtual ZString Name() = 0;
    virtual ZString DefaultStatus() = 0;
    virtual void SetDefaultStatus(const char* text) = 0;
    virtual ZString Status() = 0;
    virtual void SetStatus(const char* text) = 0;

    // Loads the URL (already resolved) in the view.
    virtual void GoToURL(const char* url) = 0;
    // A new browser window on the URL (already resolved), whose view records this one as
    // its opener; its window record, or null.
    virtual BrowserWindow* OpenWindow(const char* url) = 0;
    virtual void CloseWindow() = 0;
    virtual void Blur() = 0;
    virtual void Focus() = 0;
    virtual void ScrollTo(float x, float y) = 0;
    virtual void MoveWindowBy(float dx, float dy) = 0;

    // Loads the page shown again.
    virtual void Reload() {}
    // The window's back/forward history: its number of entries, one entry's URL, and a move
    // of that many entries (negative: back).
    virtual int32 HistoryLength() { return 0; }
    virtual ZString HistoryItem(int32 index)
    {
        (void)index;
        return ZString("");
    }
    virtual void HistoryGo(int32 steps) { (void)steps; }
    // Sends a form: loads the URL (already resolved) with the body posted, or by GET when
    // there is no body, in the target frame or window.
    virtual void SubmitForm(const char* url, const char* post, const char* target)
    {
        (void)url;
        (void)post;
        (void)target;
    }
};
