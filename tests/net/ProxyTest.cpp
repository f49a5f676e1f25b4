// Plain requests through the HTTP proxy setting, and FTP URLs through the FTP proxy setting.

#include "net/FTP.h"
#include "net/HTTP.h"
#include "net/Proxy.h"
#include "tests/net/NetTestSupport.h"

namespace {

constexpr char kPage[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";

class ProxyTest : public NetTest {
protected:
    void TearDown() override
    {
        for (Proxy* proxy : {&Proxy::HTTPSetting(), &Proxy::FTPSetting()}) {
            proxy->SetActive(false);
            proxy->SetHostName(ZString(""));
            proxy->SetHostPort(0);
        }
        NetTest::TearDown();
    }

    static void Use(Proxy& proxy, int port)
    {
        proxy.SetActive(true);
        proxy.SetHostName(ZString("127.0.0.1"));
        proxy.SetHostPort(port);
    }
};

TEST_F(ProxyTest, WholeURLWithoutUserOrFragmentGoesToTheProxy)
{
    ScriptedServer proxy({Reply(kPage)});
    Use(Proxy::HTTPSetting(), proxy.Port());
    Fetched fetched = Fetch("http://user:secret@far.example:8080/p?q=1#part");
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ("ok", fetched.body);
    ASSERT_EQ(1u, proxy.Requests().size());
    EXPECT_EQ(0u, proxy.Requests()[0].bytes.find("GET http://far.example:8080/p?q=1 HTTP/1.1\r\n"));
    EXPECT_NE(std::string::npos, proxy.Requests()[0].bytes.find("\r\nHost: far.example:8080\r\n"));
    EXPECT_EQ(std::string::npos, proxy.Requests()[0].bytes.find("secret"));
}

TEST_F(ProxyTest, InactiveProxyLeavesTheURLsOwnServer)
{
    ScriptedServer server({Reply(kPage)});
    Proxy& proxy = Proxy::HTTPSetting();
    proxy.SetHostName(ZString("127.0.0.1"));
    proxy.SetHostPort(1);
    Fetched fetched = Fetch(server.URL("/direct"));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ("ok", fetched.body);
    EXPECT_EQ(0u, server.Requests()[0].bytes.find("GET /direct HTTP/1.1\r\n"));
}

TEST_F(ProxyTest, FTPThroughTheFTPProxyIsAnHTTPRequest)
{
    ScriptedServer proxy({Reply(kPage)});
    Use(Proxy::FTPSetting(), proxy.Port());
    Fetched fetched = Fetch("ftp://files.example/pub/readme.txt");
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ("ok", fetched.body);
    ASSERT_EQ(1u, proxy.Requests().size());
    EXPECT_EQ(0u, proxy.Requests()[0].bytes.find("GET ftp://files.example/pub/readme.txt HTTP/1.1\r\n"));
}

TEST_F(ProxyTest, FTPWithoutProxyOrFTPTransferIsRefusedAtOnce)
{
    Proxy::FTPSetting().SetActive(true);  // active, but without host and port
    ConnectionManager::SetFTPFactory(nullptr);
    ZString error;
    EXPECT_EQ(nullptr, GetUResource(mManager, ZString("ftp://files.example/x"), error, ForceCache::No, nullptr,
                                    mRecorder->Messenger(), nullptr));
    EXPECT_FALSE(error.IsEmpty());
    ConnectionManager::SetFTPFactory(FTP::Make);
}

}  // namespace
