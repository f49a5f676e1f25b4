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
//
// Optional, by environment (the arguments stay the program's own):
//     KIRAVO_PROBE_COLOURS=rrggbb[,rrggbb...]  after each window line, "colours rrggbb=<0|1> ...":
//                                              whether the window shows that colour
//     KIRAVO_PROBE_HOOKS=1                     before the count, "empty hooks: <names>" ("none")
//                                              for the start-up's image services
//     KIRAVO_PROBE_RELOAD=1                    reloads every window's page once it has loaded,
//                                              and reports when that has loaded
//     KIRAVO_PROBE_CLOSE=1                     closes every window instead of asking the
//                                              application to quit: the program must end by
//                                              itself after its last window

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/KVApp.h"
#include "app/Kiravo.h"
#include "images/ImageServices.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/WindowRoster.h"
#include "zel/kernel/OS.h"

namespace {

constexpr bigtime_t kSettleLimit = 20'000'000;
constexpr bigtime_t kPoll = 20'000;
constexpr bigtime_t kColourWait = 3'000'000;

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

// Whether the display shows the colour (0xRRGGBB, each channel within 8) in the window.
bool ShowsColour(const ZBitmap& shown, uint32 colour)
{
    auto near = [](int32 a, int32 b) { return a - b <= 8 && b - a <= 8; };
    ZRect bounds = shown.Bounds();
    for (int32 y = 0; y <= int32(bounds.bottom); y++) {
        for (int32 x = 0; x <= int32(bounds.right); x++) {
            rgb_color color;
            if (DisplayTest::PixelAt(shown, x, y, &color) && near(color.red, int32(colour >> 16 & 0xFF)) &&
                near(color.green, int32(colour >> 8 & 0xFF)) && near(color.blue, int32(colour & 0xFF)))
                return true;
        }
    }
    return false;
}

std::vector<uint32> ColourList(const char* wanted)
{
    std::vector<uint32> colours;
    std::string list(wanted);
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find(',', at);
        if (end == std::string::npos)
            end = list.size();
        colours.push_back(uint32(strtoul(list.substr(at, end - at).c_str(), nullptr, 16)));
        at = end + 1;
    }
    return colours;
}

void WaitForColours(ZWindow* window, const char* wanted)
{
    std::vector<uint32> colours = ColourList(wanted);
    for (bigtime_t start = system_time(); system_time() - start < kColourWait; snooze(kPoll)) {
        std::unique_ptr<ZBitmap> shown = DisplayTest::Capture(window);
        bool all = shown != nullptr;
        for (uint32 colour : colours)
            all = all && ShowsColour(*shown, colour);
        if (all)
            return;
        DisplayTest::WaitUntilIdle(window);
    }
}

void PrintColours(ZWindow* window, const char* wanted)
{
    std::unique_ptr<ZBitmap> shown = DisplayTest::Capture(window);
    printf("colours");
    std::string list(wanted);
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find(',', at);
        if (end == std::string::npos)
            end = list.size();
        std::string hex = list.substr(at, end - at);
        bool seen = shown && ShowsColour(*shown, uint32(strtoul(hex.c_str(), nullptr, 16)));
        printf(" %s=%d", hex.c_str(), seen ? 1 : 0);
        at = end + 1;
    }
    printf("\n");
}

void PrintEmptyHooks()
{
    ImageServices services = GetImageServices();
    std::string empty;
    auto check = [&](bool set, const char* name) {
        if (!set)
            empty += std::string(empty.empty() ? "" : " ") + name;
    };
    check(services.newPixels, "newPixels");
    check(services.wrapBitmap, "wrapBitmap");
    check(services.screenIsColorMapped, "screenIsColorMapped");
    check(services.showAnimations, "showAnimations");
    printf("empty hooks: %s\n", empty.empty() ? "none" : empty.c_str());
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
    if (const char* reload = getenv("KIRAVO_PROBE_RELOAD"); reload && strcmp(reload, "1") == 0) {
        ForEachBrowserWindow([](HTMLWindow* window) { window->PostMessage(kReloadPageMessage, window->MainView()); });
        snooze(200'000);
        start = system_time();
        while (!Settled() && system_time() - start < kSettleLimit)
            snooze(kPoll);
    }
    std::vector<HTMLWindow*> windows;
    ForEachBrowserWindow([&](HTMLWindow* window) { windows.push_back(window); });
    int32 count = 0;
    for (HTMLWindow* window : windows) {
        // The last drawing reaches the display before it is looked at, without the lock.
        DisplayTest::WaitUntilIdle(window);
        // Colours asked for are waited for a while: the last redraw may still be on its way.
        if (const char* colours = getenv("KIRAVO_PROBE_COLOURS"))
            WaitForColours(window, colours);
        bool ink = ShowsInk(window);
        if (!window->Lock())
            continue;
        HTMLView* view = window->MainView();
        printf("window title=%s url=%s status=%d busy=%d shown=%d ink=%d\n", window->Title(), view->GetDocumentURL(),
            int(view->GetStatus()), view->IsBusy() ? 1 : 0, window->IsHidden() ? 0 : 1, ink ? 1 : 0);
        window->Unlock();
        if (const char* colours = getenv("KIRAVO_PROBE_COLOURS"))
            PrintColours(window, colours);
        count++;
    }
    if (const char* hooks = getenv("KIRAVO_PROBE_HOOKS"); hooks && strcmp(hooks, "1") == 0)
        PrintEmptyHooks();
    printf("windows %d\n", int(count));
    fflush(stdout);
    if (const char* close = getenv("KIRAVO_PROBE_CLOSE"); close && strcmp(close, "1") == 0) {
        for (HTMLWindow* window : windows)
            window->PostMessage(Z_QUIT_REQUESTED);
        return Z_OK;
    }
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
