#pragma once
// The message being dragged inside the process, from DragMessage until the buttons are
// released over a view (or anywhere else). One drag at a time; safe from any thread.

#include "zel/app/ZMessenger.h"

class ZMessage;

class DragSession {
public:
    // Starts dragging a copy of the message; a drag still going on is replaced.
    static void Start(const ZMessage& message, const ZMessenger& replyTo);
    static bool IsActive();
    // Copies the dragged message; false when nothing is dragged.
    static bool CopyMessage(ZMessage* message);
    // Ends the drag and hands over the message and where replies go; false when none.
    static bool Take(ZMessage* message, ZMessenger* replyTo);
    static void Cancel();
};
