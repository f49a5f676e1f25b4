#pragma once
// The document view's worker as a page's readers see it, for drawing a page without the
// browser: it listens to each consumer (the parser, each image's decoder) the document and
// its images register, and ends them all only when the page is done: an image's decoder
// holds its image until the image's glyph has taken it, which on a fast local file can come
// after the decoder is done.

#include <mutex>
#include <vector>

#include "zel/app/ZLooper.h"
#include "zel/app/ZMessenger.h"
#include "zel/kernel/OS.h"

class PageWorker : public ZLooper {
public:
    PageWorker();
    void MessageReceived(ZMessage* message) override;
    ZMessenger* Messenger() { return &mMessenger; }
    // Ends every consumer, waits (bounded) until their threads are gone, and quits. Call it
    // before the document goes, so no decoder outlives the images it writes into.
    void Stop();

private:
    ZMessenger mMessenger;
    std::mutex mLock;
    std::vector<ZMessenger> mConsumers;
    std::vector<thread_id> mThreads;
};
