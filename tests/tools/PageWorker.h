#pragma once
// The document view's worker as a page's readers see it, for drawing a page without the
// browser: it listens to each consumer (the parser, each image's decoder) the document and
// its images register, and ends each one when it is done.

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
    // Quits the worker; consumers still running end on their own once nobody listens.
    void Stop();

private:
    ZMessenger mMessenger;
};
