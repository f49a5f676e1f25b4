#pragma once
// Time-outs of the window objects: each setTimeout runs its code once, after its delay, on
// a thread of its own ("JavaScript timeout"), in the document that set it and only while
// that document is still the one its window shows.
//
// Ownership: the thread owns its record and is the only one to free it, whether it ran,
// was cancelled or was killed; cancelling only marks the record and wakes the thread. A
// script sees a small handle number, never an address. A window has at most
// kMaxPerWindow time-outs waiting at once; further ones are refused.
//
// The record of a window without a view (BrowserWindow::document) must be cleared, and
// ClearWindowTimeouts called, before that document goes.

#include "kits/scriptease/ScriptEase.h"
#include "zel/kernel/OS.h"
#include "zel/support/ZString.h"

struct BrowserWindow;
class Document;

class BrowserTimeout {
public:
    static constexpr int32 kMaxPerWindow = 64;

    int32 Handle() const { return mHandle; }
    BrowserWindow* Window() const { return mWindow; }

private:
    friend struct TimeoutRegistry;
    BrowserTimeout() = default;

    jseContext mContext = nullptr;
    ZString mCode;
    BrowserWindow* mWindow = nullptr;
    Document* mDocument = nullptr;
    bigtime_t mDelay = 0;
    thread_id mThread = -1;
    int32 mHandle = 0;
    bool mCancelled = false;
};

// The handle of the new time-out, or 0 (window closed, no document, too many waiting).
long browserSetTimeout(jseContext context, BrowserWindow* window, const char* code, unsigned long milliseconds);
// Cancels the window's pending time-out when it is this one.
void browserClearTimeout(jseContext context, BrowserWindow* window, BrowserTimeout* timeout);
// The same, by the handle a script holds.
void ClearTimeoutHandle(BrowserWindow* window, long handle);
// Cancels every time-out of the window that has not started running.
void ClearWindowTimeouts(BrowserWindow* window);
// How many time-outs of the window wait or run.
int32 CountWindowTimeouts(BrowserWindow* window);
// A window without a view lets go of its document: its time-outs are cancelled and none
// can reach the document any more.
void ReleaseWindowDocument(BrowserWindow* window);
// Waits until every time-out thread of the window has ended (at most `timeout` µs);
// whether they all did. The record may be freed afterwards.
bool WaitForWindowTimeouts(BrowserWindow* window, bigtime_t timeout);
