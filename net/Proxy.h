#pragma once
// One protocol's proxy setting. The application writes the process-wide settings from its
// thread while transfers read them from theirs, so every access takes the setting's lock and
// strings are copied out.

#include <mutex>

#include "zel/support/ZString.h"

class URLParser;

class Proxy {
public:
    void SetActive(bool active);
    bool Active() const;
    void SetHostName(const ZString& host);
    void SetHostPort(int32 port);
    void SetSecurePort(int32 port);

    // Whether transfers of that security go through the proxy: active, with a host and a port.
    bool Applies(bool secure) const;
    // The URL's host and port while inactive; else the proxy's host and its (secure) port.
    ZString HostName(const URLParser& url) const;
    int32 HostPort(const URLParser& url, bool secure) const;
    // The setting itself, active or not.
    void GetNameAndPort(ZString& host, int32* port, bool secure) const;

    // The process-wide settings of the two protocols, and the never-configured inactive one
    // that a protocol without a setting of its own answers.
    static Proxy& HTTPSetting();
    static Proxy& FTPSetting();
    static Proxy& Inactive();

private:
    mutable std::mutex mLock;
    bool mActive = false;
    int32 mPort = 0;
    int32 mSecurePort = 0;
    ZString mHost;
};
