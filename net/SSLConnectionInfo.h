#pragma once
// A connection through the secure-socket layer: the handshake must succeed and the server's
// certificate chain verify, or the connection fails with kNetNoConnection.

#include <memory>

#include "net/ConnectionInfo.h"

class SSLConnectionInfo : public ConnectionInfo {
public:
    SSLConnectionInfo(const ZString& host, int32 port);
    ~SSLConnectionInfo() override;

    NetResult Connect(const ZString& host, int32 port, Protocol* protocol) override;
    bool IsOpen() const override;
    int32 FillBuffer(Buffer& buffer, CancelFlag cancel) override;
    long Send(const void* data, long length, CancelFlag cancel) override;

protected:
    void CloseTransport() override;

private:
    std::atomic<bool> mOpen{false};
};
