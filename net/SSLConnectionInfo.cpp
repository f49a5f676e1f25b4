#include "net/SSLConnectionInfo.h"

#include "net/Buffer.h"
#include "net/Protocol.h"

SSLConnectionInfo::SSLConnectionInfo(const ZString& host, int32 port) : ConnectionInfo(host, port, true) {}

SSLConnectionInfo::~SSLConnectionInfo() = default;

NetResult SSLConnectionInfo::Connect(const ZString&, int32, Protocol*)
{
    return kNetNoConnection;
}

bool SSLConnectionInfo::IsOpen() const
{
    return mOpen.load() && !mClosed.load();
}

int32 SSLConnectionInfo::FillBuffer(Buffer&, CancelFlag)
{
    return kNetProtocolError;
}

long SSLConnectionInfo::Send(const void*, long, CancelFlag)
{
    return -1;
}

void SSLConnectionInfo::CloseTransport()
{
    mOpen = false;
}
