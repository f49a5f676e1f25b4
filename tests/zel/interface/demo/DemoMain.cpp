/*
 * Turns the command line into either a plain run or a snapshot run and drives the application for
 * both. RunDemo starts the watchdog before it builds DemoApplication, so a stuck start is covered
 * too. Once the application is ready, it makes and shows the window, and a snapshot run then works
 * on a thread of its own. That thread stores its result before it posts the quit request, so the
 * result is there when Run returns because of that request.
 */
#include "DemoMain.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "zel/app/ZApplication.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/Window.h"

namespace {

constexpr int kWatchdogSeconds = 40;

class DemoApplication : public ZApplication {
public:
    DemoApplication(const char* signature, std::string snapshot, const std::function<ZWindow*()>& makeWindow,
                    const std::function<int(ZWindow*, const std::string&)>& runSnapshot)
        : ZApplication(signature), mSnapshot(std::move(snapshot)), mMakeWindow(makeWindow), mRunSnapshot(runSnapshot)
    {
    }

    void ReadyToRun() override
    {
        mWindow = mMakeWindow();
        mWindow->Show();
        if (mSnapshot.empty())
            return;
        std::thread([this] {
            mResult = mRunSnapshot(mWindow, mSnapshot);
            PostMessage(Z_QUIT_REQUESTED);
        }).detach();
    }

    int Result() const { return mResult; }

private:
    std::string mSnapshot;
    std::function<ZWindow*()> mMakeWindow;
    std::function<int(ZWindow*, const std::string&)> mRunSnapshot;
    ZWindow* mWindow = nullptr;
    // Starts as a failure, so an application that quits before the snapshot has finished does not
    // report success.
    std::atomic<int> mResult{1};
};

}  // namespace

int RunDemo(int argc, char** argv, const char* signature, const std::function<ZWindow*()>& makeWindow,
            const std::function<int(ZWindow*, const std::string&)>& snapshot)
{
    std::string path;
    if (argc == 3 && strcmp(argv[1], "--snapshot") == 0)
        path = argv[2];
    else if (argc != 1) {
        fprintf(stderr, "usage: %s [--snapshot FILE]\n", argv[0]);
        return 2;
    }
    if (!path.empty()) {
        // A test must never hang on a display that does not answer.
        std::thread([] {
            sleep(kWatchdogSeconds);
            fprintf(stderr, "the demo did not finish in time\n");
            _exit(3);
        }).detach();
    }
    DemoApplication application(signature, path, makeWindow, snapshot);
    application.Run();
    return path.empty() ? 0 : application.Result();
}
