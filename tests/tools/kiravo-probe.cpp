// Runs the browser's start-up as the program does (same application object, same command
// line), waits until every window has finished loading, prints what each browser window
// shows and quits through the application, as the File menu's Quit would. The start-up
// tests run it as a separate process, with the offscreen display and a temporary home.
//
//     kiravo-probe [--probe-type=TEXT] [--probe-shot=FILE.png] [ARGUMENTS ...]
//
// With --probe-type, once the first window has loaded, the probe clicks into the first text
// field of its page's first form, types TEXT and Enter as a user would, and waits for what
// that loads before reporting. With --probe-shot, the first window is written as a PNG file
// once it has loaded (and again as FILE.png.after.png once the typing's page has loaded).
// One line per browser window, in window order:
//     window title=<title> url=<document URL> status=<progress status> busy=<0|1> shown=<0|1> ink=<0|1>
// where ink says whether the window shows any dark pixel (text of the page) on the display.
// then "windows <count>". Alerts go to standard error.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/HTMLView.h"
#include "app/HTMLWindow.h"
#include "app/KVApp.h"
#include "app/Kiravo.h"
#include "document/Document.h"
#include "document/Form.h"
#include "platform/MonoText.h"
#include "platform/ZelInputText.h"
#include "zel/interface/Bitmap.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/WindowRoster.h"
#include "zel/kernel/OS.h"

namespace {

constexpr bigtime_t kSettleLimit = 20'000'000;
constexpr bigtime_t kPoll = 20'000;
constexpr char kTypeFlag[] = "--probe-type=";
constexpr char kShotFlag[] = "--probe-shot=";

std::string sTyped;
bool sTyping = false;
std::string sShot;

void Shoot(const std::string& path)
{
    if (path.empty())
        return;
    WindowRoster& roster = WindowRoster::Get();
    for (int32 i = 0; i < roster.Count(); i++) {
        if (auto* window = dynamic_cast<HTMLWindow*>(roster.At(i))) {
            DisplayTest::WaitUntilIdle(window);
            DisplayTest::WritePNG(window, path.c_str());
            return;
        }
    }
}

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

// Where the first text field of the window's page lies, in window coordinates.
bool FirstTextField(HTMLWindow* window, ZPoint* where)
{
    Document* document = window->MainView()->GetDocument();
    for (Form* form = document ? document->GetNextForm(nullptr) : nullptr; form; form = document->GetNextForm(form)) {
        for (int32 i = 0; InputGlyph* input = form->GetInput(i); i++) {
            auto* field = dynamic_cast<ZelInputText*>(input);
            if (field && field->TextView() && field->TextView()->Window()) {
                *where = field->TextView()->ConvertToWindow(ZPoint(4, 4));
                return true;
            }
        }
    }
    return false;
}

void WaitToSettle()
{
    bigtime_t start = system_time();
    // The first windows may still be on their way from the application's queue.
    snooze(200'000);
    while (!Settled() && system_time() - start < kSettleLimit)
        snooze(kPoll);
}

// Types into the first window's first text field and presses Enter.
void TypeIntoTheFirstField()
{
    HTMLWindow* first = nullptr;
    ZPoint where;
    bool found = false;
    ForEachBrowserWindow([&](HTMLWindow* window) {
        if (!first) {
            first = window;
            found = FirstTextField(window, &where);
        }
    });
    if (!found) {
        fprintf(stderr, "probe: no text field\n");
        return;
    }
    DisplayTest::Click(first, where);
    for (char c : sTyped)
        DisplayTest::TypeKey(first, std::string(1, c).c_str());
    DisplayTest::WaitUntilIdle(first);
    DisplayTest::TypeKey(first, "\n");
    DisplayTest::WaitUntilIdle(first);
    WaitToSettle();
}

status_t Report(void* app)
{
    WaitToSettle();
    Shoot(sShot);
    if (sTyping) {
        TypeIntoTheFirstField();
        Shoot(sShot.empty() ? sShot : sShot + ".after.png");
    }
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
    std::vector<char*> arguments;
    for (int i = 0; i < argc; i++) {
        if (i > 0 && strncmp(argv[i], kTypeFlag, strlen(kTypeFlag)) == 0) {
            sTyping = true;
            sTyped = argv[i] + strlen(kTypeFlag);
        } else if (i > 0 && strncmp(argv[i], kShotFlag, strlen(kShotFlag)) == 0) {
            sShot = argv[i] + strlen(kShotFlag);
        } else {
            arguments.push_back(argv[i]);
        }
    }
    arguments.push_back(nullptr);
    auto* app = new ProbeApp;
    app->SetArgs(int(arguments.size() - 1), arguments.data());
    app->Run();
    app->QuitSequence();
    delete app;
    fflush(nullptr);
    _exit(0);
}
