#include "tests/tools/PageWorker.h"

#include "foundation/Consumer.h"
#include "zel/app/ZMessage.h"

namespace {

constexpr uint32 kAddConsumer = 'Acns';
constexpr bigtime_t kEndTimeout = 5'000'000;

}  // namespace

PageWorker::PageWorker() : ZLooper("page worker"), mMessenger(this)
{
    Run();
}

void PageWorker::MessageReceived(ZMessage* message)
{
    auto* consumer = static_cast<Consumer*>(message->GetPointer("Consumer", nullptr));
    if (!consumer || message->what != kAddConsumer)
        return;
    // A consumer is only ever named here while it runs: it ends when told to.
    consumer->AddListener(&mMessenger);
    std::lock_guard<std::mutex> hold(mLock);
    mConsumers.emplace_back(consumer, consumer);
    mThreads.push_back(consumer->Thread());
}

void PageWorker::Stop()
{
    std::vector<ZMessenger> consumers;
    std::vector<thread_id> threads;
    {
        std::lock_guard<std::mutex> hold(mLock);
        consumers.swap(mConsumers);
        threads.swap(mThreads);
    }
    // Messengers reach loopers by id, so one that is gone is simply not found.
    for (ZMessenger& consumer : consumers)
        consumer.SendMessage(Z_QUIT_REQUESTED);
    for (thread_id thread : threads) {
        status_t exitValue = 0;
        wait_for_thread_etc(thread, Z_RELATIVE_TIMEOUT, kEndTimeout, &exitValue);
    }
    if (Lock())
        Quit();
}
