/*
 * Keeps its sockets non-blocking and does all waiting in WaitUntil, which polls in short slices
 * against a fixed deadline. Receive and SendAll try the system call first and wait only when it
 * would block, then try again. The two time-outs are atomics, so transfers can read them while
 * SetTimeouts changes them.
 */
#include "net/SocketIO.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::atomic<bigtime_t> sConnectTimeout{30'000'000};
std::atomic<bigtime_t> sReadTimeout{60'000'000};

// How often a wait looks at the abort flag.
constexpr int kCancelSliceMs = 20;

bigtime_t RealNow()
{
    // The steady clock does not jump when the system time is set, so deadlines stay true.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool Cancelled(CancelFlag cancel)
{
    return cancel && cancel->load();
}

// Answers 1 when poll reports something, which includes an error or hang-up; the caller's next
// socket call shows which.
int32 WaitUntil(int socket, short events, bigtime_t deadline, CancelFlag cancel)
{
    for (;;) {
        if (Cancelled(cancel))
            return kNetAborted;
        bigtime_t left = deadline - RealNow();
        if (left <= 0)
            return kNetTimeout;
        // With 50 ms left the slice is capped at 20 ms, so an abort is noticed soon. With 300 us
        // left it is 0 + 1 = 1 ms; without the added 1, poll would return at once and the loop
        // would spin.
        int slice = int(std::min<bigtime_t>(left / 1000 + 1, kCancelSliceMs));
        pollfd entry{socket, events, 0};
        int ready = poll(&entry, 1, slice);
        if (ready > 0)
            return 1;
        if (ready < 0 && errno != EINTR)
            return kNetProtocolError;
    }
}

int32 FinishConnect(int socket, CancelFlag cancel)
{
    int32 waited = WaitUntil(socket, POLLOUT, RealNow() + sConnectTimeout.load(), cancel);
    if (waited != 1)
        return waited == kNetProtocolError ? kNetRefused : waited;
    // Writable means only that the attempt is over; SO_ERROR tells whether it succeeded.
    int error = 0;
    socklen_t size = sizeof(error);
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        return kNetRefused;
    return kNetOK;
}

}  // namespace

int32 SocketIO::Connect(uint32 address, int32 port, CancelFlag cancel)
{
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return kNetNoSocket;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    // Address and port arrive in host byte order: 0x7F000001 is 127.0.0.1.
    peer.sin_port = htons(uint16(port));
    peer.sin_addr.s_addr = htonl(address);
    int32 result = kNetOK;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) != 0)
        result = errno == EINPROGRESS ? FinishConnect(socket, cancel) : kNetRefused;
    if (result != kNetOK) {
        ::close(socket);
        return result;
    }
    // Requests go out in one piece; waiting to merge them only adds latency.
    int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return socket;
}

int32 SocketIO::Wait(int socket, bool forWriting, CancelFlag cancel)
{
    return WaitUntil(socket, forWriting ? POLLOUT : POLLIN, RealNow() + sReadTimeout.load(), cancel);
}

int32 SocketIO::Receive(int socket, void* buffer, size_t size, CancelFlag cancel)
{
    for (;;) {
        ssize_t received = ::recv(socket, buffer, size, 0);
        if (received >= 0)
            return int32(received);
        // A signal cut the call short before any data came, so it is simply repeated.
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return kNetProtocolError;
        // Each wait gets a fresh deadline, so the limit is on silence and not on the whole
        // transfer. The abort flag is seen only here, when no data is ready.
        int32 waited = Wait(socket, false, cancel);
        if (waited != 1)
            return waited;
    }
}

long SocketIO::SendAll(int socket, const void* data, long length, CancelFlag cancel)
{
    const char* bytes = static_cast<const char*>(data);
    long sent = 0;
    while (sent < length) {
        ssize_t n = ::send(socket, bytes + sent, size_t(length - sent), MSG_NOSIGNAL);
        if (n > 0) {
            // The kernel may take only part of the data; the next round continues behind it.
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Time-out, abort and poll error all become -1, and the caller does not learn how much
            // went out.
            if (Wait(socket, true, cancel) != 1)
                return -1;
        } else {
            return -1;
        }
    }
    return length;
}

void SocketIO::Close(int socket)
{
    if (socket >= 0)
        ::close(socket);
}

void SocketIO::SetTimeouts(bigtime_t connect, bigtime_t read)
{
    // A wait already under way keeps the deadline it computed at its start.
    sConnectTimeout = connect;
    sReadTimeout = read;
}

bigtime_t SocketIO::ConnectTimeout()
{
    return sConnectTimeout.load();
}

bigtime_t SocketIO::ReadTimeout()
{
    return sReadTimeout.load();
}
