// Runs the browser's start-up as the program does (same application object, same command
// line), waits until every window has finished loading, prints what each browser window
// shows and quits through the application, as the File menu's Quit would. The start-up
// tests run it as a separate process, with the offscreen display and a temporary home.
//
//     kiravo-probe [ARGUMENTS ...]
//
// One line per browser window, in window order:
//     window title=<title> url=<document URL> status=<progress status> busy=<0|1> shown=<0|1> ink=<0|1>
// where ink says whether the window shows any dark pixel (text of the page) on the display.
// then "windows <count>". Alerts go to standard error.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/KVApp.h"
#include "app/Kiravo.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/WindowRoster.h"
#include "zel/kernel/OS.h"

namespace {

constexpr bigtime_t kSettleLimit = 20'000'000;
constexpr bigtime_t kPoll = 20'000;

template <typename Visit>
void ForEachBrowserWindow(Visit visit)
{
    WindowRoster& roster = WindowRoster::Get();
    for (int32 i = 0; i < roster.Count(); i++) {
        auto* window = dynamic_cast<HTMLWindow*>(roster.At(i));
        if (window && window->Lock()) {
            visit(window);
            window->Unlock();
        }
    }
}

// Whether the display shows a dark pixel anywhere in the window.
bool ShowsInk(ZWindow* window)
{
    std::unique_ptr<ZBitmap> shown = DisplayTest::Capture(window);
    if (!shown)
        return false;
    ZRect bounds = shown->Bounds();
    for (int32 y = 0; y <= int32(bounds.bottom); y++) {
        for (int32 x = 0; x <= int32(bounds.right); x++) {
            rgb_color color;
            if (DisplayTest::PixelAt(*shown, x, y, &color) && color.red + color.green + color.blue < 200)
                return true;
        }
    }
    return false;
}

bool Settled()
{
    bool settled = true;
    ForEachBrowserWindow([&](HTMLWindow* window) {
        HTMLView* view = window->MainView();
        if (view->HasPendingResource() || view->IsBusy())
            settled = false;
    });
    return settled;
}

status_t Report(void* app)
{
    bigtime_t start = system_time();
    // The first windows may still be on their way from the application's queue.
    snooze(200'000);
    while (!Settled() && system_time() - start < kSettleLimit)
        snooze(kPoll);
    std::vector<HTMLWindow*> windows;
    ForEachBrowserWindow([&](HTMLWindow* window) { windows.push_back(window); });
    int32 count = 0;
    for (HTMLWindow* window : windows) {
        // The last drawing reaches the display before it is looked at, without the lock.
        DisplayTest::WaitUntilIdle(window);
        bool ink = ShowsInk(window);
        if (!window->Lock())
            continue;
        HTMLView* view = window->MainView();
        printf("window title=%s url=%s status=%d busy=%d shown=%d ink=%d\n", window->Title(), view->GetDocumentURL(),
            int(view->GetStatus()), view->IsBusy() ? 1 : 0, window->IsHidden() ? 0 : 1, ink ? 1 : 0);
        window->Unlock();
        count++;
    }
    printf("windows %d\n", int(count));
    fflush(stdout);
    static_cast<Kiravo*>(app)->PostMessage(Z_QUIT_REQUESTED);
    return Z_OK;
}

class ProbeApp : public Kiravo {
public:
    void ReadyToRun() override
    {
        Kiravo::ReadyToRun();
        resume_thread(spawn_thread(Report, "probe report", Z_NORMAL_PRIORITY, this));
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Alerts go to standard error, where the start-up tests read them, never to a window.
    SetSimpleAlertHook([](const char* text) { fprintf(stderr, "Kiravo: %s\n", text ? text : ""); });
    auto* app = new ProbeApp;
    app->SetArgs(argc, argv);
    app->Run();
    app->QuitSequence();
    delete app;
    fflush(nullptr);
    _exit(0);
}
