#pragma once
// The application object: it starts every process-wide service once, turns command-line
// arguments, opened files and open requests into browser windows, keeps the registry of the
// program's threads, quits after the last browser or download window, and tears everything
// down in a fixed order (Cleanup, after its loop has ended). It is also the window factory
// the rest of the program opens windows with.

#include "app/ThreadRegistry.h"
#include "zel/app/ZApplication.h"
#include "zel/interface/Rect.h"
#include "zel/support/ZString.h"

class UResourceImp;
struct entry_ref;
class ZView;
class ZWindow;

enum : uint32 {
    kOpenRequestMessage = 'KVOP',  // "zel:url"
    kReloadAllMessage = 'RAll',
    kWritePrefsMessage = 'Wprf',
    kOpenFilePanelMessage = 'opnf',
};

// How a new browser window is made and shown.
struct NewWindowOptions {
    bool textOnly = false;     // the page's source as text
    bool show = true;          // shown at once, else only run until its page asks to be shown
    bool fullScreen = false;
    bool showControls = true;  // toolbar and location field
    const ZRect* frame = nullptr;  // null: the default frame
    bool resizable = true;
};

class Kiravo : public ZApplication {
public:
    Kiravo();
    ~Kiravo() override;

    void MessageReceived(ZMessage* message) override;
    void ReadyToRun() override;
    void ArgvReceived(int32 argc, char** argv) override;
    void RefsReceived(ZMessage* message) override;
    bool QuitRequested() override;

    // Once per process; every entry point calls it first.
    static void Init();
    // After the loop has ended: lets the windows end, writes the preferences back, stops the
    // registered threads and then closes the services they used.
    void QuitSequence();
    void KillThreads() { mThreads.KillThreads(); }
    const ThreadRegistry& Threads() const { return mThreads; }

    // The home-page window.
    static ZWindow* NewWindow();
    // Callable from any thread: a window on the URL, or null. An empty URL gives an empty
    // window.
    static ZWindow* NewWindowFromURL(const ZString& url, uint32 encoding, const char* formData, bool fullScreen,
        bool showControls, const ZRect* frame, bool resizable);
    static ZWindow* NewWindowFromResource(UResourceImp* resource, uint32 encoding, const NewWindowOptions& options);
    static ZWindow* NewWindowFromError(const char* title, const char* message, uint32 encoding);
    static void ReloadAllWindows();
    // A command-line argument as a URL: paths become absolute "file://" URLs.
    static ZString ArgumentToURL(const char* argument);

    // A link dragged out of a view: the drop target may ask for it as a bookmark file or a
    // text clipping, whose file HandleCopyTarget then writes.
    static ZMessage LinkDragMessage(const char* url);
    static void DragLink(const char* url, ZRect rect, ZView* view);
    static void HandleCopyTarget(const ZMessage* reply);

    // Background songs. Each request runs on a thread of its own, so callers never wait; one
    // song at most is current in the process, and starting one ends the one before.
    static void InitMidi();
    static void StartSong(const entry_ref* file, bool loop);
    static void StopSong();
    // Whether a song is current (it may have played to its end).
    static bool HasCurrentSong();

private:
    static void Cleanup();
    void OpenArgument(const char* argument);
    void HandFolderNotice(ZMessage* notice);
    void LastWindowCheck(const ZMessage* message);

    ThreadRegistry mThreads;
    bool mWindowOpened = false;
    bool mQuitAsked = false;
};
