// https transfers against openssl s_server: verified connections, refused certificates, and
// the CONNECT tunnel through an HTTP proxy.

#include <memory>

#include "net/HTTP.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/net/SSLTestServer.h"
#include "tests/support/net/TestCertificates.h"

namespace {

// Fetches pages over https from local openssl s_server processes and checks the status, error text
// and body that come back. The suite makes one CA and one good certificate, shared by its tests;
// each test object then trusts that CA through mTrust while it lives. A test starts a server,
// fetches from the port the server reports and compares the fields of the Fetched record. The file
// to be fetched is written into the server's folder before the server starts.
class SecureTransferTest : public NetTest {
protected:
    static void SetUpTestSuite()
    {
        // Must exist before the first test object, because mTrust calls sCA->CertFile() while that
        // object is being built.
        sCA = new TestCA;
        ASSERT_TRUE(sCA->IsValid());
        // The IP entry is the one that counts, as the URLs address the server by number; with
        // DNS:localhost alone the certificate would be another host's.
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
        // EXPECT and not ASSERT, since ASSERT can return only from a void function. A server that
        // did not start is still handed back, and the fetch then fails too.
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

// Each refusal fails the page and names its reason in the error text, after the host.
TEST_F(SecureTransferTest, CertificatesThatDoNotVerifyFail)
{
    TestCertificate selfSigned = sCA->SelfSigned("localhost", {"DNS:localhost", "IP:127.0.0.1"});
    TestCertificate expired = sCA->Issue("localhost", {"DNS:localhost", "IP:127.0.0.1"}, CertificateValidity::Expired);
    // Issued by the trusted CA, so the name is the one thing wrong with it. In the same way
    // unknownIssuer has the right names, but comes from a CA that mTrust does not cover.
    TestCertificate otherName = sCA->Issue("elsewhere", {"DNS:elsewhere.example"});
    TestCA otherCA;
    TestCertificate unknownIssuer = otherCA.Issue("localhost", {"DNS:localhost", "IP:127.0.0.1"});
    // The last case keeps the good certificate and varies the protocol instead: -tls1_1 limits the
    // server to TLS 1.1, which current OpenSSL offers only at SECLEVEL=0.
    struct Case {
        const TestCertificate* certificate;
        std::vector<std::string> arguments;
        const char* reason;
    } cases[] = {
        {&selfSigned, {"-WWW"}, "(certificate is self-signed and not trusted)"},
        {&expired, {"-WWW"}, "(certificate has expired)"},
        {&otherName, {"-WWW"}, "(certificate is for another host)"},
        {&unknownIssuer, {"-WWW"}, "(certificate's issuer is not trusted)"},
        {&sGood, {"-WWW", "-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"}, "(server offers only an old protocol)"},
    };
    for (const Case& c : cases) {
        auto server = std::make_unique<SSLTestServer>(c.certificate->certFile, c.certificate->keyFile, c.arguments);
        WriteTestFile(server->Folder().File("page.html"), "<html><body>secure</body></html>");
        ASSERT_TRUE(server->Start()) << server->Log();
        Fetched fetched = Fetch(PageURL(*server));
        ASSERT_TRUE(fetched.ended) << c.reason;
        EXPECT_EQ(kStoreFailed, fetched.status) << c.reason;
        EXPECT_EQ(kNetNoConnection, fetched.result) << c.reason;
        // A refused certificate must stop the transfer before any of the page is taken over.
        EXPECT_EQ("", fetched.body) << c.reason;
        EXPECT_NE(std::string::npos, fetched.error.find("127.0.0.1")) << fetched.error;
        EXPECT_NE(std::string::npos, fetched.error.find(c.reason)) << fetched.error;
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
    // The proxy setting is static, shared by all transfers of the process. It is undone before the
    // first ASSERT, which would otherwise leave the proxy on for later tests.
    HTTP::SetProxyActive(false);
    HTTP::SetProxyNameAndPort(ZString(""), 0, 443);
    ASSERT_TRUE(fetched.ended);
    EXPECT_EQ(kStoreComplete, fetched.status) << fetched.error;
    EXPECT_EQ("<html><body>secure</body></html>", fetched.body);
    std::string authority = "127.0.0.1:" + std::to_string(server->Port());
    EXPECT_EQ("CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n", ReadTestFile(record));
}

// s_server with "-HTTP" sends a file as the whole reply: here a redirect to a plain server.
TEST_F(SecureTransferTest, RedirectToPlainHTTPIsFlagged)
{
    ScriptedServer plain({Reply("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nplain")});
    SSLTestServer server(sGood.certFile, sGood.keyFile, {"-HTTP"});
    WriteTestFile(server.Folder().File("moved"),
                  "HTTP/1.0 302 Found\r\nLocation: " + plain.URL("/plain") + "\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(server.Start()) << server.Log();
    Fetched fetched = Fetch("https://127.0.0.1:" + std::to_string(server.Port()) + "/moved");
    ASSERT_TRUE(fetched.ended);
    // The five bytes come from the plain server, which proves that the redirect was followed and
    // not just reported.
    EXPECT_EQ("plain", fetched.body);
    EXPECT_TRUE(fetched.resource->LeftSecureSite());
}

}  // namespace
