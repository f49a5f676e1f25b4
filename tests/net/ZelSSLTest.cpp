/*
 * Follows ZelSSL from the handshake to the end of the stream: which connections it accepts, what
 * it reports about them, and how StreamEnd tells a proper close from a cut, a timeout, an abort or
 * a failure. The usual course is to start s_server with a certificate, connect, send a line and
 * read it back reversed, which is what "-rev" does. The suite shares one CA and one good
 * certificate, and each test object trusts that CA through mTrust. The macro must precede the
 * OpenSSL headers to silence the deprecation of RSA_get_default_method.
 */
#define OPENSSL_SUPPRESS_DEPRECATED

// Secure connections against a real openssl s_server on the loopback, trusting a CA made
// for the run.

#include <memory>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <openssl/rsa.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/ZelSSL.h"
#include "net/bsafe.h"
#include "tests/support/net/SSLTestServer.h"
#include "tests/support/net/TestCertificates.h"

namespace {

// The tests connect under both forms, and a certificate must carry an IP entry to match an
// address.
const std::vector<std::string> kLoopbackNames = {"DNS:localhost", "IP:127.0.0.1"};

class ZelSSLTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Built before any test object, as mTrust needs the path of its certificate.
        sCA = new TestCA;
        ASSERT_TRUE(sCA->IsValid());
        sGood = sCA->Issue("localhost", kLoopbackNames);
        // An empty path means that the certificate could not be made; stopping here spares a
        // string of misleading handshake failures.
        ASSERT_FALSE(sGood.certFile.empty());
    }
    static void TearDownTestSuite()
    {
        delete sCA;
        sCA = nullptr;
    }

    // A running server with the given certificate, or a failed assertion.
    std::unique_ptr<SSLTestServer> StartServer(const TestCertificate& certificate,
                                               std::vector<std::string> arguments = {"-rev"})
    {
        auto server = std::make_unique<SSLTestServer>(certificate.certFile, certificate.keyFile, arguments);
        EXPECT_TRUE(server->Start()) << server->Log();
        return server;
    }

    // Reads one byte at a time, so nothing behind the newline is taken from the session. It also
    // stops when Read gives anything but 1, and then returns the part received so far.
    std::string ReadLine(ZelSSL& ssl)
    {
        std::string line;
        unsigned char byte;
        while (line.find('\n') == std::string::npos && ssl.Read(&byte, 1) == 1)
            line += char(byte);
        return line;
    }

    static TestCA* sCA;
    static TestCertificate sGood;
    ScopedTrust mTrust{sCA->CertFile()};
};

TestCA* ZelSSLTest::sCA = nullptr;
TestCertificate ZelSSLTest::sGood;

// Returns what Write returns: the byte count, or a negative value on failure.
int32 Send(ZelSSL& ssl, const std::string& text)
{
    return ssl.Write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

TEST_F(ZelSSLTest, VerifiedConnectionCarriesDataBothWays)
{
    auto server = StartServer(sGood);
    for (const char* host : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        // Lives for one round only, which ends the session before the next host connects to the
        // same server.
        ZelSSL ssl;
        ASSERT_EQ(ssl.InitCheck(), 0);
        ASSERT_EQ(ssl.Connect(host, server->Port()), 0) << ssl.FailureText();
        EXPECT_GE(ssl.GetSocket(), 0);
        // Seven bytes with the newline, which ends the line and so stays last in the reversed
        // answer.
        EXPECT_EQ(Send(ssl, "kiravo\n"), 7);
        EXPECT_EQ(ReadLine(ssl), "ovarik\n");
    }
}

TEST_F(ZelSSLTest, InfoNamesTheNegotiatedProtocolAndCipher)
{
    // Protocol and cipher are both pinned, so the texts below are known beforehand; AES128 gives
    // the 128 bits.
    auto server = StartServer(sGood, {"-rev", "-tls1_2", "-cipher", "ECDHE-ECDSA-AES128-GCM-SHA256"});
    ZelSSL ssl;
    zel_ssl_info info;
    // Without a session there is nothing to report, and the call fails instead of filling in the
    // struct.
    EXPECT_EQ(ssl.GetInfo(&info), -1);
    ASSERT_EQ(ssl.Connect("localhost", server->Port()), 0) << ssl.FailureText();
    ASSERT_EQ(ssl.GetInfo(&info), 0);
    EXPECT_STREQ(info.version, "TLSv1.2");
    EXPECT_STREQ(info.cipher, "ECDHE-ECDSA-AES128-GCM-SHA256");
    EXPECT_EQ(info.bits, 128);
    EXPECT_EQ(ssl.GetInfo(nullptr), -1);
}

// An RSA server's signatures are checked through the RSA toolkit (PKCS #1 v1.5 under
// TLS 1.2) or the library's own arithmetic (PSS under TLS 1.3), both behind our table.
TEST_F(ZelSSLTest, RsaServersVerifyThroughTheToolkitMethod)
{
    // The key type is asked for by name, since the default certificate is not RSA: the test above
    // uses it with an ECDSA cipher.
    TestCertificate rsa = sCA->Issue("localhost", kLoopbackNames, CertificateValidity::Current, TestKeyType::RSA);
    ASSERT_FALSE(rsa.certFile.empty());
    // RSA+SHA256 forces the v1.5 signature under TLS 1.2. TLS 1.3 does not allow that form in the
    // handshake, so it needs no such option.
    const std::vector<std::vector<std::string>> servers = {
        {"-rev", "-tls1_2", "-sigalgs", "RSA+SHA256"},
        {"-rev", "-tls1_3"},
    };
    for (const auto& arguments : servers) {
        auto server = StartServer(rsa, arguments);
        ZelSSL ssl;
        ASSERT_EQ(ssl.Connect("localhost", server->Port()), 0) << ssl.FailureText();
        // The table must still be the default after a handshake, not only before it.
        EXPECT_EQ(RSA_get_default_method(), RSA_PKCS1_BSAFE());
        EXPECT_EQ(Send(ssl, "rsa\n"), 4);
        EXPECT_EQ(ReadLine(ssl), "asr\n");
    }
}

struct RefusedPeer {
    // Chooses the certificate and also becomes the name of the test, so it may hold only letters,
    // digits and underscores.
    const char* name;
    // What the client asks for. One server can thus be refused by name or by address.
    const char* host;
    std::vector<std::string> arguments;  // of the server
    const char* why;                     // part of FailureText
};

class ZelSSLRefusalTest : public ZelSSLTest, public testing::WithParamInterface<RefusedPeer> {
protected:
    // Maps a case's name to a certificate with one thing wrong. Names not listed, such as
    // Tls10Only, get the good certificate, so that only the protocol can be the reason for the
    // refusal.
    TestCertificate CertificateFor(const std::string& name)
    {
        if (name == "UnknownAuthority")
            return mOtherCA.Issue("localhost", kLoopbackNames);
        if (name == "SelfSigned")
            return sCA->SelfSigned("localhost", kLoopbackNames);
        if (name == "Expired")
            return sCA->Issue("localhost", kLoopbackNames, CertificateValidity::Expired);
        // "localhost.example" begins like the wanted host, which must not be enough. There is no
        // IP entry either, so the same certificate serves the address case.
        if (name == "WrongHostName" || name == "AddressNotInCertificate")
            return sCA->Issue("other.example", {"DNS:other.example", "DNS:localhost.example"});
        return sGood;
    }

    // Never handed to a ScopedTrust, which is what makes its certificates come from an unknown
    // issuer.
    TestCA mOtherCA;
};

TEST_P(ZelSSLRefusalTest, FailsWithNoConnection)
{
    const RefusedPeer& peer = GetParam();
    auto server = StartServer(CertificateFor(peer.name), peer.arguments);
    ZelSSL ssl;
    EXPECT_EQ(ssl.Connect(peer.host, server->Port()), kSSLConnectFailed);
    EXPECT_NE(ssl.FailureText().find(peer.why), std::string::npos) << ssl.FailureText();
    // A failed Connect must leave no half-open session: no socket, and each later call answers -1.
    EXPECT_EQ(ssl.GetSocket(), -1);
    unsigned char byte = 'x';
    EXPECT_EQ(ssl.Write(&byte, 1), -1);
    EXPECT_EQ(ssl.Read(&byte, 1), -1);
    zel_ssl_info info;
    EXPECT_EQ(ssl.GetInfo(&info), -1);
}

// SECLEVEL=0 lets the server offer TLS 1.0 and 1.1 at all, so that the refusal comes from the
// client. Their expected text is just "protocol", while the certificate cases look for OpenSSL's
// full reason.
INSTANTIATE_TEST_SUITE_P(
    Peers, ZelSSLRefusalTest,
    testing::Values(
        RefusedPeer{"UnknownAuthority", "localhost", {"-rev"}, "unable to get local issuer certificate"},
        RefusedPeer{"SelfSigned", "localhost", {"-rev"}, "self-signed certificate"},
        RefusedPeer{"Expired", "localhost", {"-rev"}, "certificate has expired"},
        RefusedPeer{"WrongHostName", "localhost", {"-rev"}, "hostname mismatch"},
        RefusedPeer{"AddressNotInCertificate", "127.0.0.1", {"-rev"}, "IP address mismatch"},
        RefusedPeer{"Tls10Only", "localhost", {"-rev", "-tls1", "-cipher", "DEFAULT@SECLEVEL=0"}, "protocol"},
        RefusedPeer{"Tls11Only", "localhost", {"-rev", "-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"}, "protocol"}),
    [](const testing::TestParamInfo<RefusedPeer>& info) { return std::string(info.param.name); });

TEST_F(ZelSSLTest, AddressesThatCannotBeReachedFail)
{
    unsigned short closedPort = FreeLoopbackPort();
    // Three ways to fail before any handshake: a port where nobody listens, an empty name, and an
    // address with a part above 255.
    for (const char* host : {"127.0.0.1", "", "256.1.1.1"}) {
        SCOPED_TRACE(host);
        ZelSSL ssl;
        EXPECT_EQ(ssl.Connect(host, closedPort), kSSLConnectFailed);
        EXPECT_EQ(ssl.GetSocket(), -1);
    }
    ZelSSL noHost;
    // A null host is an ordinary failure, not a crash.
    EXPECT_EQ(noHost.Connect(nullptr, closedPort), kSSLConnectFailed);
}

TEST_F(ZelSSLTest, ConnectsOnlyOnce)
{
    auto server = StartServer(sGood);
    ZelSSL ssl;
    ASSERT_EQ(ssl.Connect("localhost", server->Port()), 0);
    int32 socket = ssl.GetSocket();
    // The second attempt is refused without touching the first session, which keeps its socket and
    // still carries data.
    EXPECT_EQ(ssl.Connect("localhost", server->Port()), kSSLConnectFailed);
    EXPECT_EQ(ssl.GetSocket(), socket);
    EXPECT_EQ(Send(ssl, "still\n"), 6);
    EXPECT_EQ(ReadLine(ssl), "llits\n");
}

// Returns an open TCP connection to the loopback that has not begun TLS. The descriptor is left
// open for ConnectOverSocket to use.
int ConnectLoopback(unsigned short port)
{
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // INADDR_LOOPBACK is in host byte order, hence the htonl.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    EXPECT_EQ(connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return socket;
}

// Over a socket connected elsewhere (as through a proxy's tunnel) the certificate is
// checked against the name given, not against where the socket leads.
TEST_F(ZelSSLTest, HandshakeOverAConnectedSocketChecksTheGivenName)
{
    auto server = StartServer(sGood);
    {
        // Kept in its own block so that this session is over before the next one connects to the
        // same server.
        ZelSSL ssl;
        int socket = ConnectLoopback(server->Port());
        ASSERT_EQ(ssl.ConnectOverSocket(socket, "localhost"), 0) << ssl.FailureText();
        EXPECT_EQ(ssl.GetSocket(), socket);
        EXPECT_EQ(Send(ssl, "tunnel\n"), 7);
        EXPECT_EQ(ReadLine(ssl), "lennut\n");
    }
    ZelSSL wrongName;
    // The socket leads to the same server as before, so only the given name can cause the refusal.
    EXPECT_EQ(wrongName.ConnectOverSocket(ConnectLoopback(server->Port()), "origin.example"), kSSLConnectFailed);
    EXPECT_NE(wrongName.FailureText().find("hostname mismatch"), std::string::npos) << wrongName.FailureText();
    EXPECT_EQ(wrongName.GetSocket(), -1);
    ZelSSL noSocket;
    EXPECT_EQ(noSocket.ConnectOverSocket(-1, "localhost"), kSSLConnectFailed);
}

TEST_F(ZelSSLTest, TrustComesFromTheCertificateDirectoryToo)
{
    TempDir hashed;
    ASSERT_TRUE(WriteTestFile(hashed.File("ca.pem"), ReadTestFile(sCA->CertFile())));
    // OpenSSL looks up a CA in a directory by a hash of its subject; rehash adds the links with
    // those names. Without them ca.pem would not be found.
    ASSERT_TRUE(RunOpenSSL({"rehash", hashed.Path()}));
    // Points the trusted file at one that does not exist, which leaves the directory as the only
    // source of the CA.
    ScopedTrust nothingInFile(hashed.File("missing.pem"));
    setenv("SSL_CERT_DIR", hashed.Path().c_str(), 1);
    auto server = StartServer(sGood);
    ZelSSL ssl;
    EXPECT_EQ(ssl.Connect("localhost", server->Port()), 0) << ssl.FailureText();
}

// Read answers 0 only after the server's close_notify; a connection cut without it is a
// truncated stream, so a body read to the close is never taken as complete.
TEST_F(ZelSSLTest, EndOfStreamTellsAProperCloseFromACut)
{
    auto files = StartServer(sGood, {"-WWW"});
    ASSERT_TRUE(WriteTestFile(files->Folder().File("page.txt"), "the whole page\n"));
    ZelSSL proper;
    ASSERT_EQ(proper.Connect("localhost", files->Port()), 0) << proper.FailureText();
    ASSERT_GT(Send(proper, "GET /page.txt HTTP/1.0\r\n\r\n"), 0);
    std::string reply;
    unsigned char buffer[256];
    int32 got;
    // Ends on 0 as well as on -1, so the value of got must be checked afterwards to tell which it
    // was.
    while ((got = proper.Read(buffer, sizeof buffer)) > 0)
        reply.append(reinterpret_cast<char*>(buffer), got);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(proper.StreamEnd(), SSLStreamEnd::CloseNotify);
    EXPECT_NE(reply.find("the whole page\n"), std::string::npos) << reply;

    auto echo = StartServer(sGood);
    ZelSSL cut;
    ASSERT_EQ(cut.Connect("localhost", echo->Port()), 0);
    ASSERT_EQ(Send(cut, "abc\n"), 4);
    EXPECT_EQ(ReadLine(cut), "cba\n");
    // Checked before the kill, to show that the state changes because of the cut.
    EXPECT_EQ(cut.StreamEnd(), SSLStreamEnd::Open);
    // A killed process sends no close_notify, so the next Read must give -1 and not 0.
    echo->Kill();
    EXPECT_EQ(cut.Read(buffer, sizeof buffer), -1);
    EXPECT_EQ(cut.StreamEnd(), SSLStreamEnd::Truncated);
}

TEST_F(ZelSSLTest, WritingToAVanishedPeerFailsWithoutASignal)
{
    auto server = StartServer(sGood);
    ZelSSL ssl;
    ASSERT_EQ(ssl.Connect("localhost", server->Port()), 0);
    server->Kill();
    std::string block(16384, 'x');
    int32 result = 0;
    // The first writes may succeed, because the kernel accepts data until it learns that the peer
    // has gone. Hence up to 100 tries. An unhandled SIGPIPE would end the whole test program here.
    for (int attempt = 0; attempt < 100 && result >= 0; attempt++)
        result = Send(ssl, block);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ssl.StreamEnd(), SSLStreamEnd::Failed);
}

// A full send buffer towards a server that stopped reading must not hold up the
// destruction (which would otherwise wait to send its close_notify for ever).
TEST_F(ZelSSLTest, DestructionNeverWaitsForAPeerThatStoppedReading)
{
    auto server = StartServer(sGood);
    auto ssl = std::make_unique<ZelSSL>();
    ASSERT_EQ(ssl->Connect("localhost", server->Port()), 0);
    server->Freeze();
    // Fill the socket's send buffer behind the library's back, so that the session itself
    // is still in good order when it is closed.
    int socket = ssl->GetSocket();
    std::string block(65536, 'x');
    int sends = 0;
    // MSG_DONTWAIT makes send return -1 once the buffer is full, which ends the loop. The limit of
    // 10000 blocks only guards against a buffer that never fills.
    while (sends < 10000 && send(socket, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0)
        sends++;
    // Reaching the limit would mean that the buffer was never full, and the next step would prove
    // nothing.
    ASSERT_LT(sends, 10000);
    // The check is that this returns; a destructor that waited for the peer would hang the test.
    ssl.reset();
}

// A listener that never accepts: the handshake's first message is never answered.
class SilentListener {
public:
    SilentListener()
    {
        mSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in the address is 0, so the system picks a free one; getsockname then writes it
        // back into the same struct.
        bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // The system completes TCP connections for a listening socket without an accept. The
        // client therefore gets through and waits in the handshake.
        listen(mSocket, 4);
        getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
    }
    ~SilentListener() { close(mSocket); }
    unsigned short Port() const { return mPort; }

private:
    int mSocket;
    unsigned short mPort;
};

TEST_F(ZelSSLTest, APeerThatNeverAnswersTimesOut)
{
    SilentListener silent;
    ZelSSL ssl;
    // Set before Connect, as the handshake is what has to run out of time.
    ssl.SetTimeout(200000);
    EXPECT_EQ(ssl.Connect("127.0.0.1", silent.Port()), kSSLTimedOut);
    EXPECT_EQ(ssl.GetSocket(), -1);
}

TEST_F(ZelSSLTest, ReadsTimeOutAndAbortWakesABlockedRead)
{
    auto server = StartServer(sGood);
    unsigned char buffer[16];

    {
        // s_server serves one connection at a time: this one must end before the next.
        ZelSSL timed;
        timed.SetTimeout(200000);
        ASSERT_EQ(timed.Connect("localhost", server->Port()), 0);
        // The server answers only to a line, and none was sent, so this read has nothing to wait
        // for but the timeout.
        EXPECT_EQ(timed.Read(buffer, sizeof buffer), -1);
        EXPECT_EQ(timed.StreamEnd(), SSLStreamEnd::TimedOut);
    }

    ZelSSL blocked;
    ASSERT_EQ(blocked.Connect("localhost", server->Port()), 0);
    int32 result = 0;
    std::thread reader([&] { result = blocked.Read(buffer, sizeof buffer); });
    // May run before the reader has reached Read or while it waits there; both must end in -1.
    // Without Abort the join would never return, since the server stays silent.
    blocked.Abort();
    reader.join();
    // Read only after the join, because result is a plain integer written by the other thread.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(blocked.StreamEnd(), SSLStreamEnd::Aborted);
}

}  // namespace
