#pragma once
// A connection through the secure-socket layer: the handshake must succeed and the server's
// certificate chain verify, or the connection fails with kNetNoConnection. Through an HTTP
// proxy the secure session runs inside a CONNECT tunnel, so the proxy sees only the host
// and port.

#include <memory>
#include <mutex>
#include <string>

#include "net/ConnectionInfo.h"

class ZelSSL;

// The reason a secure connection was refused, in the user's words, from the secure layer's
// failure text ("hostname mismatch" becomes "certificate is for another host").
std::string SecureRefusalReason(const std::string& failure);

class SSLConnectionInfo : public ConnectionInfo {
public:
    SSLConnectionInfo(const ZString& host, int32 port);
    ~SSLConnectionInfo() override;

    // A host and port other than the URL's are a proxy to tunnel through.
    NetResult Connect(const ZString& host, int32 port, Protocol* protocol) override;
    bool IsOpen() const override;
    int32 FillBuffer(Buffer& buffer, CancelFlag cancel) override;
    long Send(const void* data, long length, CancelFlag cancel) override;
    void Interrupt() override;
    std::string FailureReason() const override;

protected:
    void CloseTransport() override;

private:
    NetResult OpenTunnel(const ZString& proxyHost, int32 proxyPort, CancelFlag cancel, int* socket);
    int32 ReadEnd(int32 result);

    // Guards the secure object against Interrupt from another thread while it is replaced.
    mutable std::mutex mLock;
    std::unique_ptr<ZelSSL> mSSL;
    std::atomic<bool> mOpen{false};
    // Written and read by the transfer that holds the socket lock.
    std::string mFailureReason;
};
