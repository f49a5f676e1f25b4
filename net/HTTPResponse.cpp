// The status line and the header lines of a reply.

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/MimeType.h"
#include "foundation/UResourceImp.h"
#include "net/ConnectionManager.h"
#include "net/CookieJar.h"
#include "net/HTTP.h"
#include "net/HTTPReply.h"
#include "net/NetErrors.h"
#include "net/NetServices.h"
#include "net/PasswordStore.h"
#include "foundation/ResourceServices.h"
#include "zel/kernel/OS.h"
#include "zel/support/InternetDate.h"

namespace {

int32 Now()
{
    return int32(real_time_clock());
}

// A date that cannot be read, or "0", counts as already past.
int32 ExpiryDate(const char* value)
{
    int64 date = ParseInternetDate(value);
    return date > 0 ? int32(std::min<int64>(date, 0x7FFFFFFF)) : Now();
}

}  // namespace

void HTTP::ResetReply()
{
    mRedirecting = mRedirectPosted = mAuthenticating = mAuthPosted = false;
    mHTTP11 = mNoBody = mSawLastModified = mSawContentType = mConnectionClose = mChunked = false;
    mSawLocation = mSawChallenge = false;
    mLastModified = 0;
    mLocation = "";
    mChallengeRealm = "";
    mCode = 0;
    mContentLength = -1;
    mConsumed = 0;
    mPendingType = "";
    mChunks.Reset();
    mDeferredHeaders.clear();
}

void HTTP::SetReuse(bool reuse)
{
    if (!mConnection)
        return;
    if (ConnectionManager* manager = HoldManager()) {
        manager->SetConnectionReuse(mConnection, reuse);
        manager->Dereference();
    }
}

NetResult HTTP::Response()
{
    ResetReply();
    StartHead();
    NetResult result = ReadStatusLine();
    if (result != kNetOK || mCode == 0)
        return result;
    SetReuse(mHTTP11);
    result = HandleCode();
    if (result != kNetOK)
        return result;
    result = ReadHeaders();
    if (result != kNetOK)
        return result;
    return EndHeaders();
}

// Blank lines before the status line are skipped, and so are interim (1xx) replies with their
// headers. A first line that is no status line makes the reply an HTTP/0.9 document.
NetResult HTTP::ReadStatusLine()
{
    std::string line;
    for (;;) {
        NetResult result = ReadLine(line);
        if (result != kNetOK)
            return result;
        if (mResource)
            mResource->SetLastVisited(Now());
        StatusLine status;
        if (ParseStatusLine(line.c_str(), status)) {
            ResetReply();
            mCode = status.code;
            mHTTP11 = status.major >= 1 && status.minor >= 1;
            if (mCode >= 200)
                return kNetOK;
            result = SkipInterimHeaders();
            if (result != kNetOK)
                return result;
            continue;
        }
        if (line.empty())
            continue;
        StartHTTP09Body(line.c_str());
        return kNetOK;
    }
}

NetResult HTTP::SkipInterimHeaders()
{
    std::string line;
    do {
        NetResult result = ReadLine(line);
        if (result != kNetOK)
            return result;
    } while (!line.empty());
    return kNetOK;
}

// The whole reply is the document; its first line was read already and belongs to it.
void HTTP::StartHTTP09Body(const char* firstLine)
{
    mKeepBody = true;
    mCode = 0;
    SetReuse(false);
    if (!mResource || !LockResource())
        return;
    mResource->SetContentType("text/html");
    mResource->Unlock();
    ZString text(firstLine);
    text << "\n";
    StoreBytes(reinterpret_cast<const uint8*>(text.String()), uint32(text.Length()));
}

NetResult HTTP::HandleCode()
{
    if (mCode == 204)
        mNoBody = true;
    // A 304 is judged, like every other reply, once all its headers are applied.
    if (mCode == 304) {
        mNoBody = true;
        return kNetOK;
    }
    if (mCode >= 300 && mCode <= 399) {
        mRedirecting = true;
        return kNetOK;
    }
    if (mCode == 401) {
        mAuthenticating = true;
        return kNetOK;
    }
    if (mCode >= 400 && mCode != 404 && mResource)
        mResource->MarkForDeath();
    return kNetOK;
}

NetResult HTTP::ReadHeaders()
{
    std::string line;
    for (;;) {
        NetResult result = ReadLine(line);
        if (result != kNetOK)
            return result;
        if (line.empty())
            return kNetOK;
        ZString name, value;
        SplitHeaderLine(line.c_str(), name, value);
        result = ApplyHeader(name, value);
        if (result != kNetOK)
            return result;
    }
}

NetResult HTTP::ApplyHeader(const ZString& name, const ZString& value)
{
    ApplyFramingHeader(name, value);
    if (name == "set-cookie") {
        if (CookieJar* jar = CookieJar::Installed())
            jar->Set(mParser, value.String());
        return kNetOK;
    }
    if (mRedirecting && name == "location") {
        if (!mSawLocation) {
            mSawLocation = true;
            mLocation = value;
        }
        return kNetOK;
    }
    if (mAuthenticating && name == "www-authenticate") {
        NoteChallenge(value);
        return kNetOK;
    }
    if (mRedirecting || mAuthenticating) {
        mDeferredHeaders.emplace_back(name, value);
        return kNetOK;
    }
    // A 304 carries no body: its type and length would describe the cached copy wrongly.
    if (mCode == 304 && (name == "content-type" || name == "content-length"))
        return kNetOK;
    return ApplyResourceHeader(name, value);
}

// The headers that describe the message rather than the resource hold for every reply, so
// that the body of a redirect or a challenge is skipped correctly too.
void HTTP::ApplyFramingHeader(const ZString& name, const ZString& value)
{
    if (name == "content-length") {
        int64 length = ParseContentLength(value.String());
        if (length >= 0)
            mContentLength = length;
    } else if (name == "transfer-encoding" && HasToken(value.String(), "chunked")) {
        mChunked = true;
    } else if (name == "connection" && HasToken(value.String(), "close")) {
        mConnectionClose = true;
        SetReuse(false);
    }
}

NetResult HTTP::ApplyResourceHeader(const ZString& name, const ZString& value)
{
    if (!mResource)
        return kNetOK;
    const char* text = value.String();
    if (name == "last-modified") {
        // Judged against the cached copy once every header is applied (EndHeaders).
        int64 date = ParseInternetDate(text);
        if (date <= 0)
            return kNetOK;
        mSawLastModified = true;
        mLastModified = int32(std::min<int64>(date, 0x7FFFFFFF));
        return kNetOK;
    }
    if (!LockResource())
        return kNetProtocolError;
    if (name == "date") {
        int64 date = ParseInternetDate(text);
        if (date > 0)
            mResource->SetDate(long(std::min<int64>(date, 0x7FFFFFFF)));
    } else if (name == "expires") {
        mResource->SetExpires(ExpiryDate(text));
    } else if (name == "content-type") {
        mSawContentType = true;
        mPendingType = MimeType::RepairMimeType(value);
        if (CanHandleFile(mPendingType.String()))
            mKeepBody = true;
        else
            mResource->SetCacheOnDisk(false);
    } else if (name == "pragma" && strstr(text, "no-cache")) {
        mResource->SetExpires(Now());
    } else if (name == "cache-control") {
        if (strstr(text, "no-cache"))
            mResource->SetExpires(Now());
        if (strstr(text, "no-store"))
            mResource->SetCacheOnDisk(false);
    } else if (name == "content-length" && mContentLength >= 0) {
        mResource->SetContentLength(long(std::min<int64>(mContentLength, 0x7FFFFFFF)));
    }
    mResource->Unlock();
    return kNetOK;
}

// The head has ended whole: only now is a redirect followed or a challenge answered, so that a
// reply cut short or past its bounds leads nowhere.
NetResult HTTP::EndHeaders()
{
    if (mRedirecting) {
        if (mSawLocation)
            Redirect(mLocation);
        if (!mRedirectPosted)
            mRedirecting = false;
    }
    if (mAuthenticating)
        AnswerChallenge();
    if (!mRedirecting && !mAuthenticating) {
        auto deferred = std::move(mDeferredHeaders);
        mDeferredHeaders.clear();
        for (auto& [name, value] : deferred) {
            NetResult result = ApplyResourceHeader(name, value);
            if (result != kNetOK)
                return result;
        }
    }
    if (mChunked)
        mContentLength = -1;
    if (!mRedirecting && !mAuthenticating && mResource) {
        // A reply that names no type is judged by its data.
        if (!mSawContentType)
            mKeepBody = true;
        if (!mPendingType.IsEmpty() && LockResource()) {
            mResource->SetContentType(mPendingType.String());
            mResource->Unlock();
        }
        // Revalidation takes the cache's lock, which comes before a resource's: it runs with
        // the resource unlocked.
        if (mCode == 304)
            return NotModified();
        if (mSawLastModified)
            return SetLastModified(mLastModified);
        if (!mHeadersOnly && !mResource->IsDead())
            return SetLastModified(Now());
    }
    return kNetOK;
}
