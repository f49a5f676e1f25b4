// The connection manager: its limit, sharing of kept-alive connections, the retry of a
// request that met a connection the server had just closed, aborts and time-outs.

#include <chrono>
#include <thread>

#include "net/Protocol.h"
#include "tests/net/NetTestSupport.h"

namespace {

// How long a test waits for transfers on a busy machine.
constexpr std::chrono::seconds kPatience(15);

constexpr char kPage[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";

// The first half of a page, then (after a pause long enough for a second transfer to join
// the connection) the rest.
std::vector<std::string> SlowPage()
{
    return {Read(), Send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nhello"), Hold(0.3),
            Send("world")};
}

bool WaitUntil(const std::function<bool()>& condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class ConnectionTest : public NetTest {};

TEST_F(ConnectionTest, LimitIsClamped)
{
    struct Case {
        uint32 asked, kept;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}, {16, 16}, {17, 16}, {1000, 16}};
    for (const Case& c : cases) {
        mManager->SetMaxConnections(c.asked);
        EXPECT_EQ(c.kept, mManager->MaxConnections()) << c.asked;
    }
}

TEST_F(ConnectionTest, TransfersBeyondTheLimitWait)
{
    mManager->SetMaxConnections(3);
    // The first three connections hold their replies until all three are open (bounded by
    // the patience of a busy machine) and a moment longer, in which a fourth must not come.
    std::string close = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok";
    std::string held = Script({Read(), Peers(3, double(kPatience.count())), Peers(4, 0.3), Send(close)});
    ScriptedServer server({held, held, held, Reply(close)});
    std::vector<UResourceImp*> started;
    for (int i = 0; i < 5; i++)
        started.push_back(Start(server.URL("/" + std::to_string(i))));
    ASSERT_TRUE(mRecorder->WaitForCode(kResourceFlushed, 5, kPatience));
    for (UResourceImp* resource : started)
        EXPECT_EQ(kStoreComplete, resource->GetStatus());
    EXPECT_EQ(3, server.MostOpen());
    EXPECT_EQ(0, mManager->GetTotalNumConnections());
}

TEST_F(ConnectionTest, KeptAliveConnectionServesAWaitingTransfer)
{
    std::vector<std::string> steps = SlowPage();
    steps.push_back(Read());
    steps.push_back(Send(kPage));
    ScriptedServer server({Script(steps), Reply(kPage)});
    UResourceImp* first = Start(server.URL("/first"));
    ASSERT_TRUE(mRecorder->WaitForCode(kResourceChanged, 1, kPatience));
    UResourceImp* second = Start(server.URL("/second"));
    ASSERT_TRUE(mRecorder->WaitForCode(kResourceFlushed, 2, kPatience));
    EXPECT_EQ(kStoreComplete, first->GetStatus());
    EXPECT_EQ(kStoreComplete, second->GetStatus());
    const std::vector<RecordedRequest>& requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0, requests[1].connection);
    EXPECT_EQ(0u, requests[1].bytes.find("GET /second "));
}

TEST_F(ConnectionTest, KeptAliveConnectionServesATransferQueuedForTheSameServer)
{
    mManager->SetMaxConnections(1);
    ScriptedServer server({Script({Read(), Hold(0.3), Send(kPage), Read(), Send(kPage)}), Reply(kPage)});
    ScriptedServer other({Reply(kPage)});
    UResourceImp* first = Start(server.URL("/first"));
    ASSERT_TRUE(WaitUntil([&] { return first->GetStatus() == kStoreRequestSent; }));
    UResourceImp* elsewhere = Start(other.URL("/elsewhere"));
    ASSERT_TRUE(WaitUntil([&] { return mManager->GetTotalNumConnections() == 2; }));
    UResourceImp* second = Start(server.URL("/second"));
    ASSERT_TRUE(mRecorder->WaitForCode(kResourceFlushed, 3, kPatience));
    for (UResourceImp* resource : {first, elsewhere, second})
        EXPECT_EQ(kStoreComplete, resource->GetStatus());
    const std::vector<RecordedRequest>& requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0, requests[1].connection);
}

TEST_F(ConnectionTest, ConnectionWhoseLastUserFinishedIsClosed)
{
    ScriptedServer server({Script({Read(), Send(kPage), Read(), Send(kPage)}), Reply(kPage)});
    EXPECT_EQ(kStoreComplete, Fetch(server.URL("/a")).status);
    EXPECT_EQ(kStoreComplete, Fetch(server.URL("/b")).status);
    const std::vector<RecordedRequest>& requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(1, requests[1].connection);
}

// The server would serve a second request on the connection; the client must not send one.
TEST_F(ConnectionTest, RepliesThatEndSharing)
{
    for (const char* head : {"HTTP/1.0 200 OK\r\n", "HTTP/1.1 200 OK\r\nConnection: keep-alive, close\r\n"}) {
        std::vector<std::string> steps = {
            Read(), Send(std::string(head) + "Content-Type: text/plain\r\nContent-Length: 10\r\n\r\nhello"),
            Hold(0.3), Send("world"), Read(), Send(kPage)};
        ScriptedServer server({Script(steps), Reply(kPage)});
        size_t changed = mRecorder->Count(kResourceChanged), flushed = mRecorder->Count(kResourceFlushed);
        Start(server.URL("/first"));
        ASSERT_TRUE(mRecorder->WaitForCode(kResourceChanged, changed + 1, kPatience)) << head;
        UResourceImp* second = Start(server.URL("/second"));
        ASSERT_TRUE(mRecorder->WaitForCode(kResourceFlushed, flushed + 2, kPatience)) << head;
        EXPECT_EQ(kStoreComplete, second->GetStatus()) << head;
        const std::vector<RecordedRequest>& requests = server.Requests();
        ASSERT_EQ(2u, requests.size()) << head;
        EXPECT_EQ(1, requests[1].connection) << head;
    }
}

// The server closes a kept-alive connection just as the waiting transfer's request goes out.
// With one connection allowed, the second transfer waits in the queue (the first's connection
// is not known to be kept alive before its reply) and is handed the kept-alive connection when
// the first ends; the server replies to the first only once the second is queued, then closes.
TEST_F(ConnectionTest, RetryOnANewConnectionOnlyForGet)
{
    mManager->SetMaxConnections(1);
    for (bool post : {false, true}) {
        TempDir gate;
        ScriptedServer server({Script({Read(), Gate(gate.File("open"), double(kPatience.count())), Send(kPage)}),
                               Reply(kPage)});
        size_t flushed = mRecorder->Count(kResourceFlushed);
        UResourceImp* first = Start(server.URL("/first"));
        ASSERT_TRUE(WaitUntil([&] { return first->GetStatus() == kStoreRequestSent; })) << post;
        ZString form("a=1");
        UResourceImp* second = Start(server.URL("/second"), post ? &form : nullptr);
        ASSERT_TRUE(WaitUntil([&] { return mManager->GetTotalNumConnections() == 2; })) << post;
        ASSERT_TRUE(WriteTestFile(gate.File("open"), ""));
        ASSERT_TRUE(mRecorder->WaitForCode(kResourceFlushed, flushed + 2, kPatience)) << post;
        EXPECT_EQ(kStoreComplete, first->GetStatus()) << post;
        const std::vector<RecordedRequest>& requests = server.Requests();
        if (post) {
            EXPECT_EQ(kStoreFailed, second->GetStatus());
            EXPECT_EQ(1u, requests.size());
        } else {
            EXPECT_EQ(kStoreComplete, second->GetStatus());
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(1, requests.back().connection);
            EXPECT_EQ(0u, requests.back().bytes.find("GET /second "));
        }
    }
}

TEST_F(ConnectionTest, KillAllInterruptsABlockedRead)
{
    ScriptedServer server({Script({Read(), Send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"), Hold(10)})});
    UResourceImp* resource = Start(server.URL("/stall"));
    ASSERT_TRUE(WaitUntil([&] { return resource->GetStatus() == kStoreRequestSent; }));
    auto before = std::chrono::steady_clock::now();
    mManager->KillAllConnections();
    EXPECT_EQ(0, mManager->GetTotalNumConnections());
    ASSERT_TRUE(WaitUntil([&] { return resource->IsDead(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(kStoreFailed, resource->GetStatus());
}

// The user stopped, or the page went away: once the transfer holds the only reference, it
// stops reading instead of downloading the rest.
TEST_F(ConnectionTest, TransferStopsWhenNobodyWantsItsResource)
{
    ScriptedServer server({Script({Read(), Send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                                "Content-Length: 100000\r\n\r\nfirst"),
                                   Hold(0.3), Send(std::string(1000, 'x')), Hold(10)})});
    UResourceImp* resource = Start(server.URL("/big"));
    ASSERT_TRUE(mRecorder->WaitForCode(kResourceChanged, 1, kPatience));
    ASSERT_EQ(1, mManager->GetTotalNumConnections());
    mStarted.clear();
    resource->RemoveListener(mRecorder->Messenger());
    resource->RefCount(-1);
    auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return mManager->GetTotalNumConnections() == 0; }));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
}

// A transfer given up halfway through its reply leaves the rest of that reply on its
// connection: a transfer waiting for the same connection must get a new one, not read the
// rest as its own reply.
TEST_F(ConnectionTest, AConnectionLeftHalfwayThroughAReplyIsNotShared)
{
    ScriptedServer server({Script({Read(), Send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                                "Content-Length: 30\r\n\r\nfirst"),
                               Hold(0.3), Send("more"), Read(), Send(kPage)}),
        Reply(kPage)});
    UResourceImp* first = Start(server.URL("/first"));
    ASSERT_TRUE(mRecorder->WaitForCode(kResourceChanged, 1, kPatience));
    mStarted.clear();
    first->RemoveListener(mRecorder->Messenger());
    first->RefCount(-1);
    UResourceImp* second = Start(server.URL("/second"));
    ASSERT_TRUE(mRecorder->WaitForCode(kResourceFlushed, 1, kPatience));
    EXPECT_EQ(kStoreComplete, second->GetStatus());
    const std::vector<RecordedRequest>& requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(1, requests[1].connection);
}

TEST_F(ConnectionTest, SilentPeerTimesOut)
{
    SocketIO::SetTimeouts(2'000'000, 300'000);
    ScriptedServer server({Script({Read(), Hold(5)})});
    Fetched fetched = Fetch(server.URL("/silent"));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kNetTimeout, fetched.result);
    EXPECT_NE(std::string::npos, fetched.error.find("127.0.0.1"));
}

}  // namespace

// A transfer whose request for a connection comes just after KillAllConnections aborted it
// (it held the manager and waited for its lock) must not be listed: aborted, it never reports
// its end, and the connection would count for ever (a view stays busy, the limit fills up).
TEST_F(ConnectionTest, AnAbortedTransferGetsNoConnection)
{
    class Idle : public Protocol {
    public:
        Idle(ConnectionManager* manager) : Protocol(manager, nullptr) { GetParser().SetURL("http://127.0.0.1:9/");
            GetParser().ParseNetLocation();
        }
        NetResult Response() override { return kNetOK; }
        NetResult ReadBody() override { return kNetOK; }
        void RunTransfer(ConnectionInfo*) override {}
    };
    // Never run, so the abort posts it nothing and it stays to be deleted here.
    auto* transfer = new Idle(mManager);
    mManager->KillAllConnections();
    mManager->RequestConnection(transfer, false);
    EXPECT_EQ(0, mManager->GetTotalNumConnections());
    delete transfer;
    EXPECT_EQ(0, mManager->GetTotalNumConnections());
}
