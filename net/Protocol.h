#pragma once
// The base of every network transfer: a looper of its own ("Protocol") bound to one resource,
// one connection at a time and the connection manager that started it. A transfer is told
// 'nget' to start (it then asks its manager for a connection) and 'ncav' when it may use one;
// it runs the whole exchange on its own thread, reports load status into the resource, and
// quits when it is done.
//
// 'nget' fields: "url" (string, the absolute URL), "formData" (string, to POST), "download"
// (bool, keep the body whatever its type), "referrer" (string), "secure" (bool, https),
// "resource" (pointer, read by nobody), "proxyName" and "proxyPort" (a proxy instead of the
// setting), "headersOnly" (bool, HEAD), "authorization" and "realm" (strings, a Basic
// credential and the key it belongs to). An absent string keeps the earlier value; absent
// bools and numbers read as false and 0.
//
// References: the transfer holds one on its resource and one on its manager (given up when
// the manager aborts it) and one on its connection while it has one.

#include <atomic>
#include <mutex>
#include <string>

#include "foundation/Store.h"
#include "foundation/URLParser.h"
#include "net/Buffer.h"
#include "net/LineReader.h"
#include "net/NetResult.h"
#include "net/SocketIO.h"
#include "zel/app/ZLooper.h"

class ConnectionInfo;
class ConnectionManager;
class Proxy;
class UResourceImp;

class Protocol : public ZLooper {
public:
    Protocol(ConnectionManager* manager, UResourceImp* resource);
    ~Protocol() override;

    // Handles 'ncav' by running the transfer on the offered connection.
    void MessageReceived(ZMessage* message) override;

    // Connects the assigned connection directly or through a proxy; *reused tells whether it
    // was a kept-alive connection that was open already.
    virtual NetResult Connect(bool* reused, const char* proxyHost, int32 proxyPort, bool secure);
    virtual NetResult Response() = 0;
    // Whether the body of the current reply is to be consumed without storing it.
    virtual bool SkipBody();
    virtual NetResult ReadBody() = 0;
    // This kind of transfer's proxy setting.
    virtual Proxy& ProxyObject();
    // Releases the connection and tells the manager.
    virtual void CloseSocket();

    // Asks the manager for a connection; `fresh` refuses kept-alive ones.
    void RequestConnection(bool fresh = false);
    void SetConnectionManager(ConnectionManager* manager);
    URLParser& GetParser() { return mParser; }
    // One whole line of the reply's head: 0 with a line, kNetAborted when aborted or without
    // a connection, kNetTimeout, kNetProtocolError when the connection delivers nothing more,
    // or kNetReplyTooLong past a line's bound or the head's (kMaxHead since StartHead).
    NetResult ReadLine(std::string& line);
    // A new reply's head starts: its lines count towards kMaxHead afresh.
    void StartHead() { mHeadBytes = 0; }
    // The most bytes that the lines of one reply's head (interim replies included) may hold.
    static constexpr size_t kMaxHead = 256 * 1024;
    // Fills a buffer from a raw socket (a data connection): 0 when the buffer is full,
    // kNetAborted when aborted, else as SocketIO::Receive.
    int32 FillBuffer(int socket, Buffer& buffer);
    // Sets the resource's load status; skipped when its lock is not had in ten seconds.
    void SetStatus(StoreStatus status);
    // Called by the manager: detaches the transfer from it, interrupts any wait for the peer
    // and ends the looper once its current message returns.
    void Abort();
    bool IsAborted() const { return mAborted.load(); }
    CancelFlag AbortFlag() const { return &mAborted; }
    // The text for a failed transfer of this URL.
    void CreateErrorMessage(NetResult code, ZString& text);

    // Starts the host-name resolver (at application start) and ends it (at quit).
    static void Init();
    static void Cleanup();

protected:
    // Runs the looper's thread and registers it with the application.
    void Start();
    // The manager with a reference that the caller drops (Dereference), or null once the
    // transfer was detached; the manager may be aborting the transfer from another thread.
    ConnectionManager* HoldManager();
    // Locks the resource with the ten-second time-out that every transfer uses.
    bool LockResource();
    // Parses the 'nget' message's "url" into the parser; without one the earlier URL stays.
    void TakeURL(ZMessage* message);
    // Takes the connection the manager offered (with its reference).
    void SetConnection(ConnectionInfo* connection);
    // Records a failed result in the resource, with the text for it unless it has one already.
    void RecordFailure(NetResult result);
    // Forgets any unread bytes and any line begun: a new connection, or the same one again.
    void ResetInput();
    // Runs the whole exchange on the connection the manager offered (null when none came).
    virtual void RunTransfer(ConnectionInfo* connection) = 0;

    ConnectionInfo* mConnection = nullptr;
    UResourceImp* mResource;
    URLParser mParser;
    int32 mCode = 0;
    Buffer mBuffer{4096};
    LineReader mLines;
    size_t mHeadBytes = 0;
    int64 mBytesStored = 0;
    bool mKeepBody = false;
    bool mSecure = false;

private:
    // Guards mConnection against Abort, which reaches it from another thread; the transfer's
    // own thread reads it freely.
    std::mutex mConnectionLock;
    std::mutex mManagerLock;
    ConnectionManager* mManager;
    std::atomic<bool> mAborted{false};
};
