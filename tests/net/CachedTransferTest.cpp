#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/UResourceCache.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/WaitUntil.h"
#include "zel/kernel/OS.h"

namespace {

constexpr char kOK[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";

// HTTP transfers with the real disk cache on a fresh folder.
class CachedTransferTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        OpenCache();
    }
    void OpenCache()
    {
        mCache = std::make_unique<UResourceCache>(
            CacheNames{"Kiravo", "NetCache", "CacheLog", "Cookies", "application/x-vnd.Zel-KRVO"});
        mCache->SetCacheLocation(mDir.Path().c_str());
        mCache->SetCacheOption(3);
        status_t result;
        wait_for_thread(mCache->Init(1), &result);
        ResourceServices services = GetResourceServices();
        services.cache = mCache.get();
        InstallResourceServices(services);
    }
    // As at the next start: the copies are read back from their files.
    void RestartCache()
    {
        ReleaseStarted();
        // A fresh record of notices: a new resource may have the address of one that went.
        mRecorder->Stop();
        mRecorder = new NoticeRecorder;
        mRecorder->Start();
        ASSERT_EQ(Z_OK, mCache->Close());
        ResourceServices services = GetResourceServices();
        services.cache = nullptr;
        InstallResourceServices(services);
        mCache.reset();
        OpenCache();
    }
    void TearDown() override
    {
        NetTest::TearDown();
        mCache.reset();
    }

    TempDir mDir;
    std::unique_ptr<UResourceCache> mCache;
};

TEST_F(CachedTransferTest, ASecondRequestIsAnsweredFromTheCacheAndTheFileIsWritten)
{
    ScriptedServer server({Reply(std::string(kOK) + "Content-Length: 5\r\n\r\nfirst")});
    Fetched first = Fetch(server.URL("/page"));
    ASSERT_TRUE(first.ended);
    EXPECT_EQ("first", first.body);
    ZString error;
    UResourceImp* again = GetUResource(mManager, ZString(server.URL("/page").c_str()), error, ForceCache::No, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(first.resource, again);
    again->RefCount(-1);
    EXPECT_EQ(5, mCache->CacheSize());
    EXPECT_EQ(1u, server.Requests().size());
}

// A revisit that the server answers with a 304, or with the same Last-Modified, reads the
// cached copy; a copy above what a store holds in memory is read from its file, which the end
// of the transfer once closed under the reader (the page stayed "loading" for ever).
TEST_F(CachedTransferTest, ARevisitOfALargeCopyReadsItWholeFromTheCacheFile)
{
    const std::string modified = "Last-Modified: Tue, 15 Nov 1994 12:45:26 GMT\r\n";
    for (size_t size : {size_t(25'000), size_t(40'000), size_t(150'000)}) {
        for (bool notModified : {true, false}) {
            std::string body(size, 'x');
            for (size_t at = 0; at < size; at += 97)
                body[at] = char('a' + at % 26);
            std::string whole = std::string(kOK) + modified + "Content-Length: " + std::to_string(size) + "\r\n\r\n";
            std::string again = notModified ? "HTTP/1.1 304 Not Modified\r\n" + modified + "\r\n" : whole + body;
            ScriptedServer server({Reply(whole + body), Reply(again)});
            std::string label = std::to_string(size) + (notModified ? " 304" : " same date");
            Fetched first = Fetch(server.URL("/large"));
            ASSERT_TRUE(first.ended) << label;
            ASSERT_EQ(body.size(), first.body.size()) << label;
            RestartCache();
            mCache->SetCacheOption(0);
            Fetched second = Fetch(server.URL("/large"));
            EXPECT_TRUE(second.ended) << label;
            EXPECT_TRUE(second.switched) << label;
            EXPECT_EQ(kStoreComplete, second.status) << label;
            EXPECT_TRUE(second.body == body) << label << ": " << second.body.size() << " bytes";
            // Read once more, as a picture's second reader would.
            EXPECT_TRUE(Result(second.resource).body == body) << label;
            ASSERT_EQ(2u, server.Requests().size()) << label;
            EXPECT_NE(std::string::npos, server.Requests()[1].bytes.find("If-Modified-Since: ")) << label;
            RestartCache();
        }
    }
}

TEST_F(CachedTransferTest, ARedirectIsFiledUnderItsNewURL)
{
    ScriptedServer server({Reply("HTTP/1.1 302 Found\r\nLocation: /new\r\nContent-Length: 0\r\n\r\n"),
                           Reply(std::string(kOK) + "Content-Length: 3\r\n\r\nnew")});
    Fetched fetched = Fetch(server.URL("/old"));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kStoreComplete, fetched.status);
    EXPECT_EQ("new", fetched.body);
    EXPECT_EQ(fetched.resource, mCache->Lookup(server.URL("/new").c_str()));
    EXPECT_EQ(nullptr, mCache->Lookup(server.URL("/old").c_str()));
}

// A second load of a URL whose first load is still under way gets its own whole reply, with
// the same date; neither may end or kill the other's resource.
TEST_F(CachedTransferTest, TwoLoadsOfOneURLAtOnceBothEndWhole)
{
    const std::string head =
        std::string(kOK) + "Last-Modified: Tue, 15 Nov 1994 12:45:26 GMT\r\nContent-Length: 10\r\n\r\n";
    TempDir gate;
    ScriptedServer server({Script({Read(), Send(head + "hello"), Gate(gate.File("open"), 15), Send("world")}),
        Reply(head + "helloworld")});
    // Checked every time, the copy being loaded is not handed out: the second load fetches.
    mCache->SetCacheOption(0);
    UResourceImp* first = Start(server.URL("/page"));
    ASSERT_NE(nullptr, first);
    ASSERT_TRUE(WaitUntil([&] {
        long done = 0;
        first->GetProgress(&done, nullptr);
        return done == 5;
    }));
    // Another view, with connections of its own.
    ConnectionManager* otherView = new ConnectionManager;
    ZString error;
    UResourceImp* started = GetUResource(otherView, ZString(server.URL("/page").c_str()), error, ForceCache::No,
        nullptr, mRecorder->Messenger(), nullptr);
    ASSERT_NE(nullptr, started);
    mStarted.push_back(started);
    bool ended = mRecorder->WaitForCode(kResourceFlushed, 1, std::chrono::seconds(15));
    otherView->Dereference();
    ASSERT_TRUE(ended);
    Fetched second = Result(started);
    EXPECT_EQ(kStoreComplete, second.status);
    EXPECT_EQ("helloworld", second.body);
    ASSERT_TRUE(WriteTestFile(gate.File("open"), ""));
    ASSERT_TRUE(mRecorder->WaitForCode(kResourceFlushed, 2, std::chrono::seconds(15)));
    Fetched whole = Result(first);
    EXPECT_EQ(kStoreComplete, whole.status);
    EXPECT_EQ("helloworld", whole.body);
    EXPECT_EQ(2u, server.Requests().size());
}

}  // namespace
