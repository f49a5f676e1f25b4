// Long header lines are read whole, never cut into a line of their own; past the bounds of a
// line or of a reply's head, any reply fails and says why.

#include "net/LineReader.h"
#include "net/Protocol.h"
#include "tests/net/NetTestSupport.h"

namespace {

constexpr char kOK[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";

class ReplyBoundsTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        CookieJar::Install(&mJar);
    }
    RecordingJar mJar;
};

// Lines the old 1,023-byte buffer cut: the rest of each was read as a header of its own.
TEST_F(ReplyBoundsTest, LongLinesAreReadWhole)
{
    std::string cookie = "big=" + std::string(2000 - 4, 'c');
    // A Location that a server built from the request: a planted header rides at its end.
    std::string planted = "/next?" + std::string(1404 - 6 - 40, 'p') + "Set-Cookie: planted=1";
    std::string exact = "X-Exact: " + std::string(1023 - 9, 'e');
    struct Case {
        const char* name;
        std::vector<std::string> replies;
        std::string body;
        std::vector<std::string> cookies;
        std::string secondPath;
    } cases[] = {
        {"a 2,000-byte cookie", {std::string(kOK) + "Set-Cookie: " + cookie + "\r\nContent-Length: 5\r\n\r\nhello"},
         "hello", {"127.0.0.1 " + cookie}, ""},
        {"a header of exactly 1,023 bytes", {std::string(kOK) + exact + "\r\nContent-Length: 5\r\n\r\nhello"}, "hello",
         {}, ""},
        {"a header of 1,023 bytes before the type",
         {"HTTP/1.1 200 OK\r\n" + exact + "\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello"}, "hello",
         {}, ""},
        {"a long Location with a header inside",
         {"HTTP/1.1 302 Found\r\nLocation: " + planted + "\r\nContent-Length: 0\r\n\r\n",
          std::string(kOK) + "Content-Length: 10\r\n\r\nall of it!"},
         "all of it!", {}, planted},
        {"a long Location with a length inside",
         {"HTTP/1.1 302 Found\r\nLocation: /n?" + std::string(1020, 'q') + "Content-Length: 5\r\n\r\n",
          std::string(kOK) + "Content-Length: 10\r\n\r\nall of it!"},
         "all of it!", {}, "/n?" + std::string(1020, 'q') + "Content-Length: 5"},
    };
    for (const Case& c : cases) {
        mJar.mSet.clear();
        std::vector<std::string> scripts;
        for (const std::string& reply : c.replies)
            scripts.push_back(Reply(reply));
        ScriptedServer server(scripts);
        Fetched fetched = Fetch(server.URL("/first"));
        ASSERT_TRUE(fetched.ended) << c.name;
        EXPECT_EQ(kStoreComplete, fetched.status) << c.name;
        EXPECT_EQ("text/plain", fetched.type) << c.name;
        EXPECT_EQ(c.body, fetched.body) << c.name;
        EXPECT_EQ(c.cookies, mJar.mSet) << c.name;
        const std::vector<RecordedRequest>& requests = server.Requests();
        ASSERT_EQ(c.replies.size(), requests.size()) << c.name;
        if (!c.secondPath.empty()) {
            std::string escaped;
            for (char ch : c.secondPath)
                escaped += ch == ' ' ? std::string("%20") : std::string(1, ch);
            std::string line = requests[1].bytes.substr(0, requests[1].bytes.find("\r\n"));
            EXPECT_EQ("GET " + escaped + " HTTP/1.1", line) << c.name;
        }
    }
}

// A line past its bound, or a head past its own, fails the reply with a text that names the
// host and the reason, whatever the reply's code: memory stays bounded and nothing of it is
// followed (no redirect, no answer to a challenge).
TEST_F(ReplyBoundsTest, PastTheBoundsAReplyFailsAndSaysWhy)
{
    FakePasswords passwords;
    passwords.mCredential = "dXNlcjpwdw==";
    PasswordStore::Install(&passwords);
    std::string longLine = "X-Long: " + std::string(LineReader::kMaxLine, 'l') + "\r\n";
    std::string flood;
    while (flood.size() <= 2 * Protocol::kMaxHead)
        flood += "X-Flood: " + std::string(90, 'f') + "\r\n";
    std::string interim;
    while (interim.size() <= 2 * Protocol::kMaxHead)
        interim += "HTTP/1.1 100 Continue\r\n\r\n";
    const std::string heads[] = {
        std::string(kOK),
        "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n",
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"R\"\r\n",
    };
    struct Case {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"an endless line", "", longLine},
        {"a flood of header lines", "", flood},
        {"a flood of interim replies", interim, ""},
        {"a flood of blank lines before the status line", std::string(Protocol::kMaxHead + 2, '\n'), ""},
        {"an oversized status line", "HTTP/1.1 200 " + std::string(LineReader::kMaxLine, 'o') + "\r\n", ""},
    };
    for (const std::string& head : heads) {
        for (const Case& c : cases) {
            std::string label = head.substr(0, 12) + c.name;
            ScriptedServer server({Reply(c.before + head + c.after + "Content-Length: 2\r\n\r\nok"), Reply(kOK)});
            Fetched fetched = Fetch(server.URL("/bounded"));
            ASSERT_TRUE(fetched.ended) << label;
            EXPECT_EQ(kStoreFailed, fetched.status) << label;
            EXPECT_EQ(kNetReplyTooLong, fetched.result) << label;
            EXPECT_NE(std::string::npos, fetched.error.find("127.0.0.1")) << label << ": " << fetched.error;
            EXPECT_NE(std::string::npos, fetched.error.find("too long")) << label << ": " << fetched.error;
            EXPECT_EQ(1u, server.Requests().size()) << label << ": nothing is followed";
        }
    }
    EXPECT_TRUE(passwords.mAsked.empty());
}

}  // namespace
