#pragma once
// A connection through the secure-socket layer: the handshake must succeed and the server's
// certificate chain verify, or the connection fails with kNetNoConnection. Through an HTTP
// proxy the secure session runs inside a CONNECT tunnel, so the proxy sees only the host
// and port.

#include <memory>
#include <mutex>

#include "net/ConnectionInfo.h"

class ZelSSL;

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

protected:
    void CloseTransport() override;

private:
    NetResult OpenTunnel(const ZString& proxyHost, int32 proxyPort, CancelFlag cancel, int* socket);
    int32 ReadEnd(int32 result);

    // Guards the secure object against Interrupt from another thread while it is replaced.
    mutable std::mutex mLock;
    std::unique_ptr<ZelSSL> mSSL;
    std::atomic<bool> mOpen{false};
};
