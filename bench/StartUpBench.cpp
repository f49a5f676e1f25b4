// Start-up to the finished first paint of a large real page, Kiravo beside dillo in the same
// run. The page is python3.11-doc's changelog (3.9 MB), unpacked into a temporary folder that
// links the documentation's style sheets and scripts, so that both browsers see the same site.
//
// The benchmark starts its own Xvfb (white root, 1024x768) and, for each browser, starts it on
// a cold temporary home with a 1024x768 window, then reads the root window every few
// milliseconds. The first paint is the first frame that shows text over much of the screen and
// then stays unchanged for the settle period; its time is counted from the browser's start
// (the settle period is not counted, and is reported). The screen is read on for a few seconds
// more, and the time of its last change is reported too: a page that goes on laying out after
// a pause shows there. The browser is then killed and its peak RSS read from wait4; processes
// it started (dillo's plugin daemon) are killed with it and their peaks reported apart. A
// start that shows no page at all is counted as stalled and made again.
//
// Not run by the tests: build/bench/bench_StartUp [--benchmark_repetitions=N]. With
// KIRAVO_STARTUP_FRAMES=DIR each browser's first-paint, last and stalled frames are kept there
// as PPM images.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/PrefsFile.h"
#include "app/Preferences.h"
#include "zel/app/ZMessage.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr auto kSettle = std::chrono::milliseconds(500);
constexpr auto kPoll = std::chrono::milliseconds(5);
// A start that shows no settled page by then has stalled.
constexpr auto kPaintLimit = std::chrono::seconds(20);
// How long the screen is still read after the first paint, for its last change.
constexpr auto kWatch = std::chrono::seconds(3);
constexpr int kMaxStalls = 10;
constexpr auto kServerLimit = std::chrono::seconds(10);
constexpr char kPackedPage[] = "/usr/share/doc/python3.11/html/whatsnew/changelog.html.gz";
constexpr char kDocumentation[] = "/usr/share/doc/python3.11/html";
// A frame shows the page when this share of its rows holds dark (text) pixels: more than any
// browser's frame, menus and empty page hold, far less than a screen of text.
constexpr double kTextRowShare = 0.25;
constexpr int kDarkPixelsPerRow = 3;

bool Run(const std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    int status = -1;
    return posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
           waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string MakeTemporaryFolder(const char* name)
{
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// The processes whose parent is this one; orphans of the browsers come here, as this
// process is made their subreaper.
std::vector<pid_t> Children()
{
    std::vector<pid_t> children;
    DIR* folder = opendir("/proc");
    if (!folder)
        return children;
    while (dirent* entry = readdir(folder)) {
        pid_t pid = atoi(entry->d_name);
        if (pid <= 0)
            continue;
        FILE* file = fopen(("/proc/" + std::string(entry->d_name) + "/stat").c_str(), "r");
        if (!file)
            continue;
        char line[512] = {};
        size_t length = fread(line, 1, sizeof line - 1, file);
        fclose(file);
        line[length] = '\0';
        // The command name is in parentheses and may hold spaces: the fields follow the last one.
        const char* after = strrchr(line, ')');
        char state = 0;
        int parent = 0;
        if (after && sscanf(after + 1, " %c %d", &state, &parent) == 2 && parent == getpid())
            children.push_back(pid);
    }
    closedir(folder);
    return children;
}

// Kills the process and waits for it, at most `limit`; its peak RSS in kilobytes, or -1.
long KillAndReap(pid_t pid, std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    kill(pid, SIGKILL);
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        int status = 0;
        rusage usage = {};
        pid_t ended = wait4(pid, &status, WNOHANG, &usage);
        if (ended == pid)
            return usage.ru_maxrss;
        if (ended < 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

// The X server of the run and the page's site; either may be missing, which `Problem` says.
class Stage {
public:
    Stage()
    {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        MakeSite();
        if (mProblem.empty())
            StartServer();
    }
    ~Stage()
    {
        if (mDisplay)
            XCloseDisplay(mDisplay);
        if (mServer > 0)
            KillAndReap(mServer);
        if (!mSite.empty())
            Run({"rm", "-rf", mSite});
    }

    const std::string& Problem() const { return mProblem; }
    const std::string& PagePath() const { return mPage; }
    const std::string& DisplayName() const { return mDisplayName; }
    Display* Connection() const { return mDisplay; }
    pid_t Server() const { return mServer; }

private:
    void MakeSite()
    {
        if (access(kPackedPage, R_OK) != 0) {
            mProblem = std::string("no ") + kPackedPage + " (install python3.11-doc: scripts/bootstrap)";
            return;
        }
        mSite = MakeTemporaryFolder("kiravo-startup-site");
        mPage = mSite + "/whatsnew/changelog.html";
        bool made = !mSite.empty() && mkdir((mSite + "/whatsnew").c_str(), 0700) == 0 &&
                    symlink((std::string(kDocumentation) + "/_static").c_str(), (mSite + "/_static").c_str()) == 0 &&
                    symlink((std::string(kDocumentation) + "/_images").c_str(), (mSite + "/_images").c_str()) == 0 &&
                    Run({"sh", "-c", std::string("gzip -dc '") + kPackedPage + "' > '" + mPage + "'"});
        if (!made)
            mProblem = "could not unpack the page into " + mSite;
    }

    // Xvfb picks a free display number itself and writes it to the pipe when it is ready.
    void StartServer()
    {
        int ready[2];
        if (pipe(ready) != 0) {
            mProblem = "no pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        std::string fd = std::to_string(ready[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-wr", "-nolisten",
            "tcp", nullptr};
        int spawned = posix_spawnp(&mServer, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (spawned != 0) {
            mServer = -1;
            close(ready[0]);
            mProblem = "could not start Xvfb (install xvfb: scripts/bootstrap)";
            return;
        }
        std::string number;
        auto end = Clock::now() + kServerLimit;
        pollfd waiting = {ready[0], POLLIN, 0};
        while (Clock::now() < end && number.find('\n') == std::string::npos) {
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            char byte = 0;
            if (poll(&waiting, 1, std::max(left, 1)) <= 0 || read(ready[0], &byte, 1) != 1)
                break;
            number += byte;
        }
        close(ready[0]);
        if (number.find('\n') == std::string::npos) {
            mProblem = "Xvfb did not give a display within 10 s";
            return;
        }
        mDisplayName = ":" + number.substr(0, number.find('\n'));
        mDisplay = XOpenDisplay(mDisplayName.c_str());
        if (!mDisplay)
            mProblem = "could not open display " + mDisplayName;
    }

    std::string mProblem;
    std::string mSite;
    std::string mPage;
    std::string mDisplayName;
    pid_t mServer = -1;
    Display* mDisplay = nullptr;
};

Stage& TheStage()
{
    static Stage stage;
    return stage;
}

// One screen frame, packed as 0x00RRGGBB per pixel.
using Frame = std::vector<uint32_t>;

bool Grab(Display* display, Frame* frame)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, kScreenWidth, kScreenHeight, AllPlanes,
        ZPixmap);
    if (!image)
        return false;
    frame->resize(size_t(kScreenWidth) * kScreenHeight);
    for (int y = 0; y < kScreenHeight; y++) {
        if (image->bits_per_pixel == 32) {
            memcpy(frame->data() + size_t(y) * kScreenWidth, image->data + size_t(y) * image->bytes_per_line,
                size_t(kScreenWidth) * 4);
            continue;
        }
        for (int x = 0; x < kScreenWidth; x++)
            (*frame)[size_t(y) * kScreenWidth + x] = uint32_t(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    for (uint32_t& pixel : *frame)
        pixel &= 0xffffff;
    return true;
}

// Whether text covers much of the frame: rows with a few dark pixels on a lighter ground.
bool ShowsText(const Frame& frame)
{
    int rows = 0;
    for (int y = 0; y < kScreenHeight; y++) {
        int dark = 0;
        for (int x = 0; x < kScreenWidth && dark < kDarkPixelsPerRow; x++) {
            uint32_t pixel = frame[size_t(y) * kScreenWidth + x];
            int red = int(pixel >> 16 & 0xff), green = int(pixel >> 8 & 0xff), blue = int(pixel & 0xff);
            if (red * 3 + green * 6 + blue < 100 * 10)
                dark++;
        }
        if (dark >= kDarkPixelsPerRow)
            rows++;
    }
    return rows >= int(kTextRowShare * kScreenHeight);
}

void KeepFrame(const Frame& frame, const std::string& name)
{
    const char* folder = getenv("KIRAVO_STARTUP_FRAMES");
    if (!folder)
        return;
    FILE* file = fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
    if (!file)
        return;
    fprintf(file, "P6\n%d %d\n255\n", kScreenWidth, kScreenHeight);
    for (uint32_t pixel : frame) {
        unsigned char rgb[3] = {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
        fwrite(rgb, 1, 3, file);
    }
    fclose(file);
}

struct Outcome {
    std::string problem;  // the run cannot go on
    bool stalled = false;  // the browser showed no settled page in time
    double seconds = 0;
    double lastChange = 0;
    double peakMB = 0;
    double helpersMB = 0;
};

// Reads the screen until a frame that shows text has stayed unchanged for the settle period
// (the first paint), then on for the watch period to see when the frame last changed (a page
// that goes on laying out after a pause shows it there). Times are from `start`.
void WatchScreen(Clock::time_point start, pid_t browser, const std::string& name, Outcome* outcome)
{
    Frame frame, last;
    Clock::time_point since = start;  // when the frame last changed
    std::optional<Clock::time_point> painted;
    while (Clock::now() - start < kPaintLimit && (!painted || Clock::now() - *painted < kWatch)) {
        if (!Grab(TheStage().Connection(), &frame)) {
            outcome->problem = "could not read the screen";
            return;
        }
        Clock::time_point now = Clock::now();
        if (frame != last) {
            last.swap(frame);
            since = now;
        } else if (!painted && now - since >= kSettle && ShowsText(last)) {
            painted = since;
            KeepFrame(last, name);
        }
        if (waitpid(browser, nullptr, WNOHANG) == browser) {
            outcome->problem = name + " ended before its first paint";
            return;
        }
        std::this_thread::sleep_for(kPoll);
    }
    if (!painted) {
        KeepFrame(last, name + "-stalled");
        outcome->stalled = true;
        return;
    }
    KeepFrame(last, name + "-last");
    outcome->seconds = std::chrono::duration<double>(*painted - start).count();
    outcome->lastChange = std::chrono::duration<double>(since - start).count();
}

// Starts the browser, waits for its first paint, kills it and everything it started.
Outcome Measure(const std::vector<std::string>& words, const std::vector<std::string>& environment,
    const std::string& name)
{
    Outcome outcome;
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t browser = -1;
    Clock::time_point start = Clock::now();
    int spawned = posix_spawnp(&browser, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        outcome.problem = "could not start " + words[0];
        return outcome;
    }
    WatchScreen(start, browser, name, &outcome);
    // The whole group: the browser and what it started and did not move elsewhere.
    kill(-browser, SIGKILL);
    outcome.peakMB = double(KillAndReap(browser)) / 1024;
    for (pid_t helper : Children()) {
        if (helper != TheStage().Server())
            outcome.helpersMB += double(std::max(0L, KillAndReap(helper))) / 1024;
    }
    return outcome;
}

// Removes a folder the run made.
struct FolderRemover {
    std::string path;
    ~FolderRemover()
    {
        if (!path.empty())
            Run({"rm", "-rf", path});
    }
};

std::vector<std::string> BaseEnvironment(const std::string& home)
{
    Stage& stage = TheStage();
    std::vector<std::string> environment = {"DISPLAY=" + stage.DisplayName(), "HOME=" + home, "LANG=C.UTF-8",
        "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CACHE_HOME=" + home + "/.cache",
        "XDG_DATA_HOME=" + home + "/.local/share"};
    if (const char* path = getenv("PATH"))
        environment.push_back(std::string("PATH=") + path);
    return environment;
}

// A cold settings folder whose browser window fills the screen.
bool WriteKiravoSettings(const std::string& home)
{
    const char* before = getenv("KIRAVO_HOME");
    std::string kept = before ? before : "";
    setenv("KIRAVO_HOME", home.c_str(), 1);
    ZString path;
    ZMessage fields;
    fields.AddRect("DefaultBrowserWindowRect", ZRect(0, 0, kScreenWidth - 1, kScreenHeight - 1));
    bool written = GetPrefsFile(&path) == Z_OK && WritePrefsFile(path.String(), fields) == Z_OK;
    if (before)
        setenv("KIRAVO_HOME", kept.c_str(), 1);
    else
        unsetenv("KIRAVO_HOME");
    return written;
}

using Starter = std::function<std::optional<Outcome>(const std::string& home)>;

void FirstPaint(benchmark::State& state, const Starter& starter)
{
    Stage& stage = TheStage();
    if (!stage.Problem().empty()) {
        state.SkipWithError(stage.Problem().c_str());
        return;
    }
    double seconds = 0, lastChange = 0, peak = 0, helpers = 0;
    int stalls = 0;
    for (auto _ : state) {
        std::optional<Outcome> outcome;
        // A start that never shows the page is counted and made again, a few times at most.
        while (!outcome || outcome->stalled) {
            if (outcome && ++stalls > kMaxStalls) {
                state.SkipWithError("the browser showed no settled page, again and again");
                return;
            }
            FolderRemover home{MakeTemporaryFolder("kiravo-startup-home")};
            outcome = starter(home.path);
            if (!outcome || !outcome->problem.empty()) {
                state.SkipWithError(outcome ? outcome->problem.c_str() : "could not make the cold home");
                return;
            }
        }
        state.SetIterationTime(outcome->seconds);
        seconds += outcome->seconds;
        lastChange += outcome->lastChange;
        peak = std::max(peak, outcome->peakMB);
        helpers = std::max(helpers, outcome->helpersMB);
    }
    double runs = double(state.iterations());
    state.counters["first_paint_s"] = seconds / runs;
    state.counters["last_change_s"] = lastChange / runs;
    state.counters["peak_RSS_MB"] = peak;
    state.counters["helpers_RSS_MB"] = helpers;
    state.counters["stalled_starts"] = stalls;
    state.counters["settle_s"] = std::chrono::duration<double>(kSettle).count();
}

void BM_Kiravo(benchmark::State& state)
{
    FirstPaint(state, [](const std::string& home) -> std::optional<Outcome> {
        if (!WriteKiravoSettings(home))
            return std::nullopt;
        std::vector<std::string> environment = BaseEnvironment(home);
        environment.push_back("KIRAVO_HOME=" + home);
        return Measure({KIRAVO_PROGRAM, TheStage().PagePath()}, environment, "kiravo");
    });
}

void BM_Dillo(benchmark::State& state)
{
    FirstPaint(state, [](const std::string& home) -> std::optional<Outcome> {
        std::string size = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
        return Measure({"dillo", "-g", size, TheStage().PagePath()}, BaseEnvironment(home), "dillo");
    });
}

// The counters of each benchmark, for the comparison printed at the end.
class ComparingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            Seen& seen = mSeen[run.run_name.function_name];
            seen.paint.push_back(run.counters.at("first_paint_s").value);
            seen.lastChange.push_back(run.counters.at("last_change_s").value);
            seen.peak = std::max(seen.peak, double(run.counters.at("peak_RSS_MB").value));
            seen.stalls += run.counters.at("stalled_starts").value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto ours = mSeen.find("BM_Kiravo");
        auto theirs = mSeen.find("BM_Dillo");
        if (ours == mSeen.end() || theirs == mSeen.end())
            return;
        const Seen& k = ours->second;
        const Seen& d = theirs->second;
        std::ostream& out = GetOutputStream();
        out << "first paint: kiravo " << Mean(k.paint) << " s, dillo " << Mean(d.paint)
            << " s; kiravo / dillo: " << Mean(k.paint) / Mean(d.paint) << " (goal <= 0.5)\n"
            << "last change: kiravo " << Mean(k.lastChange) << " s, dillo " << Mean(d.lastChange)
            << " s; kiravo / dillo: " << Mean(k.lastChange) / Mean(d.lastChange) << "\n"
            << "peak RSS: kiravo " << k.peak << " MB, dillo " << d.peak << " MB (goal: kiravo <= 50 MB)\n"
            << "stalled starts (no page within " << std::chrono::seconds(kPaintLimit).count()
            << " s, made again): kiravo " << k.stalls << ", dillo " << d.stalls << "\n"
            << "settle period " << std::chrono::duration<double>(kSettle).count() << " s, not counted\n";
    }

private:
    struct Seen {
        std::vector<double> paint;
        std::vector<double> lastChange;
        double peak = 0;
        double stalls = 0;
    };
    static double Mean(const std::vector<double>& values)
    {
        double sum = 0;
        for (double value : values)
            sum += value;
        return values.empty() ? 0 : sum / double(values.size());
    }
    std::map<std::string, Seen> mSeen;
};

}  // namespace

// Each start takes seconds: three a run, dillo first, and the time is the measured one.
BENCHMARK(BM_Dillo)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kiravo)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
