#include "net/Proxy.h"

#include "foundation/URLParser.h"

void Proxy::SetActive(bool active)
{
    std::lock_guard<std::mutex> lock(mLock);
    mActive = active;
}

bool Proxy::Active() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mActive;
}

void Proxy::SetHostName(const ZString& host)
{
    std::lock_guard<std::mutex> lock(mLock);
    mHost = host;
}

void Proxy::SetHostPort(int32 port)
{
    std::lock_guard<std::mutex> lock(mLock);
    mPort = port;
}

void Proxy::SetSecurePort(int32 port)
{
    std::lock_guard<std::mutex> lock(mLock);
    mSecurePort = port;
}

bool Proxy::Applies(bool secure) const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mActive && !mHost.IsEmpty() && (secure ? mSecurePort : mPort) != 0;
}

ZString Proxy::HostName(const URLParser& url) const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mActive ? mHost : ZString(url.HostName());
}

int32 Proxy::HostPort(const URLParser& url, bool secure) const
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!mActive)
        return url.HostPort();
    return secure ? mSecurePort : mPort;
}

void Proxy::GetNameAndPort(ZString& host, int32* port, bool secure) const
{
    std::lock_guard<std::mutex> lock(mLock);
    host = mHost;
    *port = secure ? mSecurePort : mPort;
}

Proxy& Proxy::HTTPSetting()
{
    // Never destroyed: transfer threads may still read it while the process exits.
    static Proxy* setting = new Proxy;
    return *setting;
}

Proxy& Proxy::FTPSetting()
{
    // Never destroyed: transfer threads may still read it while the process exits.
    static Proxy* setting = new Proxy;
    return *setting;
}

Proxy& Proxy::Inactive()
{
    // Never destroyed: transfer threads may still read it while the process exits.
    static Proxy* setting = new Proxy;
    return *setting;
}
