// The body of a reply: sized, chunked or up to the end of the connection, stored into the
// resource as it arrives. A body that ends before its announced size or its last chunk is
// a failure, never a complete resource.

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "foundation/Debug.h"
#include "foundation/MimeType.h"
#include "foundation/UResourceImp.h"
#include "net/ConnectionInfo.h"
#include "net/HTTP.h"
#include "net/NetErrors.h"
#include "zel/support/ZString.h"

bool HTTP::SkipBody()
{
    return mRedirecting || mAuthenticating;
}

NetResult HTTP::ReadBody()
{
    if (!mResource)
        return kNetProtocolError;
    if (mNoBody || mContentLength == 0) {
        if (!mResource->GetStore())
            mResource->CreateStore();
        return kNetOK;
    }
    if (!mKeepBody && !SkipBody())
        return NotFetched();
    // A skipped body that only the end of the connection would end is not waited for.
    if (SkipBody() && !mChunked && mContentLength < 0) {
        SetReuse(false);
        return kNetBodyNotFetched;
    }
    for (;;) {
        bool finished = false;
        NetResult result = DrainBuffer(&finished);
        if (result != kNetOK)
            return result;
        if (!SkipBody())
            mResource->NotifyListeners(kResourceChanged);
        if (!LockResource())
            return kNetProtocolError;
        // Nobody else wants the resource any more: the user stopped or the page went away.
        bool abandoned = mResource->GetRefCount() <= 1;
        if (abandoned) {
            pprint("Cancel Download of '%s'\n", mResource->GetURL());
            mResource->MarkForDeath();
        }
        mResource->Unlock();
        if (abandoned)
            return kNetProtocolError;
        if (finished) {
            // A body of no bytes is an empty document, not a failure.
            if (!mResource->GetStore())
                mResource->CreateStore();
            // Bytes beyond the body would be read as the next reply: no reuse.
            if (mBuffer.Pending() != 0)
                SetReuse(false);
            if (mChunked && !SkipBody())
                mResource->SetContentLength(long(std::min<int64>(mBytesStored, 0x7FFFFFFF)));
            return kNetOK;
        }
        int32 filled = mConnection->FillBuffer(mBuffer, AbortFlag());
        if (filled == 0)
            return EndOfConnection();
        if (filled == kNetTimeout)
            return kNetTimeout;
        if (filled < 0)
            return kNetProtocolError;
    }
}

// The headers told what the browser does with this type: nothing. The body stays unread, so
// the connection cannot serve another request.
NetResult HTTP::NotFetched()
{
    mResource->CreateStore();
    mResource->NotifyListeners(kResourceChanged);
    SetReuse(false);
    return kNetBodyNotFetched;
}

NetResult HTTP::DrainBuffer(bool* finished)
{
    *finished = BodyComplete();
    while (!*finished) {
        uint32 length = 0;
        uint8* data = mBuffer.GetReadBuffer(&length);
        if (mContentLength >= 0)
            length = uint32(std::min<int64>(length, mContentLength - mConsumed));
        if (length == 0)
            return kNetOK;
        uint32 dataBytes = length;
        int32 used = int32(length);
        if (mChunked) {
            used = mChunks.Take(data, length, &dataBytes);
            if (used < 0)
                return kNetProtocolError;
        }
        if (dataBytes > 0 && !SkipBody()) {
            NetResult result = StoreBytes(data, dataBytes);
            if (result != kNetOK)
                return result;
        }
        mBuffer.ReadBuffer(uint32(used));
        mConsumed += used;
        *finished = BodyComplete();
    }
    return kNetOK;
}

bool HTTP::BodyComplete() const
{
    if (mChunked)
        return mChunks.Done();
    return mContentLength >= 0 && mConsumed >= mContentLength;
}

NetResult HTTP::StoreBytes(const uint8* data, uint32 length)
{
    if (!LockResource())
        return kNetProtocolError;
    if (mBytesStored == 0)
        SniffType(data, length);
    int32 written = mResource->Write(data, long(length), Notify::No);
    mResource->Unlock();
    if (written < 0)
        return kNetProtocolError;
    mBytesStored += length;
    return kNetOK;
}

// Servers often name a type the data do not bear out; the data win, except that a page
// served as HTML stays HTML when it merely looks like text.
void HTTP::SniffType(const uint8* data, uint32 length)
{
    const char* current = mResource->GetContentType();
    if (!ShouldSniffType(current))
        return;
    ZString sniffed;
    MimeType::DetermineFileType(mParser.Path(), reinterpret_cast<const char*>(data), int32(length), sniffed);
    if (sniffed.IsEmpty())
        return;
    bool keep = current && (strcasecmp(current, sniffed.String()) == 0 ||
                            (strcmp(current, "text/html") == 0 && sniffed == "text/plain"));
    if (!keep)
        mResource->SetContentType(sniffed.String());
    if (!CanHandleFile(sniffed.String()) || sniffed.FindFirst("application/octet-stream") >= 0)
        mResource->SetCacheOnDisk(false);
}

// The peer closed: the end of a body without a length, a failure for any other.
NetResult HTTP::EndOfConnection()
{
    SetReuse(false);
    if (mChunked || mContentLength >= 0)
        return kNetProtocolError;
    // Nothing before the close is an empty document, not a failure.
    if (!mResource->GetStore())
        mResource->CreateStore();
    mResource->SetContentLength(long(std::min<int64>(mBytesStored, 0x7FFFFFFF)));
    return kNetOK;
}
