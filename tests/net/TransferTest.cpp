// Whole transfers against the scripted peer: what each kind of reply leaves in the resource.

#include "foundation/ThreadHooks.h"
#include "tests/net/NetTestSupport.h"

namespace {

// Runs Fetch against a ScriptedServer that plays back fixed replies, and checks the status, result
// code, type and body that remain. A table covers the ways a reply can be framed, cut short or
// mislabelled; the later tests take one subject each, such as the request's bytes, expiry, thread
// hooks or downloads. A script reads the request before it sends, so the reply never overtakes it.
// The download test goes around Fetch and uses the fixture's manager and recorder directly.
constexpr char kOK11[] = "HTTP/1.1 200 OK\r\n";

// One reply and what it must leave behind. Status and result are separate: a complete 500 reply
// gives kStoreFailed with result 0, because the network did its part, while a cut reply gives
// kStoreFailed with kNetProtocolError.
struct ReplyCase {
    const char* name;
    std::vector<std::string> steps;  // after the request was read
    StoreStatus status;
    int32 result;
    // Empty when the reply names no type and brings no data to judge by.
    const char* type;
    // Compared only for kStoreComplete; for a failed case it just notes what was sent.
    std::string body;
};

class TransferTest : public NetTest {};

TEST_F(TransferTest, RepliesAndWhatTheyLeave)
{
    // Exactly the Content-Length of the case that uses it, so the five bytes of "EXTRA" behind it
    // must be dropped.
    std::string hundred(100, 'x');
    // The cases turn on what ends a body. With Content-Length the count decides: 10 announced and
    // 5 received is a protocol error. With chunks the zero chunk decides, and a close before it is
    // an error as well. With neither, the close itself is the proper end. Cases that finish with
    // Hold keep the connection open, so the transfer must complete from the headers or the last
    // chunk without waiting for the close. In "5;x=y" the size is 5 and the extension is ignored.
    const ReplyCase cases[] = {
        {"sized body", {Send(std::string(kOK11) + "Content-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello")},
         kStoreComplete, 0, "text/plain", "hello"},
        {"sized body stops at its length",
         {Send(std::string(kOK11) + "Content-Type: text/plain\r\nContent-Length: 100\r\n\r\n" + hundred + "EXTRA")},
         kStoreComplete, 0, "text/plain", hundred},
        {"sized body cut short",
         {Send(std::string(kOK11) + "Content-Type: text/plain\r\nContent-Length: 10\r\n\r\nshort")}, kStoreFailed,
         kNetProtocolError, "text/plain", "short"},
        {"chunked", {Send(std::string(kOK11) + "Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
                                               "5;x=y\r\nhello\r\n0\r\n\r\n")},
         kStoreComplete, 0, "text/plain", "hello"},
        {"chunked, trickled byte by byte",
         {Trickle(std::string(kOK11) + "Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
                                       "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n")},
         kStoreComplete, 0, "text/plain", "abcde"},
        {"chunked without its last chunk",
         {Send(std::string(kOK11) + "Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n")},
         kStoreFailed, kNetProtocolError, "text/plain", "hello"},
        {"chunk line without end",
         {Send(std::string(kOK11) + "Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n" +
               std::string(400, '1'))},
         kStoreFailed, kNetProtocolError, "text/plain", ""},
        {"length 0 is empty", {Send(std::string(kOK11) + "Content-Type: text/plain\r\nContent-Length: 0\r\n\r\n"),
                               Hold(5)},
         kStoreComplete, 0, "text/plain", ""},
        {"204 has no body", {Send("HTTP/1.1 204 No Content\r\n\r\n"), Hold(5)}, kStoreComplete, 0, "", ""},
        {"body up to the end of the connection",
         {Send("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil close")}, kStoreComplete, 0, "text/plain",
         "until close"},
        {"nothing up to the end of the connection is an empty document",
         {Send("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n")}, kStoreComplete, 0, "text/plain", ""},
        {"an empty document without a type", {Send("HTTP/1.0 200 OK\r\n\r\n")}, kStoreComplete, 0, "", ""},
        {"chunked with only its last chunk is empty",
         {Send(std::string(kOK11) + "Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"),
          Hold(5)},
         kStoreComplete, 0, "text/plain", ""},
        {"HTTP/0.9 document", {Send("<html>old</html>\nmore")}, kStoreComplete, 0, "text/html",
         "<html>old</html>\nmore"},
        {"100 Continue first",
         {Send("HTTP/1.1 100 Continue\r\nX: y\r\n\r\n" + std::string(kOK11) +
               "Content-Type: text/plain\r\nContent-Length: 2\r\n\r\nok")},
         kStoreComplete, 0, "text/plain", "ok"},
        {"blank lines before the status line",
         {Send(std::string("\r\n\r\n") + kOK11 + "Content-Type: text/plain\r\nContent-Length: 2\r\n\r\nok")},
         kStoreComplete, 0, "text/plain", "ok"},
        {"server error page is not the resource",
         {Send("HTTP/1.1 500 Oops\r\nContent-Type: text/html\r\nContent-Length: 4\r\n\r\nfail")}, kStoreFailed, 0,
         "text/html", "fail"},
        {"not found page is shown",
         {Send("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 4\r\n\r\ngone")}, kStoreComplete,
         0, "text/html", "gone"},
        {"type the browser cannot show is not fetched",
         {Send(std::string(kOK11) + "Content-Type: application/x-unknown\r\nContent-Length: 4\r\n\r\nbody"), Hold(5)},
         kStoreComplete, 0, "application/x-unknown", ""},
        {"blank before the colon still names the header",
         {Send(std::string(kOK11) + "Content-Type : text/plain\r\nContent-Length: 2\r\n\r\nok")}, kStoreComplete, 0,
         "text/plain", "ok"},
        {"a look-alike header name changes nothing",
         {Send(std::string(kOK11) + "Content-Type: text/plain\r\nX-Content-Type-Options: nosniff\r\n"
                                    "Content-Location: /elsewhere\r\nContent-Length: 2\r\n\r\nok")},
         kStoreComplete, 0, "text/plain", "ok"},
        {"no type: the data decide", {Send(std::string(kOK11) + "Content-Length: 13\r\n\r\n<html></html>")},
         kStoreComplete, 0, "text/html", "<html></html>"},
        {"reply cut in the headers", {Send(std::string(kOK11) + "Content-Type: text/pl")}, kStoreFailed,
         kNetProtocolError, "", ""},
        {"no reply at all", {}, kStoreFailed, kNetProtocolError, "", ""},
    };
    for (const ReplyCase& c : cases) {
        // Each script first takes in the request. For the case with no steps this is the whole
        // script, so the connection ends without a byte of reply.
        std::vector<std::string> steps = {Read()};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        ScriptedServer server({Script(steps)});
        Fetched fetched = Fetch(server.URL("/page"));
        ASSERT_TRUE(fetched.ended) << c.name;
        EXPECT_EQ(c.status, fetched.status) << c.name;
        EXPECT_EQ(c.result, fetched.result) << c.name;
        EXPECT_EQ(c.type, fetched.type) << c.name;
        // How much of a broken body is kept is left open here.
        if (c.status == kStoreComplete) {
            EXPECT_EQ(c.body, fetched.body) << c.name;
        }
    }
}

// The reply arrives in two packets, cut at every byte in turn: status line, headers, chunk
// lines and data must read the same wherever the cut falls (a CR LF split included).
TEST_F(TransferTest, ChunkedReplyCutAtEveryByte)
{
    // Chunks of 5 and 6 bytes make the 11 of "hello world". The extension and the trailer must not
    // reach the body.
    std::string reply = std::string(kOK11) + "Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
                                             "5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\nTrailer: x\r\n\r\n";
    std::vector<std::string> scripts;
    // Runs from 1 to size - 1, so that neither packet is empty. The pause between the two sends
    // keeps them from arriving as one.
    for (size_t cut = 1; cut < reply.size(); cut++)
        scripts.push_back(Script({Read(), Send(reply.substr(0, cut)), Hold(0.02), Send(reply.substr(cut))}));
    ScriptedServer server(scripts);
    // Same range as the loop above: one fetch for each script.
    for (size_t cut = 1; cut < reply.size(); cut++) {
        Fetched fetched = Fetch(server.URL("/cut/" + std::to_string(cut)));
        ASSERT_TRUE(fetched.ended) << cut;
        EXPECT_EQ(kStoreComplete, fetched.status) << cut;
        EXPECT_EQ("hello world", fetched.body) << cut;
        // The reply has no Content-Length, so this number can only come from adding up the chunks.
        EXPECT_EQ(11, fetched.resource->GetContentLength()) << cut;
    }
}

TEST_F(TransferTest, RequestBytesOnTheWire)
{
    ScriptedServer server({Reply(std::string(kOK11) + "Content-Length: 2\r\n\r\nok")});
    // Passing a form turns the request into a POST; its 7 bytes give the Content-length expected
    // below.
    ZString form("a=1&b=2");
    Fetched fetched = Fetch(server.URL("/submit?x=1"), &form);
    ASSERT_TRUE(fetched.ended);
    const std::vector<RecordedRequest>& requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    // The request is compared byte for byte, so the order and the capitals of the headers count
    // too. The query stays in the request line, apart from the form in the body.
    std::string expected = "POST /submit?x=1 HTTP/1.1\r\nUser-Agent: Mozilla/3.0 (compatible; Kiravo/0.1.0; ZelOS)\r\n"
                           "Accept: image/gif, image/jpeg, image/pjpeg, image/png, */*\r\nHost: 127.0.0.1:" +
                           std::to_string(server.Port()) + "\r\n"
                           "Content-type: application/x-www-form-urlencoded\r\nContent-length: 7\r\n\r\na=1&b=2";
    EXPECT_EQ(expected, requests[0].bytes);
}

TEST_F(TransferTest, UnreadableExpiryIsAlreadyPast)
{
    // Expiry is looked at with a cache in place.
    UseTestCache(3);
    for (const char* expires : {"0", "-1", "next tuesday"}) {
        ScriptedServer server({Reply(std::string(kOK11) + "Content-Type: text/plain\r\nExpires: " + expires +
                                     "\r\nContent-Length: 2\r\n\r\nok")});
        // The first character of the value gives each round its own path: /expiry/0, /expiry/- and
        // /expiry/n.
        Fetched fetched = Fetch(server.URL("/expiry/") + expires[0]);
        ASSERT_TRUE(fetched.ended) << expires;
        // Zero is ruled out, so an unreadable date must be stored as a real time that is not in
        // the future. The clock is read after the fetch, which makes the upper limit hold even if
        // the value is the time of arrival.
        EXPECT_GT(fetched.resource->GetExpires(), 0) << expires;
        EXPECT_LE(fetched.resource->GetExpires(), int32(real_time_clock())) << expires;
    }
}

TEST_F(TransferTest, ErrorTextOfAFailedConnection)
{
    // Started only to obtain a port number. Once the server is stopped nothing listens there, and
    // the connection is refused.
    ScriptedServer server({Script({Read()})});
    int port = server.Port();
    server.Stop();
    Fetched fetched = Fetch("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kNetRefused, fetched.result);
    EXPECT_NE(std::string::npos, fetched.error.find("127.0.0.1"));
}

// Atomic because the hooks count on the transfer's thread while the test reads here. They stand
// outside the test since the hooks capture nothing.
std::atomic<int> gRegistered{0}, gUnregistered{0};

TEST_F(TransferTest, TransferThreadsAreRegisteredWhileTheyRun)
{
    // Installed before the fetch, or the start of its thread would go uncounted.
    InstallThreadHooks([](thread_id) { gRegistered++; }, [](thread_id) { gUnregistered++; });
    ScriptedServer server({Reply(std::string(kOK11) + "Content-Type: text/plain\r\nContent-Length: 2\r\n\r\nok")});
    Fetched fetched = Fetch(server.URL("/"));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(1, gRegistered.load());
    // The fetch can end before its thread does, so the second count may lag. The wait gives up
    // after 500 rounds of 2 ms, about one second.
    for (int i = 0; i < 500 && gUnregistered.load() == 0; i++)
        usleep(2000);
    // Removed before the last check, so that threads of later tests are not counted.
    InstallThreadHooks(nullptr, nullptr);
    EXPECT_EQ(1, gUnregistered.load());
}

// A download keeps the body whatever its type, in the file the caller named.
TEST_F(TransferTest, DownloadKeepsAnyType)
{
    TempDir folder;
    std::string path = folder.File("saved.bin");
    ASSERT_TRUE(WriteTestFile(path, ""));
    ScriptedServer server({Reply(std::string(kOK11) +
                                 "Content-Type: application/x-unknown\r\nContent-Length: 6\r\n\r\nbinary")});
    ZString error;
    // Taken before the transfer starts. Counted afterwards, a quick flush would already be
    // included and the wait for one more would run out.
    size_t flushed = mRecorder->Count(kResourceFlushed);
    // Called directly because Fetch is given no file name. The path is what makes this a download.
    UResourceImp* resource = GetUResource(mManager, ZString(server.URL("/file.bin").c_str()), error, ForceCache::No,
                                          path.c_str(), mRecorder->Messenger(), nullptr);
    ASSERT_NE(nullptr, resource);
    // Entered before the wait, so the resource is on the fixture's list even if the next assertion
    // ends the test.
    mStarted.push_back(resource);
    ASSERT_TRUE(mRecorder->WaitForCode(kResourceFlushed, flushed + 1, std::chrono::seconds(15)));
    EXPECT_EQ(kStoreComplete, resource->GetStatus());
    // The table above expects an empty body for this same type; with a path the data must be kept.
    EXPECT_EQ("binary", ReadTestFile(path));
}

TEST_F(TransferTest, UnknownHost)
{
    Fetched fetched = Fetch("http://" + UnresolvableHost() + "/");
    ASSERT_TRUE(fetched.ended);
    // A name that does not resolve has its own code, distinct from the refused connection above.
    EXPECT_EQ(kNetHostNotFound, fetched.result);
    EXPECT_EQ(kStoreFailed, fetched.status);
}

// The scripted peers are found whatever folder the tests run in (the build folder, say).
TEST_F(TransferTest, PeersStartFromAnyWorkingFolder)
{
    // Declared first, so the folder is removed only after the test has gone back to its old one.
    TempDir elsewhere;
    char before[4096];
    ASSERT_NE(nullptr, getcwd(before, sizeof(before)));
    ASSERT_EQ(0, chdir(elsewhere.Path().c_str()));
    {
        ScriptedServer server({Reply(std::string(kOK11) + "Content-Type: text/plain\r\nContent-Length: 2\r\n\r\nok")});
        Fetched fetched = Fetch(server.URL("/anywhere"));
        // EXPECT, because an ASSERT would return here and leave the whole process in a folder
        // about to be deleted.
        EXPECT_TRUE(fetched.ended);
        EXPECT_EQ("ok", fetched.body);
    }
    ASSERT_EQ(0, chdir(before));
}

}  // namespace
