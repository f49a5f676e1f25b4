/*
 * Keeps the one message being dragged in a single process-wide slot behind a mutex: Start fills
 * it, CopyMessage looks without ending the drag, and Take and Cancel empty it. A null message
 * pointer is what marks that no drag is going on.
 */
#include "zel/interface/DragSession.h"

#include <memory>
#include <mutex>

#include "zel/app/ZMessage.h"

namespace {

struct Drag {
    std::mutex lock;
    std::unique_ptr<ZMessage> message;
    // Meaningful only while message is set: Take and Cancel leave the old value here, and it is
    // not read again before the next Start.
    ZMessenger replyTo;
};

Drag& TheDrag()
{
    static Drag* sDrag = new Drag;  // never freed: window threads may still ask at exit
    return *sDrag;
}

}  // namespace

void DragSession::Start(const ZMessage& message, const ZMessenger& replyTo)
{
    Drag& drag = TheDrag();
    std::lock_guard<std::mutex> hold(drag.lock);
    drag.message = std::make_unique<ZMessage>(message);
    drag.replyTo = replyTo;
}

bool DragSession::IsActive()
{
    Drag& drag = TheDrag();
    std::lock_guard<std::mutex> hold(drag.lock);
    return drag.message != nullptr;
}

bool DragSession::CopyMessage(ZMessage* message)
{
    Drag& drag = TheDrag();
    std::lock_guard<std::mutex> hold(drag.lock);
    if (drag.message == nullptr)
        return false;
    *message = *drag.message;
    return true;
}

bool DragSession::Take(ZMessage* message, ZMessenger* replyTo)
{
    Drag& drag = TheDrag();
    std::lock_guard<std::mutex> hold(drag.lock);
    if (drag.message == nullptr)
        return false;
    *message = std::move(*drag.message);
    *replyTo = drag.replyTo;
    // Emptied under the same lock as the hand-over, so of two threads calling Take only one gets
    // the message.
    drag.message.reset();
    return true;
}

void DragSession::Cancel()
{
    Drag& drag = TheDrag();
    std::lock_guard<std::mutex> hold(drag.lock);
    drag.message.reset();
}
