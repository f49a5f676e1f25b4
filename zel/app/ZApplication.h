#pragma once
// The application: the looper that runs on the main thread. Run() delivers the command
// line (ArgvReceived), then ReadyToRun, then every message until the application quits,
// and returns; the application object stays for its owner to delete.

#include <atomic>

#include "zel/app/ZLooper.h"

class ZApplication : public ZLooper {
public:
    // There is one application per process; it is Current() until deleted.
    explicit ZApplication(const char* signature);
    ~ZApplication() override;

    static ZApplication* Current();
    const char* Signature() const { return mSignature; }

    // The arguments that Run hands to ArgvReceived (only when there is more than argv[0]).
    void SetArgs(int argc, const char* const* argv);

    // Loops on the calling thread; returns once the application has quit.
    thread_id Run() override;
    // Ends the loop: from the main thread after the current message, from another thread
    // as soon as the main thread sees it. Never deletes the application.
    void Quit() override;

    virtual void ArgvReceived(int32 argc, char** argv);
    virtual void RefsReceived(ZMessage* message);
    virtual void ReadyToRun();
    virtual void AboutRequested();
    virtual void Pulse();
    void SetPulseRate(bigtime_t rate);
    bigtime_t PulseRate() const { return mPulseRate; }

    void DispatchMessage(ZMessage* message, ZHandler* target) override;

    // Something the main thread must service while it waits for messages (the display back
    // end's event pump). Called on the main thread about every `interval` µs while messages
    // keep arriving; not owned. May be set from any thread. A source that can wait is where
    // the idle application waits: pumped once, then WaitForEvents until its own events,
    // Wake (each message posted to the application wakes it) or the next pulse; one that
    // cannot is pumped every `interval` µs.
    class EventSource {
    public:
        virtual ~EventSource() = default;
        virtual void Pump() = 0;
        virtual bool CanWait() const { return false; }
        // On the main thread: returns after at most `timeout` µs (Z_INFINITE_TIMEOUT: no
        // limit), at once when woken since the last wait.
        virtual void WaitForEvents(bigtime_t timeout) { (void)timeout; }
        // From any thread: ends the current or next wait.
        virtual void Wake() {}
    };
    void SetEventSource(EventSource* source, bigtime_t interval);

protected:
    void LoopEnded() override;
    bigtime_t LoopWaitTimeout() const override;
    void LoopIdle() override;

private:
    void DispatchApplicationMessage(ZMessage* message, ZHandler* target);

    char* mSignature;
    int mArgc = 0;
    char** mArgv = nullptr;
    bigtime_t mPulseRate = 0;
    bigtime_t mNextPulse = 0;
    void ServiceTimers();

    std::atomic<EventSource*> mEventSource{nullptr};
    std::atomic<bigtime_t> mEventInterval{0};
    bigtime_t mNextPump = 0;
};
