/*
 * Carries one input event from a display back end to its window. The pointer and modifiers go into
 * the shared channel first, then the event is built into a message and sent through the channel's
 * messenger. The caller gets the send's status back.
 */
#include "zel/interface/WindowInput.h"

#include <cctype>

#include "zel/app/ZMessage.h"
#include "zel/interface/InterfaceDefs.h"
#include "zel/interface/WindowChannel.h"
#include "zel/kernel/OS.h"

namespace {

// Pointer motion is dropped when the window lags behind; presses, releases and keys wait a
// little for room so they are not lost.
constexpr bigtime_t kMotionTimeout = 0;
constexpr bigtime_t kInputTimeout = 100'000;

ZMessage MessageFor(const InputEvent& event)
{
    using Kind = InputEvent::Kind;
    // Indexed by the value of Kind, so the order here must match the enum: Wheel is 3 and picks
    // Z_MOUSE_WHEEL_CHANGED.
    static constexpr uint32 kCodes[] = {Z_MOUSE_DOWN, Z_MOUSE_UP, Z_MOUSE_MOVED, Z_MOUSE_WHEEL_CHANGED,
                                        Z_KEY_DOWN, Z_KEY_UP};
    ZMessage message(kCodes[int(event.kind)]);
    message.AddInt64("when", system_time());
    message.AddInt32("modifiers", int32(event.modifiers));
    switch (event.kind) {
    case Kind::MouseDown:
        message.AddInt32("clicks", event.clicks);
        [[fallthrough]];
    case Kind::MouseUp:
    case Kind::MouseMoved:
        message.AddPoint("where", event.where);
        message.AddInt32("buttons", int32(event.buttons));
        break;
    case Kind::Wheel:
        message.AddFloat("dx", event.dx);
        message.AddFloat("dy", event.dy);
        break;
    case Kind::KeyDown:
    case Kind::KeyUp:
        message.AddString("bytes", event.bytes.c_str());
        for (char byte : event.bytes)
            message.AddInt8("byte", int8(byte));
        message.AddInt32("key", event.key);
        // The cast keeps bytes above 127 from reaching tolower as negative values, which is
        // undefined. "A" gives 97, and a key without bytes gives 0.
        message.AddInt32("raw_char", event.bytes.empty() ? 0 : std::tolower(uint8(event.bytes[0])));
        break;
    }
    return message;
}

}  // namespace

status_t DeliverInput(WindowChannel& channel, const InputEvent& event)
{
    bool pointerEvent = event.kind == InputEvent::Kind::MouseDown || event.kind == InputEvent::Kind::MouseUp ||
                        event.kind == InputEvent::Kind::MouseMoved;
    {
        // The lock ends with this block, so the mutex is not held while the send below waits for
        // room.
        std::lock_guard<std::mutex> hold(channel.mutex);
        // Wheel and key events need not fill in where and buttons; copying them would overwrite
        // the last pointer state.
        if (pointerEvent) {
            channel.pointer = event.where;
            channel.buttons = event.buttons;
        }
        channel.modifiers = event.modifiers;
    }
    ZMessage message = MessageFor(event);
    bigtime_t timeout = event.kind == InputEvent::Kind::MouseMoved ? kMotionTimeout : kInputTimeout;
    return channel.messenger.SendMessage(&message, static_cast<ZHandler*>(nullptr), timeout);
}
