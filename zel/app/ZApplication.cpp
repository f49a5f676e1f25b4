/*
 * Runs the message loop on the thread that calls Run and fits an event source and a periodic pulse
 * around it. Run queues the start-up messages and enters Loop, which uses the overrides here:
 * LoopWaitTimeout says how long to wait, LoopIdle acts when no message came, and DispatchMessage
 * services the timers after each message. A source that can wait takes over the waiting from the
 * port; otherwise the timeout is cut to the next pump or pulse.
 */
#include "zel/app/ZApplication.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "zel/app/MessagePort.h"
#include "zel/app/ZMessage.h"

namespace {

std::atomic<ZApplication*> sCurrent{nullptr};

// Ends a wait for messages, so that the loop takes a new event source into account.
constexpr uint32 kWakeLoop = '_WKL';

}  // namespace

ZApplication::ZApplication(const char* signature)
    : ZLooper(signature ? signature : "application"), mSignature(strdup(signature ? signature : ""))
{
    sCurrent = this;
}

ZApplication::~ZApplication()
{
    ZApplication* self = this;
    // Clears the pointer only if it still names this object, so an application made later stays
    // current.
    sCurrent.compare_exchange_strong(self, nullptr);
    for (int i = 0; i < mArgc; i++)
        free(mArgv[i]);
    delete[] mArgv;
    free(mSignature);
}

ZApplication* ZApplication::Current()
{
    return sCurrent.load();
}

void ZApplication::SetArgs(int argc, const char* const* argv)
{
    for (int i = 0; i < mArgc; i++)
        free(mArgv[i]);
    delete[] mArgv;
    mArgc = argc > 0 ? argc : 0;
    // One place more than argc, for the null that ends the array. The strings are copied, so the
    // caller's need not last.
    mArgv = new char*[mArgc + 1];
    for (int i = 0; i < mArgc; i++)
        mArgv[i] = strdup(argv[i] ? argv[i] : "");
    mArgv[mArgc] = nullptr;
}

thread_id ZApplication::Run()
{
    thread_id self = find_thread(nullptr);
    SetLoopThread(self);
    // Queued before ready-to-run, so ArgvReceived comes first. With argc 1 only ready-to-run is
    // posted.
    if (mArgc > 1) {
        ZMessage argvMessage(Z_ARGV_RECEIVED);
        argvMessage.AddInt32("argc", mArgc);
        for (int i = 0; i < mArgc; i++)
            argvMessage.AddString("argv", mArgv[i]);
        PostMessage(&argvMessage);
    }
    PostMessage(Z_READY_TO_RUN);
    // Counted afresh, as SetPulseRate may have been called long before the loop starts.
    mNextPulse = mPulseRate > 0 ? system_time() + mPulseRate : 0;
    Loop();
    return self;
}

void ZApplication::Quit()
{
    StopLoop();
    // Another thread may find the loop waiting in Pop, and closing the port wakes it. On the
    // loop's own thread no such wait is under way.
    if (find_thread(nullptr) != Thread())
        Port().Close();
}

void ZApplication::LoopEnded()
{
    // The application belongs to whoever called Run.
}

void ZApplication::DispatchMessage(ZMessage* message, ZHandler* target)
{
    DispatchApplicationMessage(message, target);
    // A steady stream of messages must not starve the event pump or the pulse.
    ServiceTimers();
}

void ZApplication::DispatchApplicationMessage(ZMessage* message, ZHandler* target)
{
    if (target != this) {
        ZLooper::DispatchMessage(message, target);
        return;
    }
    switch (message->what) {
        case Z_ARGV_RECEIVED: {
            int32 argc = 0;
            message->FindInt32("argc", &argc);
            // Zero-filled with one extra place, so the array ends in null. Only the array is freed
            // afterwards; the strings come from the message, so an override must copy what it
            // wants to keep.
            char** argv = new char*[argc + 1]();
            for (int32 i = 0; i < argc; i++) {
                const char* arg = nullptr;
                message->FindString("argv", i, &arg);
                argv[i] = const_cast<char*>(arg ? arg : "");
            }
            ArgvReceived(argc, argv);
            delete[] argv;
            break;
        }
        case Z_REFS_RECEIVED:
            RefsReceived(message);
            break;
        case Z_READY_TO_RUN:
            ReadyToRun();
            break;
        case Z_ABOUT_REQUESTED:
            AboutRequested();
            break;
        case Z_PULSE:
            Pulse();
            break;
        // Its arrival has already ended the wait, which is all it is for.
        case kWakeLoop:
            break;
        default:
            ZLooper::DispatchMessage(message, target);
    }
}

void ZApplication::ArgvReceived(int32, char**) {}
void ZApplication::RefsReceived(ZMessage*) {}
void ZApplication::ReadyToRun() {}
void ZApplication::AboutRequested() {}
void ZApplication::Pulse() {}

void ZApplication::SetPulseRate(bigtime_t rate)
{
    // Zero or less turns the pulse off; any other rate starts a full new period from now.
    mPulseRate = rate > 0 ? rate : 0;
    mNextPulse = mPulseRate > 0 ? system_time() + mPulseRate : 0;
}

void ZApplication::SetEventSource(EventSource* source, bigtime_t interval)
{
    // Stored before the source, so a loop that sees the new source also sees its interval. An
    // interval of zero or less becomes 10 ms.
    mEventInterval = interval > 0 ? interval : 10'000;
    mEventSource = source;
    // The hook holds a bare pointer, so the source must stay alive until the hook is replaced and
    // any push already using it has finished.
    if (source && source->CanWait())
        Port().SetPushHook([source] { source->Wake(); });
    else
        Port().SetPushHook(nullptr);
    // A loop already waiting for a message learns of the source.
    if (source)
        source->Wake();
    PostMessage(kWakeLoop);
}

bigtime_t ZApplication::LoopWaitTimeout() const
{
    bigtime_t timeout = Z_INFINITE_TIMEOUT;
    // No waiting in the port: LoopIdle does it in the source instead.
    if (EventSource* source = mEventSource.load(); source && source->CanWait())
        return 0;
    // With an interval of 10000 and the next pump 3000 µs away this gives 3000, and a pulse due in
    // 1000 then lowers it to 1000. Anything overdue gives 0, not a negative timeout.
    if (mEventSource.load())
        timeout = std::max<bigtime_t>(0, std::min<bigtime_t>(mEventInterval, mNextPump - system_time()));
    if (mPulseRate > 0)
        timeout = std::min(timeout, std::max<bigtime_t>(0, mNextPulse - system_time()));
    return timeout;
}

void ZApplication::LoopIdle()
{
    EventSource* source = mEventSource.load();
    if (!source || !source->CanWait()) {
        ServiceTimers();
        return;
    }
    // No message is waiting: the source is pumped and waited in until something happens.
    mNextPump = system_time() + mEventInterval;
    source->Pump();
    bigtime_t timeout = Z_INFINITE_TIMEOUT;
    if (mPulseRate > 0)
        timeout = std::max<bigtime_t>(0, mNextPulse - system_time());
    // A pulse already due skips the wait and is delivered below.
    if (timeout != 0)
        source->WaitForEvents(timeout);
    bigtime_t now = system_time();
    if (mPulseRate > 0 && now >= mNextPulse) {
        // Counted from now, so missed pulses are not made up: at a rate of 100, one due at 100 but
        // reached at 250 is delivered once and the next is due at 350. Set before Pulse, so that a
        // SetPulseRate call made there is not overwritten.
        mNextPulse = now + mPulseRate;
        Pulse();
    }
}

void ZApplication::ServiceTimers()
{
    bigtime_t now = system_time();
    if (EventSource* source = mEventSource.load(); source && now >= mNextPump) {
        // Set before pumping, so the time Pump takes counts towards the interval.
        mNextPump = now + mEventInterval;
        source->Pump();
    }
    if (mPulseRate > 0 && now >= mNextPulse) {
        mNextPulse = now + mPulseRate;
        Pulse();
    }
}
