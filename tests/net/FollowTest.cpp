// Redirects, Basic authentication and revalidation against the disk cache's copy.

#include "foundation/BucketStore.h"
#include "foundation/Consumer.h"
#include "net/HTTP.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/WaitUntil.h"
#include "zel/support/InternetDate.h"

namespace {

constexpr char kPage[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\npage";

std::string Redirect(int code, const std::string& location)
{
    return "HTTP/1.1 " + std::to_string(code) + " Moved\r\nLocation: " + location +
           "\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\nmoved";
}

std::string Challenge(const std::string& value)
{
    return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + value +
           "\r\nContent-Type: text/html\r\nContent-Length: 6\r\n\r\ndenied";
}

bool Has(const std::string& request, const std::string& text)
{
    return request.find(text) != std::string::npos;
}

class FollowTest : public NetTest {
protected:
    void UsePasswords(const std::string& credential)
    {
        mPasswords.mCredential = credential;
        PasswordStore::Install(&mPasswords);
    }

    FakePasswords mPasswords;
};

TEST_F(FollowTest, RelativeRedirectOnTheSameTransfer)
{
    ScriptedServer server({Reply(Redirect(301, "/final?x=1")), Reply(kPage)});
    Fetched fetched = Fetch(server.URL("/start"));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kStoreComplete, fetched.status);
    EXPECT_EQ("page", fetched.body);
    EXPECT_EQ(server.URL("/final?x=1"), fetched.url);
    const std::vector<RecordedRequest>& requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0u, requests[1].bytes.find("GET /final?x=1 HTTP/1.1\r\n"));
}

TEST_F(FollowTest, PostedFormIsFetchedAgainWithGet)
{
    ScriptedServer server({Reply(Redirect(303, "/done")), Reply(kPage)});
    ZString form("name=value");
    Fetched fetched = Fetch(server.URL("/form"), &form);
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ("page", fetched.body);
    const std::vector<RecordedRequest>& requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0u, requests[0].bytes.find("POST /form "));
    EXPECT_EQ(0u, requests[1].bytes.find("GET /done "));
    EXPECT_FALSE(Has(requests[1].bytes, "Content-length"));
}

TEST_F(FollowTest, AtMostTwentyRedirects)
{
    ScriptedServer server({Reply(Redirect(302, "/again"))});
    Fetched fetched = Fetch(server.URL("/again"));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kStoreFailed, fetched.status);
    EXPECT_EQ(size_t(HTTP::kMaxRedirects) + 1, server.Requests().size());
}

TEST_F(FollowTest, OnlyHTTPLocationsAreFollowed)
{
    for (const char* location : {"javascript:alert(1)", "ftp://127.0.0.1/x", "file:///etc/passwd", "mailto:a@b", ""}) {
        ScriptedServer server({Reply(Redirect(302, location)), Reply(kPage)});
        Fetched fetched = Fetch(server.URL("/start"));
        ASSERT_TRUE(fetched.ended) << location;
        EXPECT_EQ(kStoreComplete, fetched.status) << location;
        EXPECT_EQ("moved", fetched.body) << location;
        EXPECT_EQ(1u, server.Requests().size()) << location;
    }
}

TEST_F(FollowTest, RedirectWithoutLocationIsAnOrdinaryReply)
{
    ScriptedServer server({Reply("HTTP/1.1 302 Found\r\nContent-Type: text/html\r\nContent-Length: 4\r\n\r\nhere")});
    Fetched fetched = Fetch(server.URL("/"));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kStoreComplete, fetched.status);
    EXPECT_EQ("here", fetched.body);
}

TEST_F(FollowTest, CredentialIsSentAgainAndConfirmedOnlyWhenAccepted)
{
    UsePasswords("dXNlcjpwdw==");
    ScriptedServer server({Reply(Challenge("Basic realm=\"Staff\"")), Reply(kPage)});
    Fetched fetched = Fetch(server.URL("/private"));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kStoreComplete, fetched.status);
    EXPECT_EQ("page", fetched.body);
    const std::vector<RecordedRequest>& requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_FALSE(Has(requests[0].bytes, "Authorization"));
    EXPECT_TRUE(Has(requests[1].bytes, "\r\nAuthorization: Basic dXNlcjpwdw==\r\n"));
    std::string key = "http://127.0.0.1:" + std::to_string(server.Port()) + " Staff";
    ASSERT_EQ(1u, mPasswords.mAsked.size());
    EXPECT_EQ(key + "|Staff", mPasswords.mAsked[0]);
    EXPECT_EQ(std::vector<std::string>{key}, mPasswords.mGood);
    EXPECT_TRUE(mPasswords.mBad.empty());
}

std::vector<std::string> gAlerts;

TEST_F(FollowTest, RefusedCredentialIsForgottenAndTheRefusalShown)
{
    NetServices saved = GetNetServices();
    NetServices withAlerts = saved;
    withAlerts.errorTemplate = [](NetErrorKind) { return "Wrong password for %s."; };
    withAlerts.simpleAlert = [](const char* text) { gAlerts.push_back(text); };
    InstallNetServices(withAlerts);
    UsePasswords("dXNlcjpwdw==");
    ScriptedServer server({Reply(Challenge("Basic realm=\"Staff\"")), Reply(Challenge("Basic realm=\"Staff\""))});
    Fetched fetched = Fetch(server.URL("/private"));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kStoreComplete, fetched.status);
    EXPECT_EQ("denied", fetched.body);
    EXPECT_EQ(2u, server.Requests().size());
    EXPECT_EQ(1u, mPasswords.mBad.size());
    EXPECT_TRUE(mPasswords.mGood.empty());
    InstallNetServices(saved);
    EXPECT_EQ(std::vector<std::string>{"Wrong password for Staff."}, gAlerts);
}

// A 401 after a credential was sent refuses it only when it challenges the same realm again
// or challenges nothing; a challenge for another realm, as after a redirect within the
// server, asks for that realm and leaves the saved credential alone.
TEST_F(FollowTest, OnlyTheRealmWhoseCredentialWasSentCanRefuseIt)
{
    UsePasswords("dXNlcjpwdw==");
    const std::string plain401 = "HTTP/1.1 401 Unauthorized\r\nContent-Type: text/html\r\nContent-Length: 6\r\n\r\ndenied";
    struct Case {
        const char* name;
        std::vector<std::string> replies;
        std::vector<std::string> askedRealms;
        std::vector<std::string> badRealms;
        std::string body;
    } cases[] = {
        {"another realm after a redirect",
         {Challenge("Basic realm=\"Staff\""), Redirect(302, "/board"), Challenge("Basic realm=\"Board\""), kPage},
         {"Staff", "Board"}, {}, "page"},
        {"another realm on the same page", {Challenge("Basic realm=\"Staff\""), Challenge("Basic realm=\"Board\""), kPage},
         {"Staff", "Board"}, {}, "page"},
        {"the same realm again", {Challenge("Basic realm=\"Staff\""), Challenge("Basic realm=\"Staff\"")}, {"Staff"},
         {"Staff"}, "denied"},
        {"a refusal without a challenge", {Challenge("Basic realm=\"Staff\""), plain401}, {"Staff"}, {"Staff"},
         "denied"},
    };
    for (const Case& c : cases) {
        mPasswords.mAsked.clear();
        mPasswords.mBad.clear();
        mPasswords.mGood.clear();
        std::vector<std::string> scripts;
        for (const std::string& reply : c.replies)
            scripts.push_back(Reply(reply));
        ScriptedServer server(scripts);
        Fetched fetched = Fetch(server.URL("/private"));
        ASSERT_TRUE(fetched.ended) << c.name;
        EXPECT_EQ(c.body, fetched.body) << c.name;
        std::string prefix = "http://127.0.0.1:" + std::to_string(server.Port()) + " ";
        std::vector<std::string> asked, bad;
        for (const std::string& realm : c.askedRealms)
            asked.push_back(prefix + realm + "|" + realm);
        for (const std::string& realm : c.badRealms)
            bad.push_back(prefix + realm);
        EXPECT_EQ(asked, mPasswords.mAsked) << c.name;
        EXPECT_EQ(bad, mPasswords.mBad) << c.name;
        EXPECT_EQ(c.replies.size(), server.Requests().size()) << c.name;
    }
}

TEST_F(FollowTest, ChallengesThatAreNotAnswered)
{
    struct Case {
        const char* name;
        std::string challenge;
        bool withStore;
    } cases[] = {
        {"no Basic challenge", "Digest realm=\"d\", nonce=\"1\"", true},
        {"Basic without a realm", "Basic", true},
        {"nobody to ask", "Basic realm=\"r\"", false},
        {"user cancelled", "Basic realm=\"r\"", true},
    };
    for (const Case& c : cases) {
        mPasswords.mCredential = std::string(c.name) == "user cancelled" ? "" : "Y3JlZA==";
        PasswordStore::Install(c.withStore ? &mPasswords : nullptr);
        ScriptedServer server({Reply(Challenge(c.challenge)), Reply(kPage)});
        Fetched fetched = Fetch(server.URL("/private"));
        ASSERT_TRUE(fetched.ended) << c.name;
        EXPECT_EQ(kStoreFailed, fetched.status) << c.name;
        EXPECT_EQ(kNetNotAuthorized, fetched.result) << c.name;
        EXPECT_EQ(1u, server.Requests().size()) << c.name;
    }
}

TEST_F(FollowTest, CredentialDoesNotFollowARedirectToAnotherServer)
{
    UsePasswords("dXNlcjpwdw==");
    ScriptedServer other({Reply(kPage)});
    ScriptedServer server(
        {Reply(Challenge("Basic realm=\"Staff\"")), Reply(Redirect(302, other.URL("/elsewhere")))});
    Fetched fetched = Fetch(server.URL("/private"));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ("page", fetched.body);
    ASSERT_EQ(2u, server.Requests().size());
    EXPECT_TRUE(Has(server.Requests()[1].bytes, "Authorization: Basic"));
    ASSERT_EQ(1u, other.Requests().size());
    EXPECT_FALSE(Has(other.Requests()[0].bytes, "Authorization"));
}

// A complete copy of the URL in the disk cache, stale, with the given Last-Modified time.
UResourceImp* CacheCopy(const std::string& url, int32 lastModified, const std::string& bytes)
{
    auto* store = new BucketStore;
    store->Write(bytes.data(), long(bytes.size()));
    store->Flush(kStoreComplete);
    auto* copy = new UResourceImp(url.c_str(), store, nullptr, nullptr);
    copy->SetContentType("text/plain");
    copy->SetContentLength(long(bytes.size()));
    copy->SetLastModified(lastModified);
    TestCache().CacheOnDisk(copy);
    TestCache().Add(copy);
    copy->SetUpToDate(false);
    return copy;
}

constexpr int32 kCopyTime = 1'600'000'000;

TEST_F(FollowTest, NotModifiedSwitchesToTheCachedCopy)
{
    UseTestCache(1);
    ScriptedServer server({Reply("HTTP/1.1 304 Not Modified\r\n\r\n")});
    std::string url = server.URL("/cached304");
    CacheCopy(url, kCopyTime, "from the cache");
    Fetched fetched = Fetch(url);
    ASSERT_TRUE(fetched.ended);
    EXPECT_TRUE(fetched.switched);
    EXPECT_EQ(kStoreComplete, fetched.status);
    EXPECT_EQ("from the cache", fetched.body);
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_TRUE(Has(server.Requests()[0].bytes,
                    std::string("\r\nIf-Modified-Since: ") + FormatInternetDate(kCopyTime).String() + "\r\n"));
}

// A reader of the transfer's resource follows the switch to the copy, reads it whole and leaves
// the replaced resource, which only the test's listener then holds.
TEST_F(FollowTest, AReaderFollowsTheSwitchAndLeavesTheReplacedResource)
{
    UseTestCache(1);
    TempDir gate;
    ScriptedServer server({Script({Read(), Gate(gate.File("open"), 15), Send("HTTP/1.1 304 Not Modified\r\n\r\n")})});
    std::string url = server.URL("/read304");
    CacheCopy(url, kCopyTime, "from the cache");
    UResourceImp* replaced = Start(url);
    ASSERT_NE(nullptr, replaced);
    auto* reader = new Consumer;
    reader->AddListener(mRecorder->Messenger());
    reader->SetResourceImp(replaced);
    ASSERT_TRUE(WriteTestFile(gate.File("open"), ""));
    bool finished = mRecorder->WaitForCode(kConsumerFinished, 1, std::chrono::seconds(15));
    Fetched fetched = Result(replaced);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(fetched.switched);
    EXPECT_EQ(fetched.resource, reader->GetResourceImp());
    // The transfer drops its holds on the replaced resource just after telling of the copy.
    EXPECT_TRUE(WaitUntil([&] { return replaced->GetRefCount() == 1; })) << "only the test's listener holds it";
    reader->Lock();
    reader->Quit();
}

TEST_F(FollowTest, LastModifiedDecidesBetweenCopyAndReply)
{
    UseTestCache(1);
    struct Case {
        const char* path;
        int32 replyTime;
        bool switched;
        const char* body;
    } cases[] = {{"/same", kCopyTime, true, "from the cache"}, {"/newer", kCopyTime + 60, false, "new!"}};
    for (const Case& c : cases) {
        ScriptedServer server({Reply(std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nLast-Modified: ") +
                                     FormatInternetDate(c.replyTime).String() + "\r\nContent-Length: 4\r\n\r\nnew!")});
        std::string url = server.URL(c.path);
        CacheCopy(url, kCopyTime, "from the cache");
        Fetched fetched = Fetch(url);
        ASSERT_TRUE(fetched.ended) << c.path;
        EXPECT_EQ(c.switched, fetched.switched) << c.path;
        EXPECT_EQ(kStoreComplete, fetched.status) << c.path;
        EXPECT_EQ(c.body, fetched.body) << c.path;
    }
}

// A cached copy whose lock is never had in time.
class LockedCopy : public UResourceImp {
public:
    using UResourceImp::UResourceImp;
    status_t LockWithTimeout(bigtime_t) override { return Z_TIMED_OUT; }
};

// A copy that cannot be locked in time is never flushed as failed by the transfer that wanted
// to switch to it: a 200 is read into the transfer's own resource, a 304 fails, and the
// listeners of the transfer's resource hear its end either way.
TEST_F(FollowTest, ACopyThatCannotBeLockedLeavesTheTransferItsOwnResource)
{
    UseTestCache(1);
    const std::string date = FormatInternetDate(kCopyTime).String();
    struct Case {
        const char* path;
        std::string reply;
        StoreStatus status;
        const char* body;
    } cases[] = {
        {"/locked200", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nLast-Modified: " + date +
                           "\r\nContent-Length: 4\r\n\r\nnew!",
         kStoreComplete, "new!"},
        {"/locked304", "HTTP/1.1 304 Not Modified\r\n\r\n", kStoreFailed, ""},
    };
    for (const Case& c : cases) {
        ScriptedServer server({Reply(c.reply)});
        std::string url = server.URL(c.path);
        auto* store = new BucketStore;
        store->Write("from the cache", 14);
        store->Flush(kStoreComplete);
        auto* copy = new LockedCopy(url.c_str(), store, nullptr, nullptr);
        copy->SetContentType("text/plain");
        copy->SetLastModified(kCopyTime);
        TestCache().CacheOnDisk(copy);
        TestCache().Add(copy);
        copy->SetUpToDate(false);
        copy->RefCount(1);
        Fetched fetched = Fetch(url);
        ASSERT_TRUE(fetched.ended) << c.path << ": the listeners heard the end";
        EXPECT_FALSE(fetched.switched) << c.path;
        EXPECT_EQ(c.status, fetched.status) << c.path;
        if (c.status == kStoreComplete) {
            EXPECT_EQ(c.body, fetched.body) << c.path;
        }
        EXPECT_FALSE(copy->IsDead()) << c.path;
        EXPECT_EQ(kStoreComplete, copy->GetStatus()) << c.path;
        EXPECT_EQ(14, copy->GetLength()) << c.path;
        copy->RefCount(-1);
    }
}

// Every header of a revalidating reply is applied before the switch to the cached copy: a
// cookie after the Last-Modified (or in a 304) was lost when the head stopped at the switch.
TEST_F(FollowTest, ARevalidatingReplySetsItsCookiesBeforeTheSwitch)
{
    UseTestCache(1);
    RecordingJar jar;
    CookieJar::Install(&jar);
    const std::string date = FormatInternetDate(kCopyTime).String();
    const std::string replies[] = {
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nLast-Modified: " + date +
            "\r\nSet-Cookie: seen=1\r\nContent-Length: 4\r\n\r\nnew!",
        "HTTP/1.1 304 Not Modified\r\nSet-Cookie: seen=1\r\n\r\n",
    };
    for (const std::string& reply : replies) {
        jar.mSet.clear();
        ScriptedServer server({Reply(reply)});
        std::string url = server.URL("/revalidated");
        CacheCopy(url, kCopyTime, "from the cache");
        Fetched fetched = Fetch(url);
        ASSERT_TRUE(fetched.ended) << reply;
        EXPECT_TRUE(fetched.switched) << reply;
        EXPECT_EQ("from the cache", fetched.body) << reply;
        EXPECT_EQ(std::vector<std::string>{"127.0.0.1 seen=1"}, jar.mSet) << reply;
    }
}

TEST_F(FollowTest, NotModifiedWithoutACopyFails)
{
    ScriptedServer server({Reply("HTTP/1.1 304 Not Modified\r\n\r\n")});
    Fetched fetched = Fetch(server.URL("/nocopy"));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kStoreFailed, fetched.status);
    EXPECT_EQ(kNetProtocolError, fetched.result);
}

}  // namespace
