#include "net/ConnectionInfo.h"

#include "foundation/Store.h"
#include "net/Buffer.h"
#include "net/DNSLooper.h"
#include "net/Protocol.h"
#include "net/TrafficDump.h"

namespace {

// How long one wait for the socket lock lasts before the abort flag is looked at again.
constexpr bigtime_t kSocketLockSlice = 100'000;

DumpSide SideOf(bool secure)
{
    return secure ? DumpSide::Secure : DumpSide::Plain;
}

}  // namespace

ConnectionInfo::ConnectionInfo(const ZString& host, int32 port) : ConnectionInfo(host, port, false) {}

ConnectionInfo::ConnectionInfo(const ZString& host, int32 port, bool secure)
    : mHost(host), mPort(port), mSecure(secure)
{
}

// The trace tells of the connection's end when the connection goes, not when one of its
// sockets closes: a kept connection may open a new one for its next user.
ConnectionInfo::~ConnectionInfo()
{
    if (mSocket >= 0)
        SocketIO::Close(mSocket);
    TrafficDump::Closed(this, SideOf(mSecure));
}

NetResult ConnectionInfo::Connect(const ZString& host, int32 port, Protocol* protocol)
{
    uint32 address = DNSLooper::GetHostByName(host.String());
    if (address == 0)
        return kNetHostNotFound;
    protocol->SetStatus(kStoreConnecting);
    int32 socket = SocketIO::Connect(address, port, protocol->AbortFlag());
    if (socket < 0)
        return socket;
    mSocket = socket;
    mPeerAddress = address;
    // A connection that a former user closed serves its next user on a new socket.
    mClosed = false;
    TrafficDump::Established(this, DumpSide::Plain, host.String(), port);
    return kNetOK;
}

bool ConnectionInfo::IsOpen() const
{
    return mSocket >= 0 && !mClosed.load();
}

int32 ConnectionInfo::FillBuffer(Buffer& buffer, CancelFlag cancel)
{
    uint32 room = 0;
    uint8* space = buffer.GetWriteBuffer(&room);
    if (room == 0)
        return 0;
    if (mSocket < 0 || mClosed.load())
        return kNetProtocolError;
    int32 received = SocketIO::Receive(mSocket, space, room, cancel);
    if (received > 0) {
        TrafficDump::Received(this, DumpSide::Plain, space, size_t(received));
        buffer.WriteBuffer(uint32(received));
    }
    return received;
}

long ConnectionInfo::Send(const void* data, long length, CancelFlag cancel)
{
    if (mClosed.load() || mSocket < 0)
        return -1;
    TrafficDump::Sending(this, DumpSide::Plain, data, size_t(length));
    return SocketIO::SendAll(mSocket, data, length, cancel);
}

bool ConnectionInfo::LockSocket(CancelFlag cancel)
{
    for (;;) {
        if (cancel && cancel->load())
            return false;
        status_t status = mSocketLock.LockWithTimeout(kSocketLockSlice);
        if (status == Z_OK)
            return true;
        if (status != Z_TIMED_OUT)
            return false;
    }
}

void ConnectionInfo::UnlockSocket()
{
    if (!mReuse.load() && !mClosed.exchange(true))
        CloseTransport();
    mSocketLock.Unlock();
}

void ConnectionInfo::CloseTransport()
{
    if (mSocket >= 0)
        SocketIO::Close(mSocket);
    mSocket = -1;
}
