#pragma once
// The transfer of http and https URLs (and of ftp URLs through a proxy): on 'ncav' it
// connects, sends one HTTP/1.1 request, reads the status and header lines into its resource
// and the body into the resource's store. A redirect or an authentication retry posts a new
// 'nget' to the same looper, which then asks for a connection again; any other reply ends the
// transfer and the looper.
//
// The pieces live in HTTP.cpp (messages, the exchange, the request), HTTPResponse.cpp (status
// and header lines), HTTPBody.cpp (the body) and HTTPFollow.cpp (redirects, authentication
// and revalidation against the disk cache).

#include <vector>

#include "net/ChunkedDecoder.h"
#include "net/Protocol.h"
#include "zel/support/ZString.h"

class HTTP : public Protocol {
public:
    HTTP(ConnectionManager* manager, UResourceImp* resource);
    ~HTTP() override;

    void MessageReceived(ZMessage* message) override;

    NetResult Response() override;
    bool SkipBody() override;
    NetResult ReadBody() override;
    Proxy& ProxyObject() override;

    // The process-wide HTTP proxy setting, pushed by the application.
    static void SetProxyActive(bool active);
    static bool ProxyActive();
    static void SetProxyNameAndPort(const ZString& host, int32 port, int32 securePort);
    static void GetProxyNameAndPort(ZString& host, int32* port, int32* securePort);

    // Redirects a transfer follows before it gives up.
    static constexpr int32 kMaxRedirects = 20;
    // Challenges a transfer answers with a saved credential before it gives up.
    static constexpr int32 kMaxAnswers = 8;

private:
    void TakeRequest(ZMessage* message);
    void RunTransfer(ConnectionInfo* connection) override;
    bool ShouldRetry(NetResult result, bool reused) const;
    void Finish(NetResult result);
    void RecordFailureReason(NetResult result);
    NetResult ProcessRequest();
    NetResult Request();
    bool UsesProxy();
    ZString IfModifiedSince();

    // HTTPResponse.cpp
    void ResetReply();
    NetResult ReadStatusLine();
    NetResult SkipInterimHeaders();
    NetResult HandleCode();
    NetResult ReadHeaders();
    NetResult ApplyHeader(const ZString& name, const ZString& value);
    NetResult ApplyResourceHeader(const ZString& name, const ZString& value);
    void ApplyFramingHeader(const ZString& name, const ZString& value);
    NetResult EndHeaders();
    void SetReuse(bool reuse);
    void StartHTTP09Body(const char* firstLine);

    // HTTPBody.cpp
    NetResult DrainBuffer(bool* finished);
    NetResult StoreBytes(const uint8* data, uint32 length);
    void SniffType(const uint8* data, uint32 length);
    bool BodyComplete() const;
    NetResult EndOfConnection();
    NetResult NotFetched();

    // HTTPFollow.cpp
    NetResult Redirect(const ZString& location);
    void PostRequest(const ZString& url, const ZString& authorization, const ZString& realm);
    void NoteChallenge(const ZString& value);
    void AnswerChallenge();
    void Authenticate(const ZString& realm);
    void AuthenticationFailed();
    void RejectCredential();
    NetResult NotModified();
    NetResult SetLastModified(int32 time);
    NetResult SwitchToCopy(UResourceImp* copy);

    // The request, from 'nget'.
    ZString mFormData;
    ZString mAuthorization;
    ZString mRealm;
    ZString mReferrer;
    ZString mProxyName;
    int32 mProxyPort = 0;
    bool mHeadersOnly = false;
    bool mDownload = false;
    bool mRetried = false;
    int32 mRedirects = 0;
    int32 mAnswers = 0;

    // The reply.
    bool mRedirecting = false;
    bool mRedirectPosted = false;
    bool mAuthenticating = false;
    bool mAuthPosted = false;
    bool mSwitchedToCache = false;
    bool mNotModified = false;
    bool mHTTP11 = false;
    bool mNoBody = false;
    bool mSawLastModified = false;
    bool mSawLocation = false;
    bool mSawChallenge = false;
    int32 mLastModified = 0;
    // The first Location of a redirect and the realm of the first Basic challenge: acted on
    // once the head has ended whole.
    ZString mLocation;
    ZString mChallengeRealm;
    bool mSawContentType = false;
    bool mConnectionClose = false;
    bool mChunked = false;
    int64 mContentLength = -1;
    int64 mConsumed = 0;
    ZString mPendingType;
    ChunkedDecoder mChunks;
    // Headers of a redirect or a challenge, applied after all when it is not followed.
    std::vector<std::pair<ZString, ZString>> mDeferredHeaders;
};
