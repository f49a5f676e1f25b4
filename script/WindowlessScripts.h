#pragma once
// Scripts for a page shown without a screen (the text rendering): an interpreter engine and
// a window record without a view. Dialogs are answered by the script host's hooks, or by
// their default buttons when none are installed. The binding must have been installed
// (InstallBrowserBinding).

#include "document/BrowserWindow.h"
#include "document/SaveText.h"
#include "kits/scriptease/ScriptEase.h"

class WindowlessScripts {
public:
    WindowlessScripts();
    // Waits for the window's time-out threads (which are cancelled by then) to end.
    ~WindowlessScripts();
    WindowlessScripts(const WindowlessScripts&) = delete;
    WindowlessScripts& operator=(const WindowlessScripts&) = delete;

    const TextScripts* Scripts() const { return &mScripts; }
    BrowserWindow* Window() { return &mWindow; }

private:
    jseEngineRecord* mEngine;
    BrowserWindow mWindow;
    TextScripts mScripts;
};
