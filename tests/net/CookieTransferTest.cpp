// Cookies over whole transfers: a loopback server sets them in one reply and the next
// request to it must carry what the rules allow.

#include "net/Cookie.h"
#include "net/CookieListJar.h"
#include "tests/net/HeaderLine.h"
#include "tests/net/NetTestSupport.h"

namespace {

class CookieTransferTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        Cookie::DeleteAll();
        CookieJar::Install(&mJar);
    }
    void TearDown() override
    {
        NetTest::TearDown();
        Cookie::DeleteAll();
    }


    CookieListJar mJar;
};

TEST_F(CookieTransferTest, AServerSetsThenGetsBackWhatItMayHave)
{
    ScriptedServer server({Reply("HTTP/1.1 200 OK\r\n"
                                 "Set-Cookie: sid=abc123; Path=/\r\n"
                                 "Set-Cookie: pref=dark; Expires=Wed, 09 Jun 2100 10:18:14 GMT\r\n"
                                 "Set-Cookie: token=t; Secure\r\n"
                                 "Set-Cookie: wide=1; Domain=example.com\r\n"
                                 "Set-Cookie: deep=1; Path=/account/settings\r\n"
                                 "Content-Type: text/plain\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"),
                           Reply("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
                                 "Connection: close\r\n\r\nok")});
    ASSERT_EQ(Fetch(server.URL("/login")).result, 0);
    ASSERT_EQ(Fetch(server.URL("/account/")).result, 0);
    const std::vector<RecordedRequest>& requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(HeaderLine(requests[0].bytes, "Cookie"), "");
    // The secure cookie stays off plain HTTP, the foreign domain was refused, the deeper path
    // does not cover /account/.
    EXPECT_EQ(HeaderLine(requests[1].bytes, "Cookie"), "Cookie: sid=abc123; pref=dark");
}

TEST_F(CookieTransferTest, AReplacedValueIsSentAndAnExpiredOneIsNot)
{
    ScriptedServer server({Reply("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=1\r\n"
                                 "Content-Length: 0\r\nConnection: close\r\n\r\n"),
                           Reply("HTTP/1.1 200 OK\r\nSet-Cookie: a=2\r\n"
                                 "Set-Cookie: b=gone; Expires=Thu, 01 Jan 1970 00:00:01 GMT\r\n"
                                 "Content-Length: 0\r\nConnection: close\r\n\r\n")});
    Fetch(server.URL("/"));
    Fetch(server.URL("/"));
    Fetch(server.URL("/"));
    const std::vector<RecordedRequest>& requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(HeaderLine(requests[1].bytes, "Cookie"), "Cookie: a=1; b=1");
    EXPECT_EQ(HeaderLine(requests[2].bytes, "Cookie"), "Cookie: a=2");
}

}  // namespace
