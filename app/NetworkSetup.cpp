/*
 * Fills the network layer's table of services with functions and texts of the application, then
 * installs the objects through which other layers reach the proxy settings, host lookups and the
 * network. Values that may change while the program runs are passed as functions and read from the
 * preferences at each call; fixed ones are passed as plain values. The installed objects live for
 * the whole process, so stopping only withdraws the resolver and cleans up the protocol layer.
 */
#include "app/NetworkSetup.h"

#include "app/Haiku.h"
#include "app/KVApp.h"
#include "app/Preferences.h"
#include "app/PrefsLinks.h"
#include "app/Strings.h"
#include "foundation/HostNameResolver.h"
#include "foundation/ResourceServices.h"
#include "net/ConnectionManager.h"
#include "net/DNSLooper.h"
#include "net/FTP.h"
#include "net/HTTP.h"
#include "net/NetServices.h"
#include "net/NetworkResources.h"
#include "net/Protocol.h"
#include "net/Proxy.h"
#include "zel/storage/ZAppFileInfo.h"
#include "zel/storage/ZFile.h"

namespace {

const char* ErrorTemplate(NetErrorKind kind)
{
    switch (kind) {
        case NetErrorKind::UnknownHost:
            return GetErrorUnknownHost();
        case NetErrorKind::Refused:
            return GetErrorRefused();
        case NetErrorKind::FileNotFound:
            return GetErrorFileNotFound();
        case NetErrorKind::Timeout:
            return GetErrorTimeout();
        case NetErrorKind::Unauthorized:
            return GetErrorUnauthorized();
        case NetErrorKind::Generic:
            break;
    }
    return GetErrorGeneric();
}

// Walks the list up to its entry without a type instead of indexing it, so an index that is
// negative or past the end gives null. With two types, index 1 returns the second and index 2
// meets the end.
const char* HandledType(int32 index)
{
    const CanHandleType* list = GetCanHandleList();
    for (int32 at = 0; list[at].type; at++) {
        if (at == index)
            return list[at].type;
    }
    return nullptr;
}

// Read from the preferences at each call, so a changed setting counts from the next call on; 3 is
// the default.
int32 MaxConnections()
{
    return gPreferences.GetInt32("MaxConnections", 3);
}

ZString BrowserString()
{
    return gPreferences.GetString("BrowserString", "");
}

const char* VersionNumber()
{
    // The file is read on the first call only. The static also keeps the text alive, since the
    // returned pointer points into it and the services table holds on to that pointer.
    static version_info version = [] {
        version_info info;
        ZFile self("/proc/self/exe", Z_READ_ONLY);
        ZAppFileInfo(&self).GetVersionInfo(&info, Z_APP_VERSION_KIND);
        return info;
    }();
    return version.short_info;
}

class ProxyLink : public ProxyPrefsLink {
public:
    explicit ProxyLink(Proxy& proxy) : mProxy(proxy) {}
    void SetProxyActive(bool active) override { mProxy.SetActive(active); }
    bool ProxyActive() const override { return mProxy.Active(); }
    void SetProxyNameAndPort(const ZString& host, int32 port, int32 securePort) override
    {
        mProxy.SetHostName(host);
        mProxy.SetHostPort(port);
        mProxy.SetSecurePort(securePort);
    }
    void GetProxyNameAndPort(ZString* host, int32* port, int32* securePort) const override
    {
        // The last argument picks which port is fetched: false for the ordinary one, true for the
        // secure one. Both calls write the host.
        mProxy.GetNameAndPort(*host, port, false);
        mProxy.GetNameAndPort(*host, securePort, true);
    }

private:
    Proxy& mProxy;
};

// Address completion asks whether a word names a host only while the user allows it.
class LocalHostNames : public HostNameResolver {
public:
    bool Resolves(const char* hostName) override
    {
        // The preference is tested first, so no lookup is made while it is off, which is the
        // default.
        return gPreferences.GetBool("LookupLocalHostnames", false) && DNSLooper::GetHostByName(hostName) != 0;
    }
};

// Never destroyed: transfers may still reach them while the process exits.
ProxyLink* sHTTPProxyLink = new ProxyLink(Proxy::HTTPSetting());
ProxyLink* sFTPProxyLink = new ProxyLink(Proxy::FTPSetting());
LocalHostNames* sResolver = new LocalHostNames;
NetworkResources* sNetwork = new NetworkResources;

}  // namespace

void StartNetwork()
{
    NetServices services;
    services.errorTemplate = ErrorTemplate;
    services.canHandleType = HandledType;
    services.maxConnections = MaxConnections;
    services.browserString = BrowserString;
    services.defaultBrowserString = kDefaultBrowserString;
    services.versionNumber = VersionNumber();
    // The refused-password alert and the other network alerts reach the user through it.
    services.simpleAlert = SimpleAlert;
    InstallNetServices(services);
    SetProxyPrefsLink(ProxyProtocol::HTTP, sHTTPProxyLink);
    SetProxyPrefsLink(ProxyProtocol::FTP, sFTPProxyLink);
    // Starts from the services already installed and changes three fields, so whatever else was
    // set there is kept.
    ResourceServices resources = GetResourceServices();
    resources.network = sNetwork;
    resources.couldNotOpenText = kErrorCouldNotOpenURL;
    resources.unknownURLTypeText = kErrorUnknownURLType;
    InstallResourceServices(resources);
    HostNameResolver::Install(sResolver);
    ConnectionManager::SetFTPFactory(FTP::Make);
    FTP::SetAnonymousLogOn(kAnonymousUserName, kAnonymousPassword);
    Protocol::Init();
}

void StopNetwork()
{
    // The resolver is withdrawn before the protocol layer is cleaned up, so address completion is
    // no longer offered it by then.
    HostNameResolver::Install(nullptr);
    Protocol::Cleanup();
}
