#include "script/WindowlessScripts.h"

#include "script/BrowserTimeout.h"

namespace {

// Cancelled time-out threads end at once; this bounds a thread still inside a script.
constexpr bigtime_t kTimeoutThreadsEnd = 10'000'000;

}  // namespace

WindowlessScripts::WindowlessScripts() : mEngine(jseInitializeEngine())
{
    mScripts.engine = mEngine;
    mScripts.window = &mWindow;
    mScripts.release = ReleaseWindowDocument;
}

WindowlessScripts::~WindowlessScripts()
{
    ReleaseWindowDocument(&mWindow);
    WaitForWindowTimeouts(&mWindow, kTimeoutThreadsEnd);
    jseTerminateEngine(mEngine);
}
