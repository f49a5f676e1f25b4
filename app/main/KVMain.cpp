// The browser's entry point: without a display it says so and ends; otherwise it runs the
// application until it quits, then closes every service and ends the threads still alive.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Kiravo.h"
#include "app/Strings.h"
#include "zel/interface/DisplayBackEnd.h"

namespace {

// Only an explicit request runs the browser without a screen (tests do).
bool HasDisplay()
{
    const char* chosen = getenv("KIRAVO_DISPLAY");
    if (chosen && strcmp(chosen, "offscreen") == 0)
        return true;
    return strcmp(DisplayBackEnd::Get().Name(), "offscreen") != 0;
}

// Interrupt and terminate ask the application to quit, as the File menu's Quit does; they
// are taken on a thread of their own, where posting a message is safe.
void* WatchSignals(void* set)
{
    int signal = 0;
    while (sigwait(static_cast<sigset_t*>(set), &signal) == 0) {
        if (ZApplication* app = ZApplication::Current())
            app->PostMessage(Z_QUIT_REQUESTED);
    }
    return nullptr;
}

void TakeQuitSignals()
{
    static sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, WatchSignals, &set) == 0)
        pthread_detach(thread);
}

}  // namespace

int main(int argc, char** argv)
{
    // Before any other thread exists, so that every thread inherits the blocked signals.
    TakeQuitSignals();
    if (!HasDisplay()) {
        fprintf(stderr, "%s\n", kDisplayNeededError);
        return 1;
    }
    auto* app = new Kiravo;
    app->SetArgs(argc, argv);
    app->Run();
    app->QuitSequence();
    delete app;
    // Threads that cannot be ended safely (the platform only marks them) must not outlive
    // the services they used.
    fflush(nullptr);
    _exit(0);
}
