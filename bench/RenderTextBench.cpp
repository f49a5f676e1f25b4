// The plain-text rendering of a large real page, beside w3m's dump of the same page: the
// time of one rendering, and the peak memory it adds to the process, as a multiple of the
// page's size. The page is the X Input Device Extension Library manual of the Debian
// package libxi-dev (installed with libsdl2-dev), about 280 KB of UTF-8 DocBook HTML.
//
// Peak memory is measured in a child process: the growth of its peak resident set over that
// of a child that does nothing.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "html/DocumentEncoding.h"
#include "document/SaveText.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "foundation/URLEscape.h"
#include "zel/storage/ZEntry.h"

extern char** environ;

namespace {

constexpr char kPage[] = "/usr/share/doc/libxi-dev/inputlib.html";

int64_t PageSize()
{
    struct stat info;
    return stat(kPage, &info) == 0 ? int64_t(info.st_size) : -1;
}

// One rendering of the page; false when the page cannot be read.
bool RenderPage()
{
    ZEntry file(kPage, ZTraverse::Yes);
    ZString url;
    ZString error;
    if (file.InitCheck() != Z_OK || FileRefToURL(file, url) != Z_OK)
        return false;
    UResourceImp* html = GetUResource(nullptr, url, error, ForceCache::No, nullptr, nullptr, nullptr);
    if (!html)
        return false;
    UResourceImp* text = SaveHTMLAsText(html, kEncodingUTF8);
    html->RefCount(-1);
    if (!text)
        return false;
    benchmark::DoNotOptimize(text->GetLength());
    text->RefCount(-1);
    return true;
}

// The peak resident set of a child that runs `work`, in kilobytes, or -1.
template <typename Work>
long ChildPeakKilobytes(Work work)
{
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0)
        _exit(work() ? 0 : 1);
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// Runs w3m -dump on the page with its output thrown away; its peak resident set in
// kilobytes, or -1.
long RunW3m()
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* arguments[] = {const_cast<char*>("w3m"), const_cast<char*>("-dump"), const_cast<char*>(kPage), nullptr};
    pid_t child = -1;
    int spawned = posix_spawnp(&child, "w3m", &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage;
    if (spawned != 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void ReportSize(benchmark::State& state, int64_t size)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.counters["html_kb"] = double(size) / 1024;
}

void BM_SaveHTMLAsText(benchmark::State& state)
{
    int64_t size = PageSize();
    if (size <= 0) {
        state.SkipWithError("the page is not installed (package libxi-dev)");
        return;
    }
    for (auto _ : state) {
        if (!RenderPage()) {
            state.SkipWithError("the page could not be rendered");
            return;
        }
    }
    ReportSize(state, size);
    long idle = ChildPeakKilobytes([] { return true; });
    long rendering = ChildPeakKilobytes(RenderPage);
    if (idle > 0 && rendering > 0) {
        double added = double(rendering - idle) * 1024;
        state.counters["peak_added_kb"] = added / 1024;
        state.counters["peak_per_html_byte"] = added / double(size);
    }
}
BENCHMARK(BM_SaveHTMLAsText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_W3mDump(benchmark::State& state)
{
    int64_t size = PageSize();
    if (size <= 0) {
        state.SkipWithError("the page is not installed (package libxi-dev)");
        return;
    }
    long peak = 0;
    for (auto _ : state) {
        peak = RunW3m();
        if (peak < 0) {
            state.SkipWithError("w3m -dump failed");
            return;
        }
    }
    ReportSize(state, size);
    state.counters["peak_rss_kb"] = double(peak);
}
BENCHMARK(BM_W3mDump)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
