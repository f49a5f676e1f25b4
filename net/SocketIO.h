#pragma once
// Plain TCP over IPv4 with bounded waits: connecting and every wait for data end after the
// time-outs below, and a transfer's abort flag, checked every few milliseconds, ends them
// early. Sends use MSG_NOSIGNAL (a peer that went away must not kill the process) and loop
// until every byte is out. Waits are in real time: sockets do not follow the virtual clock.

#include <atomic>

#include "net/NetResult.h"
#include "zel/support/SupportDefs.h"

// Set while the transfer that waits has been aborted; may be null.
using CancelFlag = const std::atomic<bool>*;

class SocketIO {
public:
    // A connected socket, or kNetNoSocket, kNetRefused (any refusal or unreachable address),
    // kNetTimeout or kNetAborted.
    static int32 Connect(uint32 address, int32 port, CancelFlag cancel);
    // 1 when the socket can be read (or written, for `forWriting`), else kNetTimeout or
    // kNetAborted.
    static int32 Wait(int socket, bool forWriting, CancelFlag cancel);
    // Received bytes (at least 1), 0 when the peer closed, kNetProtocolError on a receive
    // error, kNetTimeout or kNetAborted.
    static int32 Receive(int socket, void* buffer, size_t size, CancelFlag cancel);
    // The length when every byte went out, else -1.
    static long SendAll(int socket, const void* data, long length, CancelFlag cancel);
    static void Close(int socket);

    // Microseconds of real time; a test shortens them.
    static void SetTimeouts(bigtime_t connect, bigtime_t read);
    static bigtime_t ConnectTimeout();
    static bigtime_t ReadTimeout();
};
