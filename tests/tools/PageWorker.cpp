#include "tests/tools/PageWorker.h"

#include "foundation/Consumer.h"
#include "zel/app/ZMessage.h"

namespace {

constexpr uint32 kAddConsumer = 'Acns';

}  // namespace

PageWorker::PageWorker() : ZLooper("page worker"), mMessenger(this)
{
    Run();
}

void PageWorker::MessageReceived(ZMessage* message)
{
    auto* consumer = static_cast<Consumer*>(message->GetPointer("Consumer", nullptr));
    if (!consumer)
        return;
    // A consumer that ended before it was added tells nobody: it is ended here.
    if ((message->what == kAddConsumer && !consumer->AddListener(&mMessenger)) || message->what == kConsumerQuit)
        consumer->PostMessage(Z_QUIT_REQUESTED);
}

void PageWorker::Stop()
{
    if (Lock())
        Quit();
}
