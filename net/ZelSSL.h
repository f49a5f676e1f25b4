#pragma once
// One client TLS connection: a client context, one connection object and the TCP socket
// under it, which this object connects itself. One transfer thread creates and uses an
// object at a time; only Abort may be called from another thread.
//
// What a connect promises: TLS 1.2 or newer with the library's default cipher list, the
// host name sent as SNI (not for a numeric address), and the server's chain verified
// against the library's default trust locations (so SSL_CERT_FILE and SSL_CERT_DIR work)
// and matched against the host name or the numeric address. Anything less fails.
//
// Result codes of Connect: 0 connected and verified; kSSLConnectFailed (-4) for every
// failure (bad object, no address, refused, handshake or verification failed);
// kSSLTimedOut (-7) only when SetTimeout was given and the peer did not answer in time.
//
// End of the stream, as the HTTP layer must read it:
// - Read answers 0 only when the server ended the TLS session properly (close_notify).
//   StreamEnd() is then SSLStreamEnd::CloseNotify.
// - A TCP connection that ends without close_notify answers -1 from Read, and StreamEnd()
//   is SSLStreamEnd::Truncated. An attacker can cut a connection at will, so a body of
//   unknown length read "to the close" must then be treated as truncated, not complete.
//   A body whose length was known (Content-Length, chunked) is complete when it is all
//   read, whatever the end of the stream looks like.
// - A read or write time-out answers -1 with SSLStreamEnd::TimedOut; Abort makes a
//   blocked read answer -1 with SSLStreamEnd::Aborted; any other failure is
//   SSLStreamEnd::Failed.

#include <atomic>
#include <mutex>
#include <string>

#include <openssl/ssl.h>

#include "zel/support/SupportDefs.h"

constexpr int32 kSSLConnectFailed = -4;
constexpr int32 kSSLTimedOut = -7;

// Filled by ZelSSL::GetInfo.
struct zel_ssl_info {
    char cipher[255];   // the negotiated cipher's name
    char version[257];  // the protocol version text ("TLSv1.3", ...)
    int32 bits;         // the cipher's secret key bits
};

// Why the last Read or Write answered 0 or less.
enum class SSLStreamEnd { Open, CloseNotify, Truncated, TimedOut, Aborted, Failed };

class ZelSSL {
public:
    ZelSSL();
    virtual ~ZelSSL();
    ZelSSL(const ZelSSL&) = delete;
    ZelSSL& operator=(const ZelSSL&) = delete;

    // 0 when the context and connection object were made, -1 otherwise.
    int32 InitCheck() const { return mStatus; }
    // The connected TCP socket, -1 when none.
    int32 GetSocket() const { return mSocket.load(); }

    // Time-out for connecting and for each later read or write, in microseconds;
    // Z_INFINITE_TIMEOUT (the default) waits as long as the system does. Call before Connect.
    void SetTimeout(bigtime_t timeout) { mTimeout = timeout; }

    // Resolves host (a numeric IPv4 or IPv6 address is used as it is), connects to the
    // first address that answers and performs the verified handshake. 0, kSSLConnectFailed
    // or kSSLTimedOut; an object connects once.
    int32 Connect(const char* host, uint16 port);
    // The same handshake and checks for host over a socket the caller has already connected
    // (a tunnel through a proxy, say): the object takes the socket in every case and closes
    // it when it fails or goes away. 0, kSSLConnectFailed or kSSLTimedOut.
    int32 ConnectOverSocket(int32 socket, const char* host);

    // The library's results: bytes written or read; 0 or less on failure or at the end of
    // the stream (see StreamEnd). A length above INT_MAX is cut to INT_MAX.
    int32 Write(const unsigned char* data, unsigned long length);
    int32 Read(unsigned char* buffer, unsigned long length);

    // Fills info with the connection's protocol, cipher and bits: Z_OK, or -1 when there is
    // no established connection or no record.
    status_t GetInfo(zel_ssl_info* info) const;

    // Wakes a read or write blocked on the socket from another thread; they then fail with
    // SSLStreamEnd::Aborted. The object still has to be destroyed by its owner.
    void Abort();

    SSLStreamEnd StreamEnd() const { return mStreamEnd; }
    // Why the last Connect failed, for logs ("certificate has expired", ...); empty after
    // success.
    const std::string& FailureText() const { return mFailure; }

private:
    int32 Fail(const std::string& why);
    int32 CheckReady(const char* host);
    int32 Secure(int32 socket, const char* host);
    bool SetPeerName(const char* host);
    int32 Handshake();
    int32 EndOfStream(int result, bool reading);
    void CloseSocket();
    void SendCloseNotify();

    SSL_CTX* mContext = nullptr;
    int32 mStatus = 0;
    std::atomic<int32> mSocket{-1};
    std::mutex mSocketLock;  // Abort against closing, so it never shuts a reused number
    SSL* mConnection = nullptr;
    const SSL_METHOD* mMethod = nullptr;
    BIO* mBio = nullptr;  // owned by mConnection
    bigtime_t mTimeout;
    bool mConnected = false;
    std::atomic<bool> mAborted{false};
    SSLStreamEnd mStreamEnd = SSLStreamEnd::Open;
    std::string mFailure;
};
