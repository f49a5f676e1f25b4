/*
 * Carries what all transfers share: the references to resource and manager, the borrowed
 * connection, bounded reading of a reply's head, and abort from another thread. A connection offer
 * arrives as a message and starts RunTransfer on the looper's thread, where Connect, ReadLine and
 * CloseSocket serve the derived class. The manager and connection pointers each have a mutex of
 * their own because Abort reaches both from outside, and the atomic abort flag is what reads and
 * waits look at.
 */
#include "net/Protocol.h"

#include "foundation/ThreadHooks.h"
#include "foundation/UResourceImp.h"
#include "net/ConnectionInfo.h"
#include "net/ConnectionManager.h"
#include "net/DNSLooper.h"
#include "net/NetErrors.h"
#include "net/Proxy.h"
#include "zel/app/ZMessage.h"

namespace {

constexpr bigtime_t kResourceLockTimeout = 10'000'000;

}  // namespace

Protocol::Protocol(ConnectionManager* manager, UResourceImp* resource)
    : ZLooper("Protocol", 12, 100), mResource(resource), mManager(manager)
{
    if (mResource)
        mResource->RefCount(1);
    if (mManager) {
        mManager->Reference();
        mManager->AddTransfer(this);
    }
}

Protocol::~Protocol()
{
    // In a destructor this call stays in the base class; a derived override no longer runs. It
    // comes before the manager is detached, or ConnectionFinished would have nobody to go to.
    CloseSocket();
    // A load that completed before the abort keeps its status. When the lock is not had in time,
    // the marking is skipped and destruction goes on.
    if (mAborted.load() && mResource && LockResource()) {
        if (mResource->GetStatus() != kStoreComplete) {
            mResource->SetStatus(kStoreAborted);
            mResource->MarkForDeath();
        }
        mResource->Unlock();
    }
    if (mResource)
        mResource->RefCount(-1);
    SetConnectionManager(nullptr);
    UnregisterThread(Thread());
}

void Protocol::MessageReceived(ZMessage* message)
{
    if (message->what == kNetConnectionAvailable) {
        void* connection = nullptr;
        message->FindPointer("ConnectionInfo", &connection);
        RunTransfer(static_cast<ConnectionInfo*>(connection));
        return;
    }
    ZLooper::MessageReceived(message);
}

void Protocol::Start()
{
    Run();
    RegisterThread(Thread());
}

NetResult Protocol::Connect(bool* reused, const char* proxyHost, int32 proxyPort, bool secure)
{
    if (!mConnection)
        return kNetNoConnection;
    // Read before connecting, as this is what tells a kept-alive connection; an open one needs
    // neither a lookup nor a proxy.
    bool open = mConnection->IsOpen();
    if (reused)
        *reused = open;
    if (open)
        return kNetOK;
    ZString host(mParser.HostName());
    int32 port = mParser.HostPort();
    Proxy& proxy = ProxyObject();
    // A proxy named by the caller wins over the setting, but only with both a host and a port: a
    // host with port 0 falls through to the setting.
    if (proxyHost && *proxyHost && proxyPort != 0) {
        host = proxyHost;
        port = proxyPort;
    } else if (proxy.Applies(secure)) {
        proxy.GetNameAndPort(host, &port, secure);
    }
    SetStatus(kStoreLookingUpHost);
    // Tested after the proxy choice, so a URL without a host still passes when a proxy supplies
    // one.
    if (host.IsEmpty())
        return kNetNoConnection;
    NetResult result = mConnection->Connect(host, port, this);
    if (result == kNetOK)
        SetStatus(kStoreRequestSent);
    return result;
}

bool Protocol::SkipBody()
{
    return false;
}

Proxy& Protocol::ProxyObject()
{
    return Proxy::Inactive();
}

void Protocol::CloseSocket()
{
    if (mConnection) {
        ConnectionInfo* connection = mConnection;
        // Cleared before the socket is unlocked and the reference dropped, so a concurrent Abort
        // either interrupts a connection still held or finds null. A repeated call therefore
        // releases nothing twice, though a manager still attached is told again.
        SetConnection(nullptr);
        connection->UnlockSocket();
        connection->Dereference();
    }
    if (ConnectionManager* manager = HoldManager()) {
        manager->ConnectionFinished(this);
        manager->Dereference();
    }
}

void Protocol::RequestConnection(bool fresh)
{
    if (ConnectionManager* manager = HoldManager()) {
        manager->RequestConnection(this, mSecure, fresh);
        manager->Dereference();
    }
}

void Protocol::SetConnectionManager(ConnectionManager* manager)
{
    if (manager) {
        manager->Reference();
        manager->AddTransfer(this);
    }
    ConnectionManager* old;
    {
        // Only the swap is done under the lock, so the manager is not called with mManagerLock
        // held. Whoever swaps the old pointer out drops its reference, so two threads detaching at
        // once cannot drop it twice.
        std::lock_guard<std::mutex> lock(mManagerLock);
        old = mManager;
        mManager = manager;
    }
    if (old) {
        old->RemoveTransfer(this);
        old->Dereference();
    }
}

ConnectionManager* Protocol::HoldManager()
{
    // The reference is taken under the lock; otherwise Abort could swap the pointer out and give
    // up the transfer's reference between the read and the use.
    std::lock_guard<std::mutex> lock(mManagerLock);
    if (mManager)
        mManager->Reference();
    return mManager;
}

NetResult Protocol::ReadLine(std::string& line)
{
    if (!mConnection || mAborted.load())
        return kNetAborted;
    for (;;) {
        LineReader::Step step = mLines.Next(mBuffer, line);
        if (step == LineReader::Step::TooLong)
            return kNetReplyTooLong;
        // Every line counts with its end, so that a flood of empty lines is bounded too.
        size_t used = mHeadBytes + (step == LineReader::Step::Line ? line.size() + 1 : mLines.Partial());
        // After lines of 10 and 0 bytes mHeadBytes is 12; with 5 bytes of a third line begun, used
        // is 17. That figure is not stored, so the begun line is not counted twice once it ends.
        if (used > kMaxHead)
            return kNetReplyTooLong;
        if (step == LineReader::Step::Line) {
            mHeadBytes = used;
            return kNetOK;
        }
        int32 filled = mConnection->FillBuffer(mBuffer, AbortFlag());
        // Time-out and abort keep their codes; zero and the other failures become
        // kNetProtocolError, even with part of a line already gathered.
        if (filled == kNetTimeout || filled == kNetAborted)
            return filled;
        if (filled <= 0)
            return kNetProtocolError;
    }
}

void Protocol::ResetInput()
{
    // All three go together: a begun line or a refusal left in mLines would carry over into the
    // next reply.
    mBuffer.Reset();
    mLines.Reset();
    mHeadBytes = 0;
}

int32 Protocol::FillBuffer(int socket, Buffer& buffer)
{
    if (mAborted.load())
        return kNetAborted;
    uint32 room = 0;
    uint8* space = buffer.GetWriteBuffer(&room);
    if (room == 0)
        return 0;
    int32 received = SocketIO::Receive(socket, space, room, AbortFlag());
    // Only bytes that arrived are committed; after zero or an error the buffer is as it was.
    if (received > 0)
        buffer.WriteBuffer(uint32(received));
    return received;
}

void Protocol::SetStatus(StoreStatus status)
{
    if (mResource && LockResource()) {
        mResource->SetStatus(status);
        mResource->Unlock();
    }
}

bool Protocol::LockResource()
{
    return mResource->LockWithTimeout(kResourceLockTimeout) == Z_OK;
}

void Protocol::SetConnection(ConnectionInfo* connection)
{
    std::lock_guard<std::mutex> lock(mConnectionLock);
    mConnection = connection;
}

void Protocol::Abort()
{
    // The manager aborts under its own lock and keeps its owner's reference meanwhile, so
    // dropping ours here never destroys it.
    SetConnectionManager(nullptr);
    // Set before the interrupt, so a reader that wakes finds the flag, and one that has yet to
    // start stops at its own test.
    mAborted = true;
    {
        std::lock_guard<std::mutex> lock(mConnectionLock);
        if (mConnection)
            mConnection->Interrupt();
    }
    // A looper that was never run has no thread to take the quit message.
    if (Thread() >= 0)
        PostMessage(Z_QUIT_REQUESTED);
}

void Protocol::CreateErrorMessage(NetResult code, ZString& text)
{
    // The leading "::" is needed, since this member hides the free function of the same name.
    text = ::CreateErrorMessage(code, mParser);
}

void Protocol::TakeURL(ZMessage* message)
{
    const char* url = nullptr;
    if (message->FindString("url", &url) == Z_OK && url) {
        mParser.Reset();
        mParser.SetURL(url);
        mParser.ParseNetLocation();
    }
}

// Unlike SetStatus, this neither tests mResource for null nor locks it; both are up to the caller.
void Protocol::RecordFailure(NetResult result)
{
    mResource->SetNetResult(result);
    if (mResource->GetErrorMessage().IsEmpty()) {
        ZString text;
        CreateErrorMessage(result, text);
        mResource->SetErrorMessage(text);
    }
}

void Protocol::Init()
{
    DNSLooper::Start();
}

void Protocol::Cleanup()
{
    DNSLooper::Stop();
}
