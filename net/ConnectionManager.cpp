/*
 * Starts HTTP and FTP transfers and shares out a limited number of server connections among them.
 * A transfer is posted its request, later asks for a connection through RequestConnection, and is
 * told to go ahead by a message that carries the connection. If the limit is reached, its
 * connection waits in mQueue until ConnectionFinished makes room or hands over a kept-alive one.
 * The active list, the queue, the transfer list and the connections' users are all changed under
 * mLock. That lock must allow nesting, since GetFTP calls GetHTTP while holding it.
 */
#include "net/ConnectionManager.h"

#include <algorithm>
#include <atomic>

#include "foundation/URLParser.h"
#include "net/ConnectionInfo.h"
#include "net/HTTP.h"
#include "net/NetServices.h"
#include "net/Protocol.h"
#include "net/Proxy.h"
#include "net/SSLConnectionInfo.h"
#include "zel/app/ZMessage.h"

namespace {

constexpr int32 kDefaultMaxConnections = 3;
constexpr uint32 kHighestMaxConnections = 16;

// Shared by all managers and set without their locks, hence atomic.
std::atomic<ConnectionManager::FTPFactory> sFTPFactory{nullptr};

// Keeps the limit between 1 and 16: with 0, every connection would be queued and none would start.
uint32 ClampMax(int64 max)
{
    return uint32(std::clamp<int64>(max, 1, kHighestMaxConnections));
}

// Gives the transfer its reference to the connection and tells it to go ahead.
void Offer(ConnectionInfo* connection, Protocol* protocol)
{
    // The reference is taken before posting, because the transfer may handle the message and
    // release the connection before PostMessage returns. If the post fails, no one else will drop
    // it.
    connection->Reference();
    ZMessage available(kNetConnectionAvailable);
    available.AddPointer("ConnectionInfo", connection);
    if (protocol->PostMessage(&available) != Z_OK)
        connection->Dereference();
}

}  // namespace

ConnectionManager::ConnectionManager()
{
    NetServices services = GetNetServices();
    mMax = ClampMax(services.maxConnections ? services.maxConnections() : kDefaultMaxConnections);
}

ConnectionManager::~ConnectionManager()
{
    KillAllConnections();
}

status_t ConnectionManager::GetHTTP(UResourceImp* resource, const ZString& url, const ZString* formData,
                                    const ZString* referrer, const char* downloadPath, bool secure,
                                    const char* proxyName, int32 proxyPort, bool headersOnly)
{
    ZAutolock lock(mLock);
    ZMessage get(kNetGetURL);
    get.AddString("url", url);
    if (formData)
        get.AddString("formData", *formData);
    if (downloadPath)
        get.AddBool("download", true);
    if (referrer)
        get.AddString("referrer", *referrer);
    get.AddBool("secure", secure);
    get.AddPointer("resource", resource);
    // A proxy is passed on only when both name and port are set; otherwise the message has neither
    // field.
    if (proxyName && *proxyName && proxyPort != 0) {
        get.AddString("proxyName", proxyName);
        get.AddInt32("proxyPort", proxyPort);
    }
    get.AddBool("headersOnly", headersOnly);
    HTTP* transfer = new HTTP(this, resource);
    return transfer->PostMessage(&get);
}

status_t ConnectionManager::GetFTP(UResourceImp* resource, const ZString& url, const char* downloadPath)
{
    ZAutolock lock(mLock);
    Proxy& proxy = Proxy::FTPSetting();
    // Through a proxy, an FTP URL is fetched by an HTTP transfer, without form data or referrer
    // and not secure.
    if (proxy.Applies(false)) {
        ZString host;
        int32 port = 0;
        proxy.GetNameAndPort(host, &port, false);
        return GetHTTP(resource, url, nullptr, nullptr, downloadPath, false, host.String(), port, false);
    }
    // Loaded once, so the pointer that was tested is the one called, even if SetFTPFactory runs in
    // between.
    FTPFactory factory = sFTPFactory.load();
    if (!factory)
        return Z_ERROR;
    Protocol* transfer = factory(this, resource);
    if (!transfer)
        return Z_ERROR;
    ZMessage get(kNetGetURL);
    get.AddString("url", url);
    if (downloadPath)
        get.AddBool("download", true);
    return transfer->PostMessage(&get);
}

void ConnectionManager::RequestConnection(Protocol* protocol, bool secure, bool fresh)
{
    ZAutolock lock(mLock);
    // A transfer may ask just as a KillAllConnections aborts it (it took its hold on the
    // manager before the abort and waited for the lock). It would sit in a list that no one
    // empties: the aborted transfer never reports its end here, so the connection would count
    // for ever, and fill the limit.
    if (std::find(mTransfers.begin(), mTransfers.end(), protocol) == mTransfers.end())
        return;
    URLParser& url = protocol->GetParser();
    ZString host(url.HostName());
    int32 port = url.HostPort();
    // An active connection marked for reuse takes on further users without counting again towards
    // the limit. They take turns through its socket lock.
    for (ConnectionInfo* connection : mActive) {
        if (!fresh && connection->Reuse() && connection->Host() == host && connection->Port() == port &&
            connection->IsSecure() == secure) {
            connection->Users().push_back(protocol);
            Offer(connection, protocol);
            return;
        }
    }
    // Made even when the limit is reached: the unconnected object then stands in the queue for the
    // waiting transfer and holds its host, port and security.
    ConnectionInfo* connection =
        secure ? new SSLConnectionInfo(host, port) : new ConnectionInfo(host, port);
    connection->Users().push_back(protocol);
    connection->SetFreshOnly(fresh);
    // With a limit of 3 and three active connections, the fourth waits here. It gets no offer yet,
    // so its transfer stays idle until Activate or HandOver.
    if (mActive.size() >= mMax) {
        mQueue.push_back(connection);
        return;
    }
    mActive.push_back(connection);
    Offer(connection, protocol);
}

// Tries to pass the connection on first, because Detach would drop the list's reference to it. A
// handed-over connection keeps its place in mActive, so no new place is free and the queue is not
// advanced.
void ConnectionManager::ConnectionFinished(Protocol* protocol)
{
    ZAutolock lock(mLock);
    if (ConnectionInfo* kept = HandOver(protocol)) {
        // The new user needs a reference of its own; the finished transfer drops the one it was
        // given.
        Offer(kept, kept->Users().front());
        return;
    }
    Detach(mActive, protocol);
    // A transfer that ends before its turn came gives up its place in the queue too.
    Detach(mQueue, protocol);
    // The front of the queue is the oldest entry, so waiting transfers start in the order they
    // asked.
    if (!mQueue.empty() && mActive.size() < mMax) {
        ConnectionInfo* next = mQueue.front();
        mQueue.erase(mQueue.begin());
        Activate(next);
    }
}

// A kept-alive connection whose last user finished serves, instead of closing, the oldest
// transfer queued for the same server, which was waiting for a place: answers the connection
// with that transfer as its user, or null.
ConnectionInfo* ConnectionManager::HandOver(Protocol* protocol)
{
    for (ConnectionInfo* connection : mActive) {
        // Other users still on the connection rule out a handover; ConnectionFinished then just
        // takes the finished one off.
        std::vector<Protocol*>& users = connection->Users();
        if (users.size() != 1 || users.front() != protocol)
            continue;
        if (!connection->Reuse() || !connection->IsOpen())
            return nullptr;
        for (auto queued = mQueue.begin(); queued != mQueue.end(); ++queued) {
            ConnectionInfo* waiting = *queued;
            // A waiting transfer that asked for a fresh connection is skipped, even when the
            // server matches.
            if (waiting->Host() != connection->Host() || waiting->Port() != connection->Port() ||
                waiting->IsSecure() != connection->IsSecure() || waiting->Users().size() != 1 ||
                waiting->FreshOnly())
                continue;
            // The waiting transfer moves to the kept connection, and its own placeholder, never
            // offered to anyone, loses the queue's reference. Returning straight away matters,
            // since the erase has made the iterator invalid.
            users.front() = waiting->Users().front();
            waiting->Users().clear();
            mQueue.erase(queued);
            waiting->Dereference();
            return connection;
        }
        return nullptr;
    }
    return nullptr;
}

// Takes over the reference the queue held, so the count changes only by what Offer adds for each
// user.
void ConnectionManager::Activate(ConnectionInfo* connection)
{
    mActive.push_back(connection);
    for (Protocol* user : connection->Users())
        Offer(connection, user);
}

// Drops the list's reference only when the last user has gone. The transfer's own reference, taken
// in Offer, is separate and keeps the object alive until it is released. A protocol that is not in
// the list changes nothing.
void ConnectionManager::Detach(std::vector<ConnectionInfo*>& list, Protocol* protocol)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        std::vector<Protocol*>& users = (*it)->Users();
        auto user = std::find(users.begin(), users.end(), protocol);
        if (user == users.end())
            continue;
        users.erase(user);
        if (users.empty()) {
            ConnectionInfo* connection = *it;
            list.erase(it);
            connection->Dereference();
        }
        return;
    }
}

void ConnectionManager::SetConnectionReuse(ConnectionInfo* connection, bool reuse)
{
    ZAutolock lock(mLock);
    // The pointer is only compared until it is found in the list, so a connection the manager has
    // already let go is left alone.
    if (std::find(mActive.begin(), mActive.end(), connection) != mActive.end())
        connection->SetReuse(reuse);
}

void ConnectionManager::KillAllConnections()
{
    ZAutolock lock(mLock);
    // Both lists are emptied before any transfer is aborted, so no queued connection can be
    // activated in the middle of the shutdown.
    for (auto list : {&mQueue, &mActive}) {
        while (!list->empty()) {
            ConnectionInfo* connection = list->back();
            list->pop_back();
            connection->Users().clear();
            connection->Dereference();
        }
    }
    // Aborting detaches each transfer, which takes it out of the list.
    std::vector<Protocol*> transfers = mTransfers;
    // Aborts the newest transfer first.
    for (auto transfer = transfers.rbegin(); transfer != transfers.rend(); ++transfer)
        (*transfer)->Abort();
    mReferrer = "";
}

void ConnectionManager::AddTransfer(Protocol* protocol)
{
    ZAutolock lock(mLock);
    mTransfers.push_back(protocol);
}

void ConnectionManager::RemoveTransfer(Protocol* protocol)
{
    ZAutolock lock(mLock);
    // Finding nothing is fine: the transfer may have been removed already.
    auto found = std::find(mTransfers.begin(), mTransfers.end(), protocol);
    if (found != mTransfers.end())
        mTransfers.erase(found);
}

// Counts the waiting connections too, so the result can exceed the limit: 3 active and 2 queued
// give 5.
int32 ConnectionManager::GetTotalNumConnections()
{
    ZAutolock lock(mLock);
    return int32(mActive.size() + mQueue.size());
}

ZString ConnectionManager::GetReferrer()
{
    ZAutolock lock(mLock);
    return mReferrer;
}

void ConnectionManager::SetReferrer(const char* referrer)
{
    ZAutolock lock(mLock);
    mReferrer = referrer ? referrer : "";
}

// A lower limit closes nothing; active connections run on, and new ones wait until the number
// falls below it. A higher one starts no queued connection by itself: that happens in
// ConnectionFinished.
void ConnectionManager::SetMaxConnections(uint32 max)
{
    ZAutolock lock(mLock);
    mMax = ClampMax(max);
}

uint32 ConnectionManager::MaxConnections()
{
    ZAutolock lock(mLock);
    return mMax;
}

void ConnectionManager::SetFTPFactory(FTPFactory factory)
{
    sFTPFactory = factory;
}
