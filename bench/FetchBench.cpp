// Fifty files of 20 KB fetched over loopback from one Python static server: through one
// connection manager as a page load does, and by curl fetching the same list in one run
// (which keeps a single connection alive).

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/NetworkSetup.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "net/ConnectionManager.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"

// POSIX leaves this declaration to the program; the server and curl are both started with it as
// their environment.
extern char** environ;

namespace {

// One iteration moves 50 x 20,480 = 1,024,000 bytes, the figure both benchmarks report, so their
// rates compare directly.
constexpr int kFiles = 50;
constexpr size_t kFileSize = 20 * 1024;

// The site: a temporary folder of files and the server that serves it.
class Site {
public:
    Site()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kiravo-fetch-bench-XXXXXX";
        mFolder = mkdtemp(pattern);
        std::string bytes(kFileSize, 'b');
        for (int i = 0; i < kFiles; i++) {
            FILE* file = fopen((mFolder + "/f" + std::to_string(i) + ".txt").c_str(), "wb");
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        int out[2];
        if (pipe(out) != 0)
            abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server's standard output becomes the pipe's writing end, which is how the port it
        // prints gets back here.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string script = std::string(KIRAVO_SOURCE_DIR) + "/tests/servers/static_http.py";
        const char* argv[] = {"python3", script.c_str(), mFolder.c_str(), nullptr};
        posix_spawnp(&mServer, "python3", &actions, nullptr, const_cast<char**>(argv), environ);
        // The parent's copy must go: while it stays open, the read below would wait forever for a
        // server that ended without printing a line.
        close(out[1]);
        char line[32] = {};
        // Reads one byte at a time until the newline, the end of the pipe or 31 characters, so the
        // last byte of the array stays zero. For "8080\n" it stops with used at 4, and strcspn
        // below cuts the text there.
        for (size_t used = 0; used < sizeof(line) - 1 && read(out[0], line + used, 1) == 1 && line[used] != '\n';)
            used++;
        close(out[0]);
        for (int i = 0; i < kFiles; i++)
            mURLs.push_back("http://127.0.0.1:" + std::string(line).substr(0, strcspn(line, "\n")) + "/f" +
                            std::to_string(i) + ".txt");
    }
    ~Site()
    {
        kill(mServer, SIGTERM);
        // Waits until the server has really ended, so that its folder is not removed while it may
        // still be reading from it.
        waitpid(mServer, nullptr, 0);
        std::string command = "rm -rf '" + mFolder + "'";
        if (system(command.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", mFolder.c_str());
    }

    const std::vector<std::string>& URLs() const { return mURLs; }

private:
    std::string mFolder;
    pid_t mServer = -1;
    std::vector<std::string> mURLs;
};

Site& TheSite()
{
    // Made by the first benchmark that asks and shared with the other. Both ask before their timed
    // loop, so making the files and starting the server is not measured.
    static Site site;
    return site;
}

// Counts the transfers that ended.
class Ends : public ZLooper {
public:
    Ends() : ZLooper("bench listener") {}
    void MessageReceived(ZMessage* message) override
    {
        if (message->what != kResourceFlushed)
            return;
        // Messages arrive on the looper's own thread while WaitFor runs on the benchmark's, so the
        // count is touched only under the lock.
        std::lock_guard<std::mutex> lock(mLock);
        mCount++;
        mChanged.notify_all();
    }
    void WaitFor(int count)
    {
        // The count is never reset, so callers pass a running total: 50 after the first iteration,
        // 100 after the second. Testing the count also covers transfers that ended before the wait
        // began.
        std::unique_lock<std::mutex> lock(mLock);
        mChanged.wait(lock, [&] { return mCount >= count; });
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    int mCount = 0;
};

void BM_ConnectionManager(benchmark::State& state)
{
    StartNetwork();
    const std::vector<std::string>& urls = TheSite().URLs();
    auto* ends = new Ends;
    ends->Run();
    ZMessenger messenger(ends);
    int total = 0;
    for (auto _ : state) {
        // A new manager for each iteration, so that no connection kept by the previous one
        // shortens the next.
        auto* manager = new ConnectionManager;
        std::vector<UResourceImp*> resources;
        for (const std::string& url : urls) {
            ZString error;
            resources.push_back(
                GetUResource(manager, ZString(url.c_str()), error, ForceCache::No, nullptr, &messenger, nullptr));
        }
        total += kFiles;
        ends->WaitFor(total);
        for (UResourceImp* resource : resources) {
            if (!resource || resource->GetStatus() != kStoreComplete || resource->GetLength() != long(kFileSize))
                state.SkipWithError("a transfer failed");
            if (resource) {
                // The listener goes first, while our reference still holds the resource; the
                // manager is let go after all of them.
                resource->RemoveListener(&messenger);
                resource->RefCount(-1);
            }
        }
        manager->Dereference();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}
// Wall-clock time, because the transfers run on other threads and this one mostly waits; its
// processor time would say little.
BENCHMARK(BM_ConnectionManager)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Curl(benchmark::State& state)
{
    const std::vector<std::string>& urls = TheSite().URLs();
    std::vector<std::string> words = {"curl", "--silent", "--fail"};
    for (const std::string& url : urls) {
        // An -o covers a single address, so each address needs its own.
        words.push_back("-o");
        words.push_back("/dev/null");
        words.push_back(url);
    }
    // The pointers lead into the strings of words, which must not grow or change from here on. The
    // closing null ends the list for posix_spawnp.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t curl = -1;
        int status = -1;
        if (posix_spawnp(&curl, "curl", nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(curl, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}
// Wall-clock time again: curl's work is done in another process.
BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
