#pragma once
// The base of every reader of a resource's bytes (the HTML parser, the image consumers). Each
// consumer is a looper of its own: it listens to one resource, reads the bytes that arrived
// since its last pass, hands them to its subclass's Write and reports its progress to its
// own listeners. A burst of the resource's notices costs one pass.

#include <atomic>
#include <mutex>
#include <vector>

#include "zel/app/ZLooper.h"
#include "zel/app/ZMessenger.h"

class UResourceImp;

// Notices to a consumer's listeners; each carries the pointer "Consumer".
enum ConsumerNotifyCode : uint32 {
    // After every pass, with "Status" (a StoreStatus), "Done" (bytes stored) and "Of" (the
    // announced length).
    kConsumerUpdate = 'Cupd',
    // After a pass that found the consumer complete, or that first read its data whole
    // (said once: a reader that starts over on the same data goes on passing).
    kConsumerFinished = 'Cfsh',
    kConsumerQuit = 'Cwqt',      // the consumer was killed
};

class Consumer : public ZLooper {
public:
    // A consumer with no listener quits this long after a pass first found none.
    static constexpr bigtime_t kIdleQuitTime = 120'000'000;
    // A consumer that left bytes unread reads again after this long.
    static constexpr bigtime_t kRereadDelay = 50'000;
    static constexpr bigtime_t kResourceLockTimeout = 10'000'000;
    // Bytes handed to Write per mapping of the resource's data.
    static constexpr long kReadSlice = 65536;

    // Idle until SetResourceImp starts it.
    Consumer();
    ~Consumer() override;

    void MessageReceived(ZMessage* message) override;

    // Listens to the resource (holding a listener's reference) instead of any earlier one,
    // starts the looper and its first pass.
    virtual void SetResourceImp(UResourceImp* resource);
    // Reads again from the first byte.
    virtual void Reset();
    // Takes bytes: the number taken, 0 to be offered the rest again later, or a negative
    // value for an error. The base takes them all.
    virtual int32 Write(uint8* bytes, long n);
    virtual bool Complete();
    // Whether a pass has read the data whole, though the consumer may have started over since:
    // a listener that joins later asks this instead of waiting for 'Cfsh'.
    bool ReadWhole() const { return mReadWhole.load(); }
    virtual void SetComplete(bool complete);
    // Setting the error also kills the consumer.
    virtual void SetError(bool error);
    // Tells every listener 'Cwqt' (the last first) and forgets them; the looper runs on.
    virtual void Kill();

    UResourceImp* GetResourceImp() const { return mResource.load(); }
    // False when the consumer is killed already (the listener is added all the same).
    bool AddListener(ZMessenger* listener);

protected:
    // A consumer without listeners wakes by itself when its idle time is up.
    bigtime_t LoopWaitTimeout() const override;
    void LoopIdle() override;

private:
    void Notice();
    void FollowSwitch(ZMessage* message);
    void GotData();
    void RunQuitTimer();
    bool HasListeners() const;
    std::vector<ZMessenger> ListenerSnapshot() const;
    // Offers the bytes up to `done` to Write; the last result of Write, 0 when it was not
    // called, or kKilledDuringRead.
    int32 ReadArrived(UResourceImp* resource, long done);
    void Report(UResourceImp* resource, bool complete);
    bool InternalComplete();
    void PostToSelf(uint32 what);

    std::atomic<UResourceImp*> mResource{nullptr};
    std::atomic<int32> mPosition{0};
    ZMessenger mSelf;
    mutable std::mutex mListenersLock;
    std::vector<ZMessenger> mListeners;
    std::atomic<bigtime_t> mNoListenersSince{0};
    std::atomic<bool> mKilled{false};
    std::atomic<bool> mPassPending{false};
    std::atomic<bool> mComplete{false};
    std::atomic<bool> mError{false};
    std::atomic<bool> mQuitPosted{false};
    std::atomic<bool> mReadWhole{false};
};
