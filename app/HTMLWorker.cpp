#include "app/HTMLWorker.h"

#include "app/HTMLView.h"
#include "document/Document.h"
#include "foundation/Consumer.h"
#include "foundation/ThreadHooks.h"
#include "net/ConnectionManager.h"
#include "zel/app/AppDefs.h"
#include "zel/interface/Window.h"
#include "zel/kernel/OS.h"

namespace {

constexpr int32 kWorkerPriority = 11;
constexpr int32 kWorkerQueueSize = 500;

bool Counts(const ConsumerInfo* info)
{
    return info->consumer && info->status != kStoreComplete && info->status != kStoreAborted &&
           info->status != kStoreFailed;
}

}  // namespace

WorkerTotals SumConsumerTotals(const ZList& records, bool docComplete, const ConsumerInfo* docRecord,
    bool connections)
{
    if (!docComplete)
        return {kStoreLoadingText, docRecord ? docRecord->done : 0, docRecord ? docRecord->of : 0};
    WorkerTotals totals{kStoreComplete, 0, 0};
    for (int32 i = 0; i < records.CountItems(); i++) {
        auto* info = static_cast<ConsumerInfo*>(records.ItemAt(i));
        int32 done = info->done;
        int32 of = info->of;
        if (Counts(info)) {
            totals.status = kStoreLoadingImages;
            if (of > 0 && done > of)
                done = of;
        } else if (info->status != kStoreComplete || !info->consumer) {
            // A consumer that failed or quit reads no more: what it read is all it will.
            of = done;
        }
        // Finished consumers count their whole size, so the page's total can be reached.
        totals.done += done;
        totals.of += of;
    }
    if (totals.status == kStoreComplete && connections)
        totals.status = kStoreLoadingImages;
    if (totals.done > totals.of)
        totals.of = 0;
    return totals;
}

HTMLWorker::HTMLWorker(HTMLView* view)
    : ZLooper("HTMLWorker", kWorkerPriority, kWorkerQueueSize), mHTMLView(view), mSelfMessenger(this, this)
{
}

HTMLWorker::~HTMLWorker()
{
    for (int32 i = 0; i < mConsumerList.CountItems(); i++)
        delete static_cast<ConsumerInfo*>(mConsumerList.ItemAt(i));
}

ConsumerInfo* HTMLWorker::FindConsumerInfo(Consumer* consumer) const
{
    for (int32 i = mConsumerList.CountItems() - 1; i >= 0; i--) {
        auto* info = static_cast<ConsumerInfo*>(mConsumerList.ItemAt(i));
        if (info->consumer == consumer)
            return info;
    }
    return nullptr;
}

bool HTMLWorker::LockViewWindow()
{
    ZWindow* window = mHTMLView ? mHTMLView->Window() : nullptr;
    return window && window->LockWithTimeout(kWindowLockTimeout) == Z_OK;
}

void HTMLWorker::UnlockViewWindow()
{
    if (mHTMLView && mHTMLView->Window())
        mHTMLView->Window()->Unlock();
}

void HTMLWorker::ScheduleWork()
{
    if (mWorkPending)
        return;
    mWorkPending = true;
    PostMessage(kWorkerDoWork);
}

void HTMLWorker::StopConsumer(Consumer* consumer, bigtime_t timeout)
{
    status_t status = ZLooper::LockLooper(consumer, timeout);
    if (status == Z_OK)
        consumer->Quit();
    else if (status != Z_BAD_VALUE)  // busy, not gone: ask it by message
        ZMessenger(consumer, consumer).SendMessage(Z_QUIT_REQUESTED);
}

void HTMLWorker::MessageReceived(ZMessage* message)
{
    switch (message->what) {
        case kWorkerAddConsumer: AddConsumer(message); break;
        case kConsumerUpdate: ConsumerUpdate(message); break;
        case kWorkerViewUpdate:
            if (!mHTMLView || !mHTMLView->Window())
                break;
            if (!LockViewWindow()) {
                PostMessage(kWorkerViewUpdate);
                break;
            }
            if (mRecheckStatus) {
                mRecheckStatus = false;
                UpdateStatus();
            }
            ScheduleWork();
            UnlockViewWindow();
            break;
        case kWorkerRetryUpdate:
            snooze(kRetryDelay);
            PostMessage(kWorkerViewUpdate);
            break;
        case kConsumerQuit: ConsumerQuit(message); break;
        case kConsumerFinished: ConsumerFinished(message); break;
        case kWorkerFinish: Finish(message); break;
        case kWorkerDocumentParsed: DocumentParsed(); break;
        case kWorkerDoWork: DoWork(); break;
        case kWorkerRelayout:
            if (mHTMLView)
                mHTMLView->RealRelayoutView(-1.0f, true);
            break;
        default: ZLooper::MessageReceived(message);
    }
}

void HTMLWorker::AddConsumer(ZMessage* message)
{
    void* pointer = nullptr;
    if (!mHTMLView || message->FindPointer("Consumer", &pointer) != Z_OK || !pointer)
        return;
    auto* consumer = static_cast<Consumer*>(pointer);
    // Held locked, the consumer cannot end while it is asked.
    status_t locked = ZLooper::LockLooper(consumer, kWindowLockTimeout);
    bool gone = locked == Z_BAD_VALUE;
    bool accepted = !gone && consumer->AddListener(&mSelfMessenger);
    // A consumer may finish its pass before this worker listens; it would never say so again.
    // One that starts over (a looping animation) is finished once it has read its data whole.
    bool complete = !gone && (consumer->Complete() || consumer->ReadWhole());
    if (locked == Z_OK)
        consumer->Unlock();
    Document* document = mHTMLView->GetDocument();
    // Each document has a worker of its own, and its parser is the first consumer it hears of.
    bool isDocConsumer = !document || static_cast<void*>(document->GetParser()) == pointer ||
                         (!mDocConsumer && !mDocConsumerComplete && document->IsParsingComplete());
    if (!accepted) {
        // It has ended, or is ending: it must not linger without anyone to report to, and
        // a parser that ended before it was followed has still finished its page.
        if (!gone)
            StopConsumer(consumer, kWindowLockTimeout);
        // Known only now, its end goes behind what it sent before it ended: the images it
        // started are followed first, or the page would count as done without them.
        if (isDocConsumer)
            PostMessage(kWorkerDocumentParsed);
        return;
    }
    if (isDocConsumer)
        mDocConsumer = consumer;
    if (!FindConsumerInfo(consumer)) {
        mConsumerList.AddItem(new ConsumerInfo{consumer, kStoreOpening, 0, 0});
        ZMessage update(kConsumerUpdate);
        update.AddPointer("Consumer", consumer);
        PostMessage(&update);
    }
    if (complete) {
        ZMessage finished(kConsumerFinished);
        finished.AddPointer("Consumer", consumer);
        PostMessage(&finished);
    }
}

// Under the window's lock; one that cannot be had now is tried again by a later update.
void HTMLWorker::UpdateStatusAndWork()
{
    if (!LockViewWindow()) {
        PostMessage(kWorkerViewUpdate);
        return;
    }
    UpdateStatus();
    ScheduleWork();
    UnlockViewWindow();
}

void HTMLWorker::DocumentParsed()
{
    mDocConsumerComplete = true;
    UpdateStatusAndWork();
}

void HTMLWorker::ConsumerUpdate(ZMessage* message)
{
    if (!mHTMLView)
        return;
    void* pointer = nullptr;
    message->FindPointer("Consumer", &pointer);
    ConsumerInfo* info = FindConsumerInfo(static_cast<Consumer*>(pointer));
    if (pointer && info && info->status != kStoreComplete) {
        message->FindInt32("Status", &info->status);
        message->FindInt32("Done", &info->done);
        message->FindInt32("Of", &info->of);
    }
    if (!mHTMLView->Window())
        return;
    UpdateStatusAndWork();
}

void HTMLWorker::ConsumerQuit(ZMessage* message)
{
    void* pointer = nullptr;
    if (message->FindPointer("Consumer", &pointer) == Z_OK) {
        ConsumerInfo* info = FindConsumerInfo(static_cast<Consumer*>(pointer));
        if (info) {
            info->consumer = nullptr;
            info->status = kStoreComplete;
        }
        if (pointer)
            StopConsumer(static_cast<Consumer*>(pointer), kWindowLockTimeout);
    }
    ConsumerFinished(message);
}

void HTMLWorker::ConsumerFinished(ZMessage* message)
{
    if (!mHTMLView) {
        // The view let this worker go: its last consumer's end is the worker's end.
        Finish(message);
        return;
    }
    if (!mHTMLView->Window())
        return;
    if (!LockViewWindow()) {
        ZMessage copy(*message);
        PostMessage(&copy);
        return;
    }
    void* pointer = nullptr;
    message->FindPointer("Consumer", &pointer);
    if (ConsumerInfo* info = FindConsumerInfo(static_cast<Consumer*>(pointer)))
        info->status = kStoreComplete;
    if (pointer && pointer == mDocConsumer)
        mDocConsumerComplete = true;
    // Any consumer's end may be the page's: an image reader that finishes its image quits
    // before it reports that last pass, so no later update would ever total the page.
    UpdateStatus();
    ScheduleWork();
    UnlockViewWindow();
}

void HTMLWorker::Finish(ZMessage* message)
{
    Cleanup();
    void* pointer = nullptr;
    if (message->what == kWorkerFinish && message->FindPointer("HTMLDoc", &pointer) == Z_OK && pointer) {
        auto* document = static_cast<Document*>(pointer);
        if (document->Lock()) {
            if (document->Dereference() > 0)
                document->Unlock();
        }
    }
    Quit();
}

void HTMLWorker::DoWork()
{
    if (!mHTMLView) {
        mWorkPending = false;
        return;
    }
    if (!LockViewWindow()) {
        PostMessage(kWorkerDoWork);
        return;
    }
    mHTMLView->DoWork(true);
    mWorkPending = false;
    UnlockViewWindow();
}

bool HTMLWorker::QuitRequested()
{
    Cleanup();
    UnregisterThread(Thread());
    return true;
}

void HTMLWorker::Cleanup()
{
    mHTMLView = nullptr;
    for (int32 i = 0; i < mConsumerList.CountItems(); i++) {
        auto* info = static_cast<ConsumerInfo*>(mConsumerList.ItemAt(i));
        if (!info->consumer)
            continue;
        StopConsumer(info->consumer, kCleanupLockTimeout);
        info->consumer = nullptr;
    }
}

void HTMLWorker::UpdateStatus()
{
    if (!mHTMLView || mHTMLView->HasPendingResource())
        return;
    ConsumerInfo* docRecord = mDocConsumer ? FindConsumerInfo(mDocConsumer) : nullptr;
    ConnectionManager* manager = mHTMLView->GetConnectionManager();
    bool connections = manager && manager->GetTotalNumConnections() > 0;
    WorkerTotals totals = SumConsumerTotals(mConsumerList, mDocConsumerComplete, docRecord, connections);
    mHTMLView->SetProgress(StoreStatus(totals.status), totals.done, totals.of);
    if (connections && totals.status == kStoreLoadingImages &&
        SumConsumerTotals(mConsumerList, mDocConsumerComplete, docRecord, false).status == kStoreComplete) {
        // Only transfers are left, and their end is no consumer's notice: look again shortly.
        mRecheckStatus = true;
        PostMessage(kWorkerRetryUpdate);
    }
    if (totals.status != kStoreComplete || !LockViewWindow())
        return;
    mHTMLView->ClearBusy();
    UnlockViewWindow();
}
