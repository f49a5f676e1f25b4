// What a reply can make a transfer do besides storing a body: follow a redirect, answer a
// Basic challenge, or hand its listeners the disk cache's copy when that is still current.

#include <cstring>

#include "foundation/ResourceServices.h"
#include "foundation/UResourceImp.h"
#include "net/ConnectionManager.h"
#include "net/HTTP.h"
#include "net/HTTPReply.h"
#include "net/NetServices.h"
#include "net/PasswordStore.h"
#include "zel/app/ZMessage.h"

namespace {

constexpr int32 kNever = 0x7FFFFFFF;

bool SameOrigin(const URLParser& a, const URLParser& b)
{
    return a.Scheme() == b.Scheme() && strcmp(a.HostName(), b.HostName()) == 0 && a.HostPort() == b.HostPort();
}

// The realm as the user knows it: the key without its "scheme://host:port " prefix.
const char* RealmOfKey(const ZString& key)
{
    int32 blank = key.FindFirst(' ');
    return blank >= 0 ? key.String() + blank + 1 : key.String();
}

}  // namespace

NetResult HTTP::Redirect(const ZString& location)
{
    if (location.IsEmpty()) {
        mRedirecting = false;
        return kNetNoConnection;
    }
    ZString target(location);
    int32 query = target.FindFirst('?');
    if (query >= 0 && !mFormData.IsEmpty() && mFormData == target.String() + query + 1)
        target.Truncate(query);
    mFormData = "";
    URLParser parsed;
    parsed.SetURL(target.String());
    ZString resolved;
    parsed.BuildURL(resolved, mParser);
    URLParser next;
    next.SetURL(resolved.String());
    next.ParseNetLocation();
    bool usable = !resolved.IsEmpty() && (next.Scheme() == kHTTPScheme || next.Scheme() == kHTTPSScheme);
    if (!usable || ++mRedirects > kMaxRedirects) {
        mRedirecting = false;
        if (usable && mResource) {
            mResource->MarkForDeath();
            mResource->SetNetResult(kNetProtocolError);
        }
        return kNetNoConnection;
    }
    bool secure = next.Scheme() == kHTTPSScheme;
    if (mSecure && !secure && mResource)
        mResource->SetLeftSecureSite();
    // A credential belongs to its server: it never follows a redirect elsewhere.
    if (!SameOrigin(next, mParser)) {
        mAuthorization = "";
        mRealm = "";
    }
    mSecure = secure;
    mRedirecting = true;
    mRedirectPosted = true;
    PostRequest(resolved, mAuthorization, mRealm);
    if (!mResource)
        return kNetNoConnection;
    // Without the resource's lock: the cache takes its own lock first, then a resource's.
    if (ResourceCache* cache = GetResourceServices().cache)
        cache->ChangeURL(mResource, resolved.String());
    else
        mResource->SetURL(resolved.String());
    return kNetOK;
}

void HTTP::PostRequest(const ZString& url, const ZString& authorization, const ZString& realm)
{
    ZMessage get(kNetGetURL);
    get.AddString("url", url);
    get.AddBool("secure", mSecure);
    // What the first request asked for holds for the whole transfer.
    get.AddBool("download", mDownload);
    get.AddBool("headersOnly", mHeadersOnly);
    if (!mProxyName.IsEmpty() && mProxyPort != 0) {
        get.AddString("proxyName", mProxyName);
        get.AddInt32("proxyPort", mProxyPort);
    }
    get.AddString("formData", mFormData);
    get.AddString("authorization", authorization);
    get.AddString("realm", realm);
    PostMessage(&get);
}

// Only the first Basic challenge of a reply counts; other schemes are not answered.
void HTTP::NoteChallenge(const ZString& value)
{
    ZString realm;
    if (mSawChallenge || !ParseBasicChallenge(value.String(), realm))
        return;
    mSawChallenge = true;
    mChallengeRealm = realm;
}

// A 401 after a credential was sent refuses that credential only when it challenges the same
// realm again, or challenges nothing: a challenge for another realm (a redirect within the
// server into another protected area) asks for that realm and leaves the sent one saved.
void HTTP::AnswerChallenge()
{
    bool sameRealm = mSawChallenge && PasswordStore::HTTPKey(mParser, mChallengeRealm.String()) == mRealm;
    if (!mRealm.IsEmpty() && (!mSawChallenge || sameRealm)) {
        RejectCredential();
        return;
    }
    if (!mSawChallenge || ++mAnswers > kMaxAnswers) {
        AuthenticationFailed();
        return;
    }
    Authenticate(mChallengeRealm);
}

void HTTP::Authenticate(const ZString& realm)
{
    ZString key = PasswordStore::HTTPKey(mParser, realm.String());
    ZString credential;
    PasswordStore* store = PasswordStore::Installed();
    if (!store || !store->Get(key.String(), realm.String(), credential) || credential.IsEmpty()) {
        AuthenticationFailed();
        return;
    }
    mAuthPosted = true;
    ZString url;
    mParser.WriteURL(url, URLWriteMode::Full);
    PostRequest(url, credential, key);
}

// No credential: the challenge's page is the reply, and the resource is not what was asked for.
void HTTP::AuthenticationFailed()
{
    mAuthenticating = false;
    mAuthPosted = false;
    if (mResource) {
        mResource->MarkForDeath();
        mResource->SetNetResult(kNetNotAuthorized);
    }
}

// The server refused the credential that was just sent: say so, forget it, and show the page.
void HTTP::RejectCredential()
{
    NetServices services = GetNetServices();
    if (services.simpleAlert && services.errorTemplate) {
        ZString text(services.errorTemplate(NetErrorKind::Unauthorized));
        int32 at = text.FindFirst("%s");
        if (at >= 0)
            text.Remove(at, 2).Insert(RealmOfKey(mRealm), at);
        services.simpleAlert(text.String());
    }
    if (PasswordStore* store = PasswordStore::Installed())
        store->Bad(mRealm.String());
    mRealm = "";
    mAuthorization = "";
    mAuthenticating = false;
    if (ResourceCache* cache = GetResourceServices().cache)
        if (mResource)
            cache->Purge(mResource->GetURL());
}

// A 304: the cached copy is current. Without one the reply cannot be used.
NetResult HTTP::NotModified()
{
    ResourceCache* cache = GetResourceServices().cache;
    if (!cache || !mResource)
        return kNetProtocolError;
    UResourceImp* copy = cache->Cached(mResource->GetURL(), true);
    if (!copy)
        return kNetProtocolError;
    int32 time = copy->GetLastModified();
    bool itself = copy == mResource;
    copy->RefCount(-1);
    if (itself) {
        mNotModified = true;
        return kNetOK;
    }
    return SetLastModified(time);
}

NetResult HTTP::SetLastModified(int32 time)
{
    mResource->SetLastModified(time);
    ResourceCache* cache = GetResourceServices().cache;
    if (!cache)
        return kNetOK;
    UResourceImp* copy = cache->Cached(mResource->GetURL(), true);
    if (!copy)
        return kNetOK;
    // A copy still being loaded by another transfer is neither judged nor shared: its date
    // may not be known yet, and this transfer would end the copy before its own transfer
    // did. Each load goes on with its own resource. (A 304 has nothing else to show.)
    if (copy == mResource || (mCode != 304 && copy->GetStatus() != kStoreComplete)) {
        copy->RefCount(-1);
        return kNetOK;
    }
    if (copy->GetLastModified() < mResource->GetLastModified()) {
        copy->MarkForDeath();
        cache->Add(mResource);
        copy->RefCount(-1);
        return kNetOK;
    }
    return SwitchToCopy(copy);
}

// The copy is as new as what the server has: the transfer's listeners read it instead
// ('Rswt'). The lookup's reference to the copy becomes the transfer's, and the reference that
// the resource's caller held moves from the old resource to the copy. Answers kNetAborted,
// which the caller counts as success.
NetResult HTTP::SwitchToCopy(UResourceImp* copy)
{
    UResourceImp* old = mResource;
    if (old->GetRefCount() <= 1) {
        copy->RefCount(-1);
        old->MarkForDeath();
        return kNetProtocolError;
    }
    // A copy that cannot be locked in time is left alone: the transfer keeps its own
    // resource and reads the body the server sent; a 304 sent none, so it fails, and either
    // way the listeners hear the end of the resource they listen to.
    mResource = copy;
    if (!LockResource()) {
        mResource = old;
        copy->RefCount(-1);
        return mCode == 304 ? kNetProtocolError : kNetOK;
    }
    mSwitchedToCache = true;
    // Taken on before they hear of it, with the caller's reference: a listener leaves the old
    // resource on 'Rswt'. A caller that let go already (a Stop) has no reference to move.
    bool handed = old->HandOverTo(copy);
    old->NotifyListenersOfSwitch(copy);
    copy->SetExpires(kNever);
    copy->Unlock();
    copy->NotifyListeners(kResourceChanged);
    copy->NotifyListeners(kResourceFlushed);
    mNotModified = true;
    // The caller's reference on the old resource went to the copy; the transfer's went with
    // the lookup.
    if (handed)
        old->RefCount(-1);
    old->RefCount(-1);
    return kNetAborted;
}
