#pragma once
// One TCP connection of a connection manager, shared in turn by the transfers of that
// manager that go to the same host, port and security while it is kept alive.
//
// References: the manager's list that holds the connection owns one; each transfer told to
// use it owns one more, dropped when the transfer releases it. The last reference closes the
// socket. The users list and the reuse flag are guarded by the manager's lock; the socket is
// used only by the transfer that holds the socket lock.

#include <atomic>
#include <string>
#include <vector>

#include "foundation/Counted.h"
#include "net/NetResult.h"
#include "net/SocketIO.h"
#include "zel/support/ZLocker.h"
#include "zel/support/ZString.h"

class Buffer;
class Protocol;

class ConnectionInfo : public Counted {
public:
    ConnectionInfo(const ZString& host, int32 port);
    ~ConnectionInfo() override;

    // Connects to `host` (the URL's, or a proxy's) and port, reporting "connecting" into the
    // transfer's resource: 0, kNetHostNotFound, kNetNoSocket, kNetRefused, kNetTimeout or
    // kNetAborted.
    virtual NetResult Connect(const ZString& host, int32 port, Protocol* protocol);
    virtual bool IsOpen() const;
    // Receives into the buffer's free room: the count (committed), 0 when the peer closed or
    // the buffer is full, kNetProtocolError, kNetTimeout or kNetAborted.
    virtual int32 FillBuffer(Buffer& buffer, CancelFlag cancel);
    // The length when every byte was sent, -1 when the connection is closed or sending failed.
    virtual long Send(const void* data, long length, CancelFlag cancel);

    // Why the last Connect failed, in words for the user ("certificate has expired"), or
    // empty when there is nothing to add to the failure's own text.
    virtual std::string FailureReason() const { return std::string(); }

    // Wakes a wait for the peer from another thread (an abort). Plain sockets look at the
    // abort flag while they wait, so they need nothing here.
    virtual void Interrupt() {}

    // Waits for the socket lock until it is taken or the transfer is aborted.
    bool LockSocket(CancelFlag cancel);
    // Closes the socket first unless the connection may serve another transfer.
    void UnlockSocket();

    const ZString& Host() const { return mHost; }
    // The IPv4 address (host byte order) the socket was last connected to, 0 before that:
    // FTP opens its data connections to the same peer.
    uint32 PeerAddress() const { return mPeerAddress.load(); }
    int32 Port() const { return mPort; }
    bool IsSecure() const { return mSecure; }
    bool Reuse() const { return mReuse.load(); }
    void SetReuse(bool reuse) { mReuse = reuse; }
    // Guarded by the manager's lock.
    std::vector<Protocol*>& Users() { return mUsers; }
    // Made for a request that must not go on a kept-alive connection. Guarded likewise.
    bool FreshOnly() const { return mFreshOnly; }
    void SetFreshOnly(bool fresh) { mFreshOnly = fresh; }

protected:
    ConnectionInfo(const ZString& host, int32 port, bool secure);
    // Closes the transport; the secure kind shuts its session down first.
    virtual void CloseTransport();

    int mSocket = -1;
    std::atomic<bool> mClosed{false};

private:
    std::vector<Protocol*> mUsers;
    ZString mHost;
    int32 mPort;
    std::atomic<bool> mReuse{false};
    std::atomic<uint32> mPeerAddress{0};
    bool mSecure;
    bool mFreshOnly = false;
    ZLocker mSocketLock{"socket lock"};
};
