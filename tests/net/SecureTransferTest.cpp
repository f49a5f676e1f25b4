// https transfers against openssl s_server: verified connections, refused certificates, and
// the CONNECT tunnel through an HTTP proxy.

#include <memory>

#include "net/HTTP.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/net/SSLTestServer.h"
#include "tests/support/net/TestCertificates.h"

namespace {

class SecureTransferTest : public NetTest {
protected:
    static void SetUpTestSuite()
    {
        sCA = new TestCA;
        ASSERT_TRUE(sCA->IsValid());
        sGood = sCA->Issue("localhost", {"DNS:localhost", "IP:127.0.0.1"});
    }
    static void TearDownTestSuite()
    {
        delete sCA;
        sCA = nullptr;
    }

    // s_server serving the files of its folder ("-WWW"), with one page in it.
    std::unique_ptr<SSLTestServer> StartServer(const TestCertificate& certificate)
    {
        auto server = std::make_unique<SSLTestServer>(certificate.certFile, certificate.keyFile,
                                                      std::vector<std::string>{"-WWW"});
        WriteTestFile(server->Folder().File("page.html"), "<html><body>secure</body></html>");
        EXPECT_TRUE(server->Start()) << server->Log();
        return server;
    }

    static std::string PageURL(const SSLTestServer& server)
    {
        return "https://127.0.0.1:" + std::to_string(server.Port()) + "/page.html";
    }

    static TestCA* sCA;
    static TestCertificate sGood;
    ScopedTrust mTrust{sCA->CertFile()};
};

TestCA* SecureTransferTest::sCA = nullptr;
TestCertificate SecureTransferTest::sGood;

TEST_F(SecureTransferTest, VerifiedPage)
{
    auto server = StartServer(sGood);
    Fetched fetched = Fetch(PageURL(*server));
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kStoreComplete, fetched.status) << fetched.error;
    EXPECT_EQ("<html><body>secure</body></html>", fetched.body);
    EXPECT_EQ("text/html", fetched.type);
}

TEST_F(SecureTransferTest, CertificatesThatDoNotVerifyFail)
{
    TestCertificate selfSigned = sCA->SelfSigned("localhost", {"DNS:localhost", "IP:127.0.0.1"});
    TestCertificate expired = sCA->Issue("localhost", {"DNS:localhost", "IP:127.0.0.1"}, CertificateValidity::Expired);
    TestCertificate otherName = sCA->Issue("elsewhere", {"DNS:elsewhere.example"});
    for (const TestCertificate* certificate : {&selfSigned, &expired, &otherName}) {
        auto server = StartServer(*certificate);
        Fetched fetched = Fetch(PageURL(*server));
        ASSERT_TRUE(fetched.ended);
        EXPECT_EQ(kStoreFailed, fetched.status);
        EXPECT_EQ(kNetNoConnection, fetched.result);
        EXPECT_EQ("", fetched.body);
    }
}

TEST_F(SecureTransferTest, ThroughAProxyInATunnel)
{
    auto server = StartServer(sGood);
    TempDir folder;
    std::string record = folder.File("connects");
    PythonPeer proxy("connect_proxy.py", {record});
    HTTP::SetProxyActive(true);
    HTTP::SetProxyNameAndPort(ZString("127.0.0.1"), 1, proxy.Port());
    Fetched fetched = Fetch(PageURL(*server));
    HTTP::SetProxyActive(false);
    HTTP::SetProxyNameAndPort(ZString(""), 0, 443);
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kStoreComplete, fetched.status) << fetched.error;
    EXPECT_EQ("<html><body>secure</body></html>", fetched.body);
    std::string authority = "127.0.0.1:" + std::to_string(server->Port());
    EXPECT_EQ("CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n", ReadTestFile(record));
}

}  // namespace
