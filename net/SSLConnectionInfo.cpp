/*
 * Runs an HTTP exchange over a ZelSSL session, reached directly or through a proxy's CONNECT
 * tunnel. Connect creates the session, lets OpenTunnel prepare the socket when a proxy is named,
 * and marks the connection open only after the handshake. FillBuffer and Send then move data
 * through that session, and ReadEnd turns the way a read stopped into a net result. Interrupt may
 * come from another thread, so mLock covers the moments when the session pointer is set, used to
 * abort, or taken away.
 */
#include "net/SSLConnectionInfo.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>

#include "foundation/Store.h"
#include "net/Buffer.h"
#include "net/DNSLooper.h"
#include "net/HTTPReply.h"
#include "net/Protocol.h"
#include "net/TrafficDump.h"
#include "net/ZelSSL.h"

namespace {

// The longest proxy reply to a CONNECT that is read.
constexpr size_t kMaxTunnelReply = 8192;

// The host is pasted into the CONNECT request, where a space, CR or LF would end the request
// target or start a new header line. Bytes are compared unsigned, since a signed char of 0x80 or
// above would be negative and fall under the 0x20 test. An empty host is refused too.
bool IsSafeAuthority(const char* host)
{
    for (const uint8* at = reinterpret_cast<const uint8*>(host); *at; at++) {
        if (*at <= 0x20 || *at == 0x7F)
            return false;
    }
    return *host != '\0';
}

// The secure layer reads and writes a blocking socket whose time-outs bound every wait.
void MakeBlocking(int socket, bigtime_t timeout)
{
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) & ~O_NONBLOCK);
    // Splits microseconds into whole seconds and the rest: 1'500'000 becomes 1 s and 500'000 us.
    timeval value{time_t(timeout / 1'000'000), suseconds_t(timeout % 1'000'000)};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof(value));
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof(value));
}

}  // namespace

std::string SecureRefusalReason(const std::string& failure)
{
    struct Reason {
        const char* found;  // in the secure layer's text
        const char* reason;
    };
    // The first entry found anywhere in the text wins, so the order matters: the single word
    // "protocol" is the broadest pattern and stays last. The two issuer entries are both needed,
    // because "local" in the middle keeps one from matching the other's text.
    static constexpr Reason kReasons[] = {
        {"certificate has expired", "certificate has expired"},
        {"certificate is not yet valid", "certificate is not yet valid"},
        {"hostname mismatch", "certificate is for another host"},
        {"IP address mismatch", "certificate is for another host"},
        {"self-signed certificate", "certificate is self-signed and not trusted"},
        {"unable to get local issuer certificate", "certificate's issuer is not trusted"},
        {"unable to get issuer certificate", "certificate's issuer is not trusted"},
        {"protocol", "server offers only an old protocol"},
    };
    if (failure.empty())
        return std::string();
    for (const Reason& reason : kReasons) {
        if (failure.find(reason.found) != std::string::npos)
            return reason.reason;
    }
    // Text that no entry matches is passed on whole behind a general prefix.
    return "secure connection failed: " + failure;
}

SSLConnectionInfo::SSLConnectionInfo(const ZString& host, int32 port) : ConnectionInfo(host, port, true) {}

SSLConnectionInfo::~SSLConnectionInfo()
{
    // During destruction a virtual call no longer reaches this class from the base destructor, so
    // the session is closed here.
    CloseTransport();
}

NetResult SSLConnectionInfo::Connect(const ZString& host, int32 port, Protocol* protocol)
{
    auto ssl = std::make_unique<ZelSSL>();
    if (ssl->InitCheck() != 0)
        return kNetNoConnection;
    protocol->SetStatus(kStoreConnecting);
    ssl->SetTimeout(SocketIO::ReadTimeout());
    {
        // The session is published before the handshake starts, so that Interrupt can abort a
        // connect that is still waiting.
        std::lock_guard<std::mutex> lock(mLock);
        mSSL = std::move(ssl);
    }
    int32 result;
    if (host == Host() && port == Port()) {
        result = mSSL->Connect(host.String(), uint16(port));
    } else {
        int socket = -1;
        result = OpenTunnel(host, port, protocol->AbortFlag(), &socket);
        // The session is given the URL's host, not the proxy's, because the server at the far end
        // of the tunnel is the one being addressed.
        if (result == kNetOK)
            result = mSSL->ConnectOverSocket(socket, Host().String());
    }
    // A reason left from an earlier attempt must not survive into this one.
    mFailureReason.clear();
    if (result == kSSLConnectFailed)
        mFailureReason = SecureRefusalReason(mSSL->FailureText());
    // Only a time-out and a refusal keep their own codes; other failures, such as a proxy name
    // that is not found, become kNetNoConnection.
    if (result != 0)
        return result == kSSLTimedOut ? kNetTimeout : result == kNetRefused ? kNetRefused : kNetNoConnection;
    mOpen = true;
    mClosed = false;
    TrafficDump::Established(this, DumpSide::Secure, Host().String(), Port());
    return kNetOK;
}

// Asks the proxy for a tunnel to the URL's host and port; a reply other than 2xx fails.
NetResult SSLConnectionInfo::OpenTunnel(const ZString& proxyHost, int32 proxyPort, CancelFlag cancel, int* socket)
{
    // Checked before the lookup, so a bad host costs no network traffic.
    if (!IsSafeAuthority(Host().String()))
        return kNetNoConnection;
    uint32 address = DNSLooper::GetHostByName(proxyHost.String());
    if (address == 0)
        return kNetHostNotFound;
    int32 connected = SocketIO::Connect(address, proxyPort, cancel);
    if (connected < 0)
        return connected;
    std::string authority = std::string(Host().String()) + ":" + std::to_string(Port());
    std::string request = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n";
    TrafficDump::Sending(this, DumpSide::Plain, request.data(), request.size());
    std::string reply;
    bool sent = SocketIO::SendAll(connected, request.data(), long(request.size()), cancel) == long(request.size());
    // The size is tested before each read, so the reply can pass the limit by less than one piece:
    // at most 8191 + 512 = 8703 bytes.
    while (sent && reply.find("\r\n\r\n") == std::string::npos && reply.size() < kMaxTunnelReply) {
        char piece[512];
        // One byte at a time past the head would be slower; the proxy sends nothing after
        // its reply until the handshake starts, so whole pieces are safe.
        int32 received = SocketIO::Receive(connected, piece, sizeof(piece), cancel);
        if (received <= 0)
            break;
        reply.append(piece, size_t(received));
    }
    StatusLine status;
    std::string first = reply.substr(0, reply.find("\r\n"));
    // The head must be complete and its first line must parse. "HTTP/1.1 200 OK" opens the tunnel,
    // while a 407 asking for proxy credentials closes the socket and fails.
    if (!sent || reply.find("\r\n\r\n") == std::string::npos || !ParseStatusLine(first.c_str(), status) ||
        status.code < 200 || status.code > 299) {
        SocketIO::Close(connected);
        return kNetNoConnection;
    }
    // SocketIO connects with a non-blocking socket, which the secure layer could not use as it
    // stands. From here the caller holds the socket.
    MakeBlocking(connected, SocketIO::ReadTimeout());
    *socket = connected;
    return kNetOK;
}

std::string SSLConnectionInfo::FailureReason() const
{
    return mFailureReason;
}

bool SSLConnectionInfo::IsOpen() const
{
    return mOpen.load() && !mClosed.load();
}

int32 SSLConnectionInfo::FillBuffer(Buffer& buffer, CancelFlag cancel)
{
    uint32 room = 0;
    uint8* space = buffer.GetWriteBuffer(&room);
    if (room == 0)
        return 0;
    // The flag is looked at once, before the read; a read already waiting is ended through
    // Interrupt.
    if (!IsOpen() || (cancel && cancel->load()))
        return cancel && cancel->load() ? kNetAborted : kNetProtocolError;
    int32 received = mSSL->Read(space, room);
    if (received <= 0)
        return ReadEnd(received);
    TrafficDump::Received(this, DumpSide::Secure, space, size_t(received));
    // The bytes were read straight into the buffer's own space, so only their count is handed
    // over.
    buffer.WriteBuffer(uint32(received));
    return received;
}

// Only a session the server closed properly ends the data; a cut connection is no end.
int32 SSLConnectionInfo::ReadEnd(int32 result)
{
    switch (mSSL->StreamEnd()) {
        case SSLStreamEnd::CloseNotify:
            return 0;
        case SSLStreamEnd::TimedOut:
            return kNetTimeout;
        case SSLStreamEnd::Aborted:
            return kNetAborted;
        default:
            return result < 0 ? kNetProtocolError : 0;
    }
}

// Loops over partial writes and answers the full length or -1, never a partial count. The cancel
// flag is not consulted.
long SSLConnectionInfo::Send(const void* data, long length, CancelFlag)
{
    if (!IsOpen())
        return -1;
    TrafficDump::Sending(this, DumpSide::Secure, data, size_t(length));
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    long sent = 0;
    while (sent < length) {
        int32 written = mSSL->Write(bytes + sent, (unsigned long)(length - sent));
        if (written <= 0)
            return -1;
        sent += written;
    }
    return length;
}

void SSLConnectionInfo::Interrupt()
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mSSL)
        mSSL->Abort();
}

void SSLConnectionInfo::CloseTransport()
{
    // Declared outside the locked block so that the session is destroyed after the lock is
    // released. Interrupt then finds either a live session or null, and a second call finds
    // nothing to close.
    std::unique_ptr<ZelSSL> closing;
    {
        std::lock_guard<std::mutex> lock(mLock);
        closing = std::move(mSSL);
    }
    if (closing)
        mOpen = false;
}
