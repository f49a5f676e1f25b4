// Runs the browser's start-up as the program does (same application object, same command
// line), waits until every window has finished loading, prints what each browser window
// shows and quits through the application, as the File menu's Quit would. The start-up
// tests run it as a separate process, with the offscreen display and a temporary home.
//
//     kiravo-probe [--probe-type=TEXT | --probe-back | --probe-forward ...] [ARGUMENTS ...]
//
// The optional --probe-* steps act, in order, on the first browser window once everything
// has loaded, as its user would: --probe-type=TEXT types TEXT into the location field and
// presses Enter; --probe-fill=TEXT clicks into the first text field of the page's forms,
// types TEXT and presses Enter; --probe-click-link moves the pointer onto the page's first
// link and clicks it with the first button; --probe-back and --probe-forward press Ctrl+Left and Ctrl+Right;
// --probe-shot=FILE writes what the window shows to a PNG file. After each
// step, once the window has loaded again:
//     step title=<title> url=<document URL>
// Then one line per browser window, in window order:
//     window title=<title> url=<document URL> status=<progress status> busy=<0|1> shown=<0|1> ink=<0|1>
// where ink says whether the page area shows any dark pixel (text of the page) on the display.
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
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/KVApp.h"
#include "app/KVBaseView.h"
#include "app/Kiravo.h"
#include "app/URLTextControl.h"
#include "app/URLView.h"
#include "document/Document.h"
#include "document/Form.h"
#include "layout/Glyph.h"
#include "layout/PageAnchor.h"
#include "images/ImageServices.h"
#include "platform/MonoText.h"
#include "platform/ZelInputText.h"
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

// The steps asked for on the command line, in order.
std::vector<std::string> sSteps;

// Whether the display shows a dark pixel in the page area (menus and controls aside).
bool ShowsInk(HTMLWindow* window)
{
    ZRect area;
    if (!window->Lock())
        return false;
    HTMLView* view = window->MainView();
    area = view ? view->ConvertToScreen(view->Bounds()) : ZRect();
    area = window->ConvertFromScreen(area);
    window->Unlock();
    std::unique_ptr<ZBitmap> shown = DisplayTest::Capture(window);
    if (!shown)
        return false;
    ZRect bounds = shown->Bounds();
    for (int32 y = std::max(0, int32(area.top)); y <= int32(std::min(bounds.bottom, area.bottom)); y++) {
        for (int32 x = std::max(0, int32(area.left)); x <= int32(std::min(bounds.right, area.right)); x++) {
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

void Settle()
{
    bigtime_t start = system_time();
    // The first windows may still be on their way from the application's queue.
    snooze(200'000);
    while (!Settled() && system_time() - start < kSettleLimit)
        snooze(kPoll);
}

// Where the first text field of the window's page lies, in window coordinates.
bool FirstTextField(HTMLWindow* window, ZPoint* where)
{
    if (!window->Lock())
        return false;
    bool found = false;
    Document* document = window->MainView()->GetDocument();
    for (Form* form = document ? document->GetNextForm(nullptr) : nullptr; form && !found;
         form = document->GetNextForm(form)) {
        for (int32 i = 0; InputGlyph* input = form->GetInput(i); i++) {
            auto* field = dynamic_cast<ZelInputText*>(input);
            if (field && field->TextView() && field->TextView()->Window()) {
                *where = field->TextView()->ConvertToWindow(ZPoint(4, 4));
                found = true;
                break;
            }
        }
    }
    window->Unlock();
    return found;
}

// Where the first link of the window's page lies, in window coordinates.
bool FirstLink(HTMLWindow* window, ZPoint* where)
{
    if (!window->Lock())
        return false;
    bool found = false;
    HTMLView* view = window->MainView();
    Document* document = view->GetDocument();
    if (document && document->Lock()) {
        for (Glyph* glyph = document->GetNextAnchor(nullptr); glyph && !found; glyph = document->GetNextAnchor(glyph)) {
            PageAnchor* anchor = PageAnchor::Of(glyph);
            ZRect bounds;
            anchor->GetAnchorBounds(&bounds);
            if (!*anchor->GetHREF() || !bounds.IsValid())
                continue;
            *where = view->ConvertToWindow(ZPoint(bounds.left + 2, (bounds.top + bounds.bottom) / 2));
            found = true;
        }
        document->Unlock();
    }
    window->Unlock();
    return found;
}

// One character at a time, as a keyboard gives them (a display's text event is short).
void TypeText(HTMLWindow* window, const char* text)
{
    while (*text) {
        size_t length = 1;
        while ((uint8(text[length]) & 0xC0) == 0x80)
            length++;
        DisplayTest::TypeKey(window, std::string(text, length).c_str());
        text += length;
    }
}

void RunStep(const std::string& step)
{
    HTMLWindow* window = nullptr;
    ForEachBrowserWindow([&](HTMLWindow* each) { window = window ? window : each; });
    if (!window)
        return;
    if (step.rfind("--probe-shot=", 0) == 0) {
        DisplayTest::WaitUntilIdle(window);
        DisplayTest::WritePNG(window, step.c_str() + strlen("--probe-shot="));
    } else if (step.rfind("--probe-type=", 0) == 0) {
        if (window->Lock()) {
            if (URLView* strip = window->GetURLView())
                strip->TextControl()->MakeFocus(true);
            window->Unlock();
        }
        DisplayTest::TypeKey(window, "a", Z_COMMAND_KEY);
        TypeText(window, step.c_str() + strlen("--probe-type="));
        DisplayTest::TypeKey(window, "\n");
    } else if (step.rfind("--probe-fill=", 0) == 0) {
        ZPoint where;
        if (!FirstTextField(window, &where)) {
            fprintf(stderr, "probe: no text field\n");
            return;
        }
        DisplayTest::Click(window, where);
        TypeText(window, step.c_str() + strlen("--probe-fill="));
        DisplayTest::WaitUntilIdle(window);
        DisplayTest::TypeKey(window, "\n");
        DisplayTest::WaitUntilIdle(window);
    } else if (step == "--probe-click-link") {
        ZPoint where;
        if (!FirstLink(window, &where)) {
            fprintf(stderr, "probe: no link\n");
            return;
        }
        DisplayTest::MouseMoved(window, where);
        DisplayTest::WaitUntilIdle(window);
        DisplayTest::Click(window, where);
        DisplayTest::WaitUntilIdle(window);
    } else {
        DisplayTest::TypeKey(window, step == "--probe-back" ? "\x1c" : "\x1d", Z_COMMAND_KEY);
    }
    Settle();
    if (window->Lock()) {
        printf("step title=%s url=%s\n", window->Title(), window->MainView()->GetDocumentURL());
        window->Unlock();
    }
}

status_t Report(void* app)
{
    Settle();
    for (const std::string& step : sSteps)
        RunStep(step);
    if (const char* reload = getenv("KIRAVO_PROBE_RELOAD"); reload && strcmp(reload, "1") == 0) {
        ForEachBrowserWindow([](HTMLWindow* window) { window->PostMessage(kReloadPageMessage, window->MainView()); });
        Settle();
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
    std::vector<char*> arguments;
    for (int i = 0; i < argc; i++) {
        if (strncmp(argv[i], "--probe-", 8) == 0)
            sSteps.push_back(argv[i]);
        else
            arguments.push_back(argv[i]);
    }
    arguments.push_back(nullptr);
    auto* app = new ProbeApp;
    app->SetArgs(int(arguments.size()) - 1, arguments.data());
    app->Run();
    app->QuitSequence();
    delete app;
    fflush(nullptr);
    _exit(0);
}
