// Cookies over whole transfers: a loopback server sets them in one reply and the next
// request to it must carry what the rules allow.

#include <fstream>

#include "net/Cookie.h"
#include "net/CookieListJar.h"
#include "tests/net/HeaderLine.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/net/TestCertificates.h"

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

// Over https against a verified loopback server that sets what the test asks for and
// records what it gets back; a plain server on the same address stands for the http side
// (cookies do not care about ports).
class SecureCookieTransferTest : public CookieTransferTest {
protected:
    static void SetUpTestSuite()
    {
        sCA = new TestCA;
        ASSERT_TRUE(sCA->IsValid());
        sCertificate = sCA->Issue("localhost", {"DNS:localhost", "IP:127.0.0.1"});
    }
    static void TearDownTestSuite()
    {
        delete sCA;
        sCA = nullptr;
    }

    std::string SecureURL(const std::string& path) const
    {
        return "https://127.0.0.1:" + std::to_string(mServer.Port()) + path;
    }
    // "PATH<TAB>COOKIE" for every request the secure server read.
    std::vector<std::string> Recorded()
    {
        mServer.Stop();
        std::vector<std::string> lines;
        std::ifstream in(mRecord);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static TestCA* sCA;
    static TestCertificate sCertificate;
    ScopedTrust mTrust{sCA->CertFile()};
    TempDir mFolder;
    std::string mRecord = mFolder.File("record");
    PythonPeer mServer{"cookie_https.py", {sCertificate.certFile, sCertificate.keyFile, mRecord}};
};

TestCA* SecureCookieTransferTest::sCA = nullptr;
TestCertificate SecureCookieTransferTest::sCertificate;

TEST_F(SecureCookieTransferTest, ASecureCookieGoesBackOnlyOverHttpsAndPlainHttpCannotReplaceIt)
{
    ASSERT_EQ(Fetch(SecureURL("/set?token=t1;%20Secure;%20Path=/")).result, 0);
    ASSERT_EQ(Fetch(SecureURL("/set?sid=s1")).result, 0);
    ScriptedServer plain({Reply("HTTP/1.1 200 OK\r\nSet-Cookie: token=forged\r\nContent-Length: 0\r\n"
                                "Connection: close\r\n\r\n")});
    ASSERT_EQ(Fetch(plain.URL("/")).result, 0);
    ASSERT_EQ(Fetch(SecureURL("/check")).result, 0);

    ASSERT_EQ(plain.Requests().size(), 1u);
    EXPECT_EQ(HeaderLine(plain.Requests()[0].bytes, "Cookie"), "Cookie: sid=s1");
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"/set?token=t1;%20Secure;%20Path=/\t",
                                                     "/set?sid=s1\ttoken=t1", "/check\ttoken=t1; sid=s1"}));
}

}  // namespace
