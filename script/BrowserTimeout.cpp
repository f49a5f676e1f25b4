/*
 * Runs script code after a delay, with one thread per time-out and one process-wide registry that
 * tracks them. Start checks the window and the limit, lists a new record, makes it the window's
 * pending one and resumes its thread in Run. Run sleeps on the registry's condition variable until
 * the delay ends or the record is marked cancelled, then executes the code with the registry
 * unlocked and ends in Finish, which unlists and frees the record. Cancelling, counting and
 * waiting work on the same list under the same mutex, and wake sleepers through the same condition
 * variable.
 */
#include "script/BrowserTimeout.h"

#include <condition_variable>
#include <list>
#include <mutex>

#include "document/BrowserWindow.h"
#include "document/Document.h"
#include "script/ScriptHost.h"
#include "script/ScriptView.h"
#include "zel/kernel/Clock.h"

namespace {

constexpr int32 kTimeoutPriority = 10;
constexpr char kTimeoutThreadName[] = "JavaScript timeout";

}  // namespace

// The mutex covers the list, the handle counter, the cancelled mark of listed records and the
// pending pointer of their windows.
struct TimeoutRegistry {
    std::mutex lock;
    std::condition_variable changed;
    std::list<BrowserTimeout*> live;
    int32 nextHandle = 1;

    static TimeoutRegistry& Get()
    {
        // Allocated once and not deleted, so a time-out thread still running while the process
        // exits does not meet a destroyed mutex.
        static TimeoutRegistry* registry = new TimeoutRegistry;
        return *registry;
    }

    // The caller holds the lock. A cancelled time-out still counts until its thread has passed
    // through Finish.
    int32 CountFor(BrowserWindow* window)
    {
        int32 count = 0;
        for (BrowserTimeout* timeout : live)
            count += timeout->mWindow == window ? 1 : 0;
        return count;
    }

    // The document the window shows now, referenced; null when there is none.
    static Document* AcquireShownDocument(BrowserWindow* window)
    {
        if (!window->alive)
            return nullptr;
        if (window->view)
            return window->view->AcquireCurrentDocument();
        // This takes the reference that a view's document already comes with, so a caller owes one
        // Dereference for a non-null result on either path.
        if (window->document)
            window->document->Reference();
        return window->document;
    }

    static status_t Run(void* data)
    {
        auto* timeout = static_cast<BrowserTimeout*>(data);
        TimeoutRegistry& registry = Get();
        Document* document = nullptr;
        {
            ZBlockingWait wait(registry.lock, registry.changed, ZBlockingWait::DeadlineAfter(timeout->mDelay));
            std::unique_lock<std::mutex> lock(registry.lock);
            status_t status = wait.Wait(lock, [&] { return timeout->mCancelled; });
            // A cancel can arrive just as the delay ends, so the mark is tested again under the
            // lock.
            if (status == Z_TIMED_OUT && !timeout->mCancelled) {
                BrowserWindow* window = timeout->mWindow;
                // Cleared before the code runs, so that a time-out set by that code can become the
                // pending one.
                if (window->pending == timeout)
                    window->pending = nullptr;
                document = AcquireShownDocument(window);
                if (document && document != timeout->mDocument) {
                    document->Dereference();
                    document = nullptr;
                }
            }
        }
        // The registry lock is released by now: the script may call setTimeout, which takes the
        // same non-recursive mutex and would deadlock.
        if (document) {
            if (document->LockDocAndWindow()) {
                document->ExecuteScript(timeout->mCode.String());
                document->UnlockDocAndWindow();
            }
            document->Dereference();
        }
        registry.Finish(timeout);
        return 0;
    }

    // Last step of Run; the record must not be used afterwards. Unlisting and deleting happen
    // under one lock, so a loop over the list cannot meet a freed record.
    void Finish(BrowserTimeout* timeout)
    {
        thread_id thread;
        {
            std::lock_guard<std::mutex> guard(lock);
            live.remove(timeout);
            if (timeout->mWindow->pending == timeout)
                timeout->mWindow->pending = nullptr;
            thread = timeout->mThread;
            delete timeout;
        }
        // Wakes WaitForWindowTimeouts, whose count has just dropped. From here the window may be
        // freed, so it is not touched again.
        changed.notify_all();
        ScriptHost host = GetScriptHost();
        if (host.removeThread)
            host.removeThread(thread);
    }

    static long Start(jseContext context, BrowserWindow* window, const char* code, unsigned long milliseconds);

    // The caller holds the lock and calls notify_all after releasing it; without that the thread
    // would sleep out its full delay.
    void Cancel(BrowserTimeout* timeout)
    {
        timeout->mCancelled = true;
        if (timeout->mWindow->pending == timeout)
            timeout->mWindow->pending = nullptr;
    }
};

long browserSetTimeout(jseContext context, BrowserWindow* window, const char* code, unsigned long milliseconds)
{
    return TimeoutRegistry::Start(context, window, code, milliseconds);
}

long TimeoutRegistry::Start(jseContext context, BrowserWindow* window, const char* code, unsigned long milliseconds)
{
    if (!window || !window->alive || !code)
        return 0;
    Document* document = TimeoutRegistry::AcquireShownDocument(window);
    if (!document)
        return 0;
    document->Dereference();
    TimeoutRegistry& registry = Get();
    std::unique_lock<std::mutex> lock(registry.lock);
    if (registry.CountFor(window) >= BrowserTimeout::kMaxPerWindow)
        return 0;
    auto* timeout = new BrowserTimeout;
    timeout->mContext = context;
    timeout->mCode = code;
    timeout->mWindow = window;
    timeout->mDocument = document;
    // Delays past the clock's reach wait as long as any can, without wrapping round.
    constexpr bigtime_t kLongestDelay = Z_INFINITE_TIMEOUT / 2;
    // The limit is tested in milliseconds, before the multiplication that could overflow: 1500
    // becomes 1,500,000 microseconds.
    timeout->mDelay = milliseconds >= uint64(kLongestDelay / 1000) ? kLongestDelay : bigtime_t(milliseconds) * 1000;
    timeout->mHandle = registry.nextHandle++;
    if (registry.nextHandle <= 0)
        registry.nextHandle = 1;
    // The new thread stays suspended until resume_thread, so the record is listed and the host
    // told of the thread before Run can reach Finish and removeThread.
    timeout->mThread = spawn_thread(TimeoutRegistry::Run, kTimeoutThreadName, kTimeoutPriority, timeout);
    if (timeout->mThread < 0) {
        delete timeout;
        return 0;
    }
    registry.live.push_back(timeout);
    // Replacing the pending one does not cancel it: it still runs.
    document->SetTimeoutThread(timeout);
    // Copied out now, because the thread may delete the record at any moment after it is resumed.
    int32 handle = timeout->mHandle;
    thread_id thread = timeout->mThread;
    lock.unlock();
    ScriptHost host = GetScriptHost();
    if (host.addThread)
        host.addThread(thread);
    resume_thread(thread);
    return handle;
}

void browserClearTimeout(jseContext, BrowserWindow* window, BrowserTimeout* timeout)
{
    if (!window || !timeout)
        return;
    TimeoutRegistry& registry = TimeoutRegistry::Get();
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        // The pointer is only compared here, so one that no longer matches the pending time-out is
        // not followed.
        if (window->pending != timeout)
            return;
        registry.Cancel(timeout);
    }
    registry.changed.notify_all();
}

void ClearTimeoutHandle(BrowserWindow* window, long handle)
{
    if (!window || handle <= 0)
        return;
    TimeoutRegistry& registry = TimeoutRegistry::Get();
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        BrowserTimeout* pending = window->pending;
        if (!pending || pending->Handle() != handle)
            return;
        registry.Cancel(pending);
    }
    registry.changed.notify_all();
}

void ClearWindowTimeouts(BrowserWindow* window)
{
    TimeoutRegistry& registry = TimeoutRegistry::Get();
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        for (BrowserTimeout* timeout : registry.live) {
            if (timeout->Window() == window)
                registry.Cancel(timeout);
        }
    }
    // One broadcast is enough: each sleeping thread wakes and tests its own mark.
    registry.changed.notify_all();
}

int32 CountWindowTimeouts(BrowserWindow* window)
{
    TimeoutRegistry& registry = TimeoutRegistry::Get();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.CountFor(window);
}

void ReleaseWindowDocument(BrowserWindow* window)
{
    if (!window)
        return;
    TimeoutRegistry& registry = TimeoutRegistry::Get();
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        // Cleared before the cancelling, so a thread whose delay ends in between finds no document
        // to run in.
        window->document = nullptr;
    }
    ClearWindowTimeouts(window);
}

// This does not cancel anything itself, so long delays need ClearWindowTimeouts first.
bool WaitForWindowTimeouts(BrowserWindow* window, bigtime_t timeout)
{
    TimeoutRegistry& registry = TimeoutRegistry::Get();
    ZBlockingWait wait(registry.lock, registry.changed, ZBlockingWait::DeadlineAfter(timeout));
    std::unique_lock<std::mutex> lock(registry.lock);
    return wait.Wait(lock, [&] { return registry.CountFor(window) == 0; }) == Z_OK;
}
