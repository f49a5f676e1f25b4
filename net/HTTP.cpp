#include "net/HTTP.h"

#include <mutex>
#include <string>

#include "foundation/ResourceServices.h"
#include "foundation/UResourceImp.h"
#include "net/ConnectionInfo.h"
#include "net/ConnectionManager.h"
#include "net/CookieJar.h"
#include "net/HTTPRequest.h"
#include "net/NetErrors.h"
#include "net/NetServices.h"
#include "net/PasswordStore.h"
#include "net/Proxy.h"
#include "zel/app/ZMessage.h"
#include "zel/support/InternetDate.h"

namespace {

// Built on the first request of the process and kept: a changed "BrowserString" reaches
// requests after a restart.
const ZString& UserAgent()
{
    static const ZString* agent = [] {
        NetServices services = GetNetServices();
        ZString chosen = services.browserString ? services.browserString() : ZString();
        if (chosen.IsEmpty()) {
            std::string text(services.defaultBrowserString ? services.defaultBrowserString : "");
            size_t at = text.find("%s");
            if (at != std::string::npos)
                text.replace(at, 2, services.versionNumber ? services.versionNumber : "");
            chosen = text.c_str();
        }
        return new ZString(chosen);
    }();
    return *agent;
}

void ReadString(ZMessage* message, const char* name, ZString& field)
{
    const char* value = nullptr;
    if (message->FindString(name, &value) == Z_OK && value)
        field = value;
}

}  // namespace

HTTP::HTTP(ConnectionManager* manager, UResourceImp* resource) : Protocol(manager, resource)
{
    Start();
}

HTTP::~HTTP() = default;

void HTTP::MessageReceived(ZMessage* message)
{
    switch (message->what) {
        case kNetGetURL:
            TakeRequest(message);
            RequestConnection();
            break;
        default:
            Protocol::MessageReceived(message);
            break;
    }
}

void HTTP::TakeRequest(ZMessage* message)
{
    TakeURL(message);
    mRetried = false;
    ReadString(message, "formData", mFormData);
    ReadString(message, "referrer", mReferrer);
    ReadString(message, "authorization", mAuthorization);
    ReadString(message, "realm", mRealm);
    mDownload = message->GetBool("download", false);
    mKeepBody = mDownload;
    mSecure = message->GetBool("secure", false);
    mHeadersOnly = message->GetBool("headersOnly", false);
    if (message->FindString("proxyName", &mProxyName) != Z_OK) {
        mProxyName = "";
        mProxyPort = 0;
    } else {
        mProxyPort = message->GetInt32("proxyPort", 0);
    }
}

void HTTP::RunTransfer(ConnectionInfo* connection)
{
    SetConnection(connection);
    ResetInput();
    bool reused = false;
    NetResult result = kNetSendFailed;
    if (mConnection && mConnection->LockSocket(AbortFlag())) {
        result = Connect(&reused, mProxyName.String(), mProxyPort, mSecure);
        if (result == kNetOK)
            result = ProcessRequest();
        else
            RecordFailureReason(result);
    } else if (!mConnection) {
        result = kNetNoConnection;
    }
    if (ShouldRetry(result, reused)) {
        mRetried = true;
        SetReuse(false);
        CloseSocket();
        RequestConnection(true);
        return;
    }
    Finish(result);
}

// A kept-alive connection may have been closed by the server just as the request went out.
// The request goes again on a new connection, once, and only when nothing of the reply came
// and sending it twice is harmless.
bool HTTP::ShouldRetry(NetResult result, bool reused) const
{
    if (!reused || mRetried || IsAborted() || !mFormData.IsEmpty())
        return false;
    if (result != kNetSendFailed && result != kNetProtocolError)
        return false;
    if (mBuffer.Written() != 0)
        return false;
    ConnectionManager* manager = const_cast<HTTP*>(this)->HoldManager();
    if (!manager)
        return false;
    manager->Dereference();
    return true;
}

// A refused secure connection says why (an expired certificate, another host's, ...).
void HTTP::RecordFailureReason(NetResult result)
{
    std::string reason = mConnection->FailureReason();
    if (reason.empty() || !mResource)
        return;
    mResource->SetErrorMessage(::CreateErrorMessage(result, mParser, reason.c_str()));
}

void HTTP::Finish(NetResult result)
{
    bool followUp = (mRedirecting && mRedirectPosted) || (mAuthenticating && mAuthPosted);
    if (!followUp || result != kNetOK) {
        // After a switch the resource is the cache's copy: complete already, its listeners
        // told of its end, and possibly still being loaded by another transfer that alone
        // may end it. Flushing it here would close its file under its readers.
        if (mResource && mSwitchedToCache && result == kNetOK) {
            mResource->SetUpToDate(true);
        } else if (mResource) {
            if (result != kNetOK)
                RecordFailure(result);
            mResource->Flush(result == kNetOK ? kStoreComplete : kStoreFailed);
            mResource->SetUpToDate(result == kNetOK);
        }
        followUp = false;
    }
    // A failed exchange may have left part of its reply unread: whoever shares the
    // connection next would read that as its own reply.
    if (result != kNetOK)
        SetReuse(false);
    CloseSocket();
    if (!followUp)
        Quit();
}

NetResult HTTP::ProcessRequest()
{
    NetResult result = Request();
    if (result != kNetOK)
        return result;
    result = Response();
    if (result != kNetOK) {
        if (!mRedirectPosted && !mSwitchedToCache)
            return result;
        result = kNetOK;
    }
    if (!mRealm.IsEmpty() && mCode < 400 && !mRedirecting)
        if (PasswordStore* passwords = PasswordStore::Installed())
            passwords->Good(mRealm.String());
    if (mHeadersOnly || mNotModified) {
        if (mNotModified && mCode != 304)
            SetReuse(false);
        if (mResource && !mNotModified && !mResource->GetStore())
            mResource->CreateStore();
        SetStatus(kStoreComplete);
        return kNetOK;
    }
    result = ReadBody();
    if (result == kNetBodyNotFetched)
        return kNetOK;
    if (result != kNetOK && mResource)
        mResource->MarkForDeath();
    return result;
}

// Whether the request goes to a proxy that fetches the URL itself; a secure request through
// a proxy goes inside a tunnel and names only its path.
bool HTTP::UsesProxy()
{
    if (mSecure)
        return false;
    return (!mProxyName.IsEmpty() && mProxyPort != 0) || ProxyObject().Applies(false);
}

NetResult HTTP::Request()
{
    HTTPRequestParts parts;
    parts.url = &mParser;
    parts.viaProxy = UsesProxy();
    parts.headersOnly = mHeadersOnly;
    parts.userAgent = UserAgent();
    parts.referrer = mReferrer;
    parts.ifModifiedSince = IfModifiedSince();
    parts.authorization = mAuthorization;
    if (CookieJar* jar = CookieJar::Installed())
        jar->Add(mParser, parts.cookieLine);
    parts.formData = mFormData;
    ZString request;
    if (!BuildHTTPRequest(parts, request))
        return kNetSendFailed;
    long sent = mConnection->Send(request.String(), request.Length(), AbortFlag());
    return sent == request.Length() ? kNetOK : kNetSendFailed;
}

// The date of the cached copy, when there is one worth revalidating.
ZString HTTP::IfModifiedSince()
{
    ResourceCache* cache = GetResourceServices().cache;
    if (!cache || !mResource)
        return ZString();
    UResourceImp* copy = cache->Cached(mResource->GetURL(), true);
    if (!copy)
        return ZString();
    ZString date;
    copy->Lock();
    bool usable = copy->GetCacheName() || copy != mResource;
    copy->Unlock();
    if (usable && copy->GetLastModified() > 0)
        date = FormatInternetDate(copy->GetLastModified());
    copy->RefCount(-1);
    return date;
}

Proxy& HTTP::ProxyObject()
{
    return Proxy::HTTPSetting();
}

void HTTP::SetProxyActive(bool active)
{
    Proxy::HTTPSetting().SetActive(active);
}

bool HTTP::ProxyActive()
{
    return Proxy::HTTPSetting().Active();
}

void HTTP::SetProxyNameAndPort(const ZString& host, int32 port, int32 securePort)
{
    Proxy& proxy = Proxy::HTTPSetting();
    proxy.SetHostName(host);
    proxy.SetHostPort(port);
    proxy.SetSecurePort(securePort);
}

void HTTP::GetProxyNameAndPort(ZString& host, int32* port, int32* securePort)
{
    Proxy& proxy = Proxy::HTTPSetting();
    proxy.GetNameAndPort(host, port, false);
    proxy.GetNameAndPort(host, securePort, true);
}
