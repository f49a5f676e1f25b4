#pragma once
// The looper behind one document view: the document's consumers (its parser, its images)
// report their progress here; the worker keeps each one's totals, shows the view's total
// progress and runs the view's work steps (layout of what has arrived, redraw, fragments,
// titles, refresh, blinking) on its own thread, with the window locked.

#include "foundation/Store.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessenger.h"
#include "zel/support/ZList.h"

class Consumer;
class HTMLView;

enum : uint32 {
    kWorkerAddConsumer = 'Acns',   // "Consumer" pointer
    kWorkerViewUpdate = 'Vupd',
    kWorkerRetryUpdate = 'Rvup',
    kWorkerDoWork = 'Dswk',
    kWorkerRelayout = 'RlVw',
    kWorkerFinish = 'Wfin',        // "HTMLDoc" pointer
    kWorkerDocumentParsed = 'Wdps',
};

struct ConsumerInfo {
    Consumer* consumer;
    int32 status;
    int32 done;
    int32 of;
};

// The view's total progress from its consumers' records.
struct WorkerTotals {
    int32 status;
    int32 done;
    int32 of;
};
// `docComplete`: the document's parser has finished; `docRecord` its record or null;
// `connections`: whether the view's connection manager still has transfers.
WorkerTotals SumConsumerTotals(const ZList& records, bool docComplete, const ConsumerInfo* docRecord,
    bool connections);

class HTMLWorker : public ZLooper {
public:
    static constexpr bigtime_t kWindowLockTimeout = 1'000'000;
    static constexpr bigtime_t kCleanupLockTimeout = 2'000'000;
    static constexpr bigtime_t kRetryDelay = 100'000;

    explicit HTMLWorker(HTMLView* view);
    ~HTMLWorker() override;

    void MessageReceived(ZMessage* message) override;
    bool QuitRequested() override;

    ZMessenger* GetMessenger() { return &mSelfMessenger; }
    bool DocConsumerComplete() const { return mDocConsumerComplete; }
    // The view is gone or has let this worker go: from now on the worker only ends.
    void DetachView() { mHTMLView = nullptr; }
    HTMLView* View() const { return mHTMLView; }
    void Cleanup();
    void UpdateStatus();
    ConsumerInfo* FindConsumerInfo(Consumer* consumer) const;
    int32 CountConsumers() const { return mConsumerList.CountItems(); }

private:
    void AddConsumer(ZMessage* message);
    void DocumentParsed();
    void UpdateStatusAndWork();
    void ConsumerUpdate(ZMessage* message);
    void ConsumerFinished(ZMessage* message);
    void ConsumerQuit(ZMessage* message);
    void Finish(ZMessage* message);
    void DoWork();
    void ScheduleWork();
    bool LockViewWindow();
    void UnlockViewWindow();
    static void StopConsumer(Consumer* consumer, bigtime_t timeout);

    HTMLView* mHTMLView;
    ZList mConsumerList;
    ZMessenger mSelfMessenger;
    bool mDocConsumerComplete = false;
    Consumer* mDocConsumer = nullptr;
    bool mWorkPending = false;
    bool mRecheckStatus = false;
};
