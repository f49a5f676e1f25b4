/*
 * Connects TCP sockets and wraps them in a custom OpenSSL BIO. ConnectTCP walks the looked-up
 * addresses, using ConnectWithin when the wait is bounded and ConnectBlocking otherwise, and
 * leaves the connected socket in blocking mode with kernel time-outs set. NewSocketBio attaches a
 * SocketState to the BIO, and the read, write and control callbacks record in it how the transfers
 * ended. SocketBioTimedOut reads that record afterwards, so it must be asked before the BIO is
 * freed.
 */
#include "net/SSLSocket.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr int32 kNoConnection = -4;
constexpr int32 kTimedOut = -7;

bool IsFinite(bigtime_t timeout)
{
    return timeout != Z_INFINITE_TIMEOUT && timeout >= 0;
}

int TimeoutMillis(bigtime_t timeout)
{
    // Rounds up, so 1 us becomes 1 ms and 1500 us become 2 ms; rounding down would turn a short
    // wait into none. The result is capped because poll takes an int.
    bigtime_t millis = (timeout + 999) / 1000;
    return millis > INT_MAX ? INT_MAX : int(millis);
}

}  // namespace

void SetSocketTimeout(int socket, bigtime_t timeout)
{
    if (!IsFinite(timeout))
        return;
    // 2'500'000 us become 2 s and 500'000 us. The kernel applies the limit to a single send or
    // receive, not to a whole exchange.
    timeval value{};
    value.tv_sec = timeout / 1000000;
    value.tv_usec = timeout % 1000000;
    if (value.tv_sec == 0 && value.tv_usec == 0)
        value.tv_usec = 1;  // zero would mean "no time-out" to the kernel
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

namespace {

// Connects with the socket non-blocking so that the wait can be bounded. 0, or an errno.
int ConnectWithin(int socket, const addrinfo* address, bigtime_t timeout)
{
    int flags = fcntl(socket, F_GETFL);
    fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (connect(socket, address->ai_addr, address->ai_addrlen) != 0) {
        error = errno;
        // EINPROGRESS means the attempt goes on in the background; any other error is final and
        // skips the wait.
        if (error == EINPROGRESS) {
            pollfd wait{socket, POLLOUT, 0};
            int ready;
            do
                ready = poll(&wait, 1, TimeoutMillis(timeout));
            while (ready < 0 && errno == EINTR);
            // A writable socket shows only that the attempt has ended. SO_ERROR holds the outcome
            // and overwrites error with 0 on success or, for example, ECONNREFUSED.
            socklen_t length = sizeof error;
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0 || getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    // Restores the caller's mode on success and failure alike; the BIO callbacks rely on a
    // blocking socket. The outcome is already in error, so this call cannot disturb it.
    fcntl(socket, F_SETFL, flags);
    return error;
}

int ConnectBlocking(int socket, const addrinfo* address)
{
    int result;
    do
        result = connect(socket, address->ai_addr, address->ai_addrlen);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// The state behind one socket I/O object.
struct SocketState {
    int socket;
    bool endOfFile = false;
    bool timedOut = false;
};

// The cast is unchecked, so the BIO must be one made by NewSocketBio.
SocketState* StateOf(BIO* bio)
{
    return static_cast<SocketState*>(BIO_get_data(bio));
}

// Notes a failed transfer: a time-out is remembered, and nothing is ever retried.
int Failed(SocketState* state)
{
    // On a blocking socket with a kernel time-out, EAGAIN means that the time ran out. Other
    // errors reset the flag, so it describes the latest failure. The callers have cleared the
    // retry flags, which makes the TLS library treat -1 as final.
    state->timedOut = errno == EAGAIN || errno == EWOULDBLOCK;
    return -1;
}

int SocketRead(BIO* bio, char* buffer, int length)
{
    BIO_clear_retry_flags(bio);
    SocketState* state = StateOf(bio);
    ssize_t got;
    do
        got = recv(state->socket, buffer, size_t(length), 0);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return Failed(state);
    // Remembered for the library's later BIO_CTRL_EOF question.
    if (got == 0)
        state->endOfFile = true;
    return int(got);
}

int SocketWrite(BIO* bio, const char* data, int length)
{
    BIO_clear_retry_flags(bio);
    SocketState* state = StateOf(bio);
    ssize_t sent;
    do
        sent = send(state->socket, data, size_t(length), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent < 0 ? Failed(state) : int(sent);
}

long SocketControl(BIO* bio, int command, long, void* pointer)
{
    SocketState* state = StateOf(bio);
    switch (command) {
    // Writes go straight to the socket, so there is nothing to flush, but the library needs a
    // positive answer to go on with a handshake.
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_CTRL_EOF:
        // The TLS library tells a peer that vanished from a proper close by this answer.
        return state->endOfFile ? 1 : 0;
    case BIO_C_GET_FD:
        if (pointer)
            *static_cast<int*>(pointer) = state->socket;
        return state->socket;
    default:
        return 0;
    }
}

int SocketDestroy(BIO* bio)
{
    // Frees the state that NewSocketBio allocated; the socket stays open and remains its owner's
    // to close.
    delete StateOf(bio);
    BIO_set_data(bio, nullptr);
    return 1;
}

BIO_METHOD* SocketMethod()
{
    // Built once, on first use, and shared by all socket BIOs; the language makes this
    // initialisation thread-safe. If the allocation fails, the null is kept and NewSocketBio
    // answers null from then on.
    static BIO_METHOD* method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                        "Kiravo socket");
        if (made) {
            BIO_meth_set_read(made, SocketRead);
            BIO_meth_set_write(made, SocketWrite);
            BIO_meth_set_ctrl(made, SocketControl);
            BIO_meth_set_destroy(made, SocketDestroy);
        }
        return made;
    }();
    return method;
}

}  // namespace

int32 ConnectTCP(const char* host, uint16 port, bigtime_t timeout, std::string& failure)
{
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are accepted. The port is passed as digits, so AI_NUMERICSERV
    // spares a service name lookup.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* addresses = nullptr;
    std::string service = std::to_string(port);
    if (!host || !*host || getaddrinfo(host, service.c_str(), &hints, &addresses) != 0) {
        failure = "host not found";
        return kNoConnection;
    }
    int32 result = kNoConnection;
    failure = "no address";
    for (const addrinfo* address = addresses; address; address = address->ai_next) {
        int socket = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (socket < 0) {
            failure = strerror(errno);
            continue;
        }
        int error = IsFinite(timeout) ? ConnectWithin(socket, address, timeout) : ConnectBlocking(socket, address);
        if (error == 0) {
            SetSocketTimeout(socket, timeout);
            result = socket;
            break;
        }
        close(socket);
        failure = strerror(error);
        // Once one address has timed out the result stays -7 unless a later one connects. With an
        // infinite timeout, the kernel's own ETIMEDOUT still counts as -4.
        if (error == ETIMEDOUT && IsFinite(timeout))
            result = kTimedOut;
    }
    freeaddrinfo(addresses);
    if (result >= 0)
        failure.clear();
    return result;
}

BIO* NewSocketBio(int socket)
{
    BIO_METHOD* method = SocketMethod();
    BIO* bio = method ? BIO_new(method) : nullptr;
    if (bio) {
        // The method has no create callback, so the state is attached here. OpenSSL refuses reads
        // and writes on a BIO until it is marked initialised.
        BIO_set_data(bio, new SocketState{socket});
        BIO_set_init(bio, 1);
    }
    return bio;
}

bool SocketBioTimedOut(BIO* bio)
{
    SocketState* state = bio ? StateOf(bio) : nullptr;
    return state && state->timedOut;
}
