#pragma once
// What a message carries besides its fields while it travels: where its reply goes, and
// whether someone is blocked waiting for that reply.

#include <condition_variable>
#include <memory>
#include <mutex>

#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"
#include "zel/support/Point.h"

// A synchronous sender waits here for its reply.
struct ZReplySlot {
    std::mutex mutex;
    std::condition_variable arrived;
    bool done = false;
    ZMessage reply;
};

struct ZMessageDelivery {
    ZMessenger replyTo;                 // target of an asynchronous reply (may be invalid)
    std::shared_ptr<ZReplySlot> waiter; // set when the sender blocks for the reply
    bool replied = false;
    bool isReply = false;
    bool dropped = false;               // delivered by a drag and drop
    ZPoint dropPoint;
};
