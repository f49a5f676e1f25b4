#pragma once
// The network connections of one owner (the application, a document view, a saving of a
// link): starts the transfer loopers, keeps at most "MaxConnections" connections open at
// once and queues the transfers beyond that, lets transfers to the same server share a
// kept-alive HTTP/1.1 connection, and aborts everything it started.
//
// References: the owner creates the manager with one; every transfer holds one more until it
// is aborted or ends. A connection is shared only while another transfer of this manager with
// the same host, port and security is using it or waiting for it (in the connection's own
// line or in the queue for a place): a connection whose last user finishes with nobody
// waiting is closed.

#include <vector>

#include "foundation/Counted.h"
#include "zel/support/ZLocker.h"
#include "zel/support/ZString.h"

class ConnectionInfo;
class Protocol;
class UResourceImp;

enum : uint32 {
    kNetGetURL = 'nget',               // starts a transfer (fields: see Protocol.h)
    kNetConnectionAvailable = 'ncav',  // "ConnectionInfo": the connection the transfer may use
};

class ConnectionManager : public Counted {
public:
    // The limit comes from the preference "MaxConnections", kept within 1 to 16.
    ConnectionManager();
    ~ConnectionManager() override;

    // Starts an HTTP transfer of `url` into the resource. A proxy named here is used instead
    // of the HTTP proxy setting; `headersOnly` sends HEAD. Z_OK, or an error when no transfer
    // could be started.
    status_t GetHTTP(UResourceImp* resource, const ZString& url, const ZString* formData, const ZString* referrer,
                     const char* downloadPath, bool secure, const char* proxyName = nullptr, int32 proxyPort = 0,
                     bool headersOnly = false);
    // Starts an FTP transfer, or an HTTP one through the FTP proxy when that is set. Fails
    // while no FTP transfer kind is installed.
    status_t GetFTP(UResourceImp* resource, const ZString& url, const char* downloadPath);

    // A transfer asks for a connection; it gets 'ncav' now or once a place is free. A request
    // that failed on a kept-alive connection asks for a new one (`fresh`).
    void RequestConnection(Protocol* protocol, bool secure, bool fresh = false);
    // A transfer has released its connection (or gives up its place in the queue).
    void ConnectionFinished(Protocol* protocol);
    // Only for a connection in the active list.
    void SetConnectionReuse(ConnectionInfo* connection, bool reuse);
    // Aborts every transfer (also one between a redirect and its next request) and forgets
    // every connection; never waits for a transfer.
    void KillAllConnections();
    // A transfer joins or leaves the manager (while it holds its reference to it).
    void AddTransfer(Protocol* protocol);
    void RemoveTransfer(Protocol* protocol);
    int32 GetTotalNumConnections();

    ZString GetReferrer();
    void SetReferrer(const char* referrer);
    void SetMaxConnections(uint32 max);
    uint32 MaxConnections();

    // The FTP transfer kind: a running looper for the resource, holding references to it and
    // to the manager. Installed by the FTP code at start-up.
    using FTPFactory = Protocol* (*)(ConnectionManager* manager, UResourceImp* resource);
    static void SetFTPFactory(FTPFactory factory);

private:
    void Activate(ConnectionInfo* connection);
    ConnectionInfo* HandOver(Protocol* protocol);
    // Removes the transfer from the first connection it uses; an unused connection is dropped.
    static void Detach(std::vector<ConnectionInfo*>& list, Protocol* protocol);

    ZLocker mLock{"connection manager"};
    uint32 mMax;
    std::vector<ConnectionInfo*> mActive;
    std::vector<ConnectionInfo*> mQueue;
    std::vector<Protocol*> mTransfers;
    ZString mReferrer;
};
