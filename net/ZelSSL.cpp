/*
 * Carries a client TLS session over one TCP socket. Connect and ConnectOverSocket both lead into
 * Secure, which puts the socket under the connection object, names the peer and runs the
 * handshake; only a verified handshake sets mConnected, and Read, Write and GetInfo refuse without
 * it. A read or write that moves nothing goes through EndOfStream, which records the cause in
 * mStreamEnd. The library's error queue belongs to the thread, so it is emptied before each
 * handshake, read or write and consulted before it is emptied again. Abort shares only mSocket and
 * mAborted with the working thread.
 */
#include "net/ZelSSL.h"

#include <arpa/inet.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "net/SSLSocket.h"
#include "net/bsafe.h"

namespace {

// Printed when the library cannot give us a context or a connection object.
const char* const kInitErrorFormat = "SSL Initialization error: %s\n";

bool IsNumericAddress(const char* host)
{
    // Sized for the larger IPv6 form, so the same buffer also takes the four bytes of an IPv4
    // address.
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host, address) == 1 || inet_pton(AF_INET6, host, address) == 1;
}

int ClampLength(unsigned long length)
{
    // The library takes int lengths: with a 64-bit long, 3000000000 becomes 2147483647, where a
    // plain cast could turn negative.
    return length > INT_MAX ? INT_MAX : int(length);
}

std::string LibraryErrorText()
{
    unsigned long error = ERR_peek_last_error();
    if (error == 0)
        return "handshake failed";
    char text[256];
    ERR_error_string_n(error, text, sizeof text);
    return text;
}

}  // namespace

ZelSSL::ZelSSL()
    : mTimeout(Z_INFINITE_TIMEOUT)
{
    // The library's RSA arithmetic goes through the RSA toolkit.
    BSAFE_InstallDefaultMethod();
    // Each step runs only if the one before succeeded, so this ends up naming the first call that
    // failed, or stays null.
    const char* failed = nullptr;
    mMethod = TLS_client_method();
    if (!mMethod)
        failed = "TLS_client_method";
    else if (!(mContext = SSL_CTX_new(mMethod)))
        failed = "SSL_CTX_new";
    else if (!SSL_CTX_set_min_proto_version(mContext, TLS1_2_VERSION))
        failed = "SSL_CTX_set_min_proto_version";
    else if (!SSL_CTX_set_default_verify_paths(mContext))
        failed = "SSL_CTX_set_default_verify_paths";
    else {
        // For a client this makes the handshake itself fail on a bad chain; the null callback
        // leaves the library's verdict unchanged.
        SSL_CTX_set_verify(mContext, SSL_VERIFY_PEER, nullptr);
        if (!(mConnection = SSL_new(mContext)))
            failed = "SSL_new";
    }
    if (failed) {
        mStatus = -1;
        printf(kInitErrorFormat, failed);
    }
}

ZelSSL::~ZelSSL()
{
    // The closing alert still travels through the socket, so the descriptor is closed last, after
    // the connection and its BIO are gone.
    if (mConnection) {
        if (mConnected && !mAborted.load())
            SendCloseNotify();
        SSL_free(mConnection);
    }
    SSL_CTX_free(mContext);
    CloseSocket();
}

// Ends an established session properly when that can be done at once: a peer that has
// stopped reading must not hold up the destruction, and whatever the library has to say
// about a session that already failed stays off the thread's error queue.
void ZelSSL::SendCloseNotify()
{
    int socket = mSocket.load();
    if (socket >= 0)
        fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
    ERR_set_mark();
    // Called once: it sends our close_notify but does not wait for the peer's.
    SSL_shutdown(mConnection);
    ERR_pop_to_mark();
}

void ZelSSL::CloseSocket()
{
    std::lock_guard<std::mutex> lock(mSocketLock);
    // The exchange makes a second call harmless, as when the destructor follows a failed
    // handshake.
    int socket = mSocket.exchange(-1);
    if (socket >= 0)
        close(socket);
}

int32 ZelSSL::Fail(const std::string& why)
{
    mFailure = why;
    // Empties the queue, so a caller that wants the library's text must fetch it before calling.
    ERR_clear_error();
    return kSSLConnectFailed;
}

int32 ZelSSL::CheckReady(const char* host)
{
    if (mStatus != 0 || !mConnection)
        return Fail("not initialised");
    // A failed handshake sets mSocket back to -1 but leaves mBio set, which is what stops a second
    // attempt on the same object.
    if (mSocket.load() >= 0 || mBio)
        return Fail("already connected");
    if (!host || !*host)
        return Fail("no host");
    return 0;
}

int32 ZelSSL::Connect(const char* host, uint16 port)
{
    int32 result = CheckReady(host);
    if (result != 0)
        return result;
    int32 socket = ConnectTCP(host, port, mTimeout, mFailure);
    if (socket < 0)
        return socket == kSSLTimedOut ? kSSLTimedOut : kSSLConnectFailed;
    return Secure(socket, host);
}

int32 ZelSSL::ConnectOverSocket(int32 socket, const char* host)
{
    int32 result = socket < 0 ? Fail("no socket") : CheckReady(host);
    if (result != 0) {
        // The socket has not reached mSocket yet, so CloseSocket could not close it here.
        if (socket >= 0)
            close(socket);
        return result;
    }
    SetSocketTimeout(socket, mTimeout);
    return Secure(socket, host);
}

// Takes the socket and performs the verified handshake for host over it.
int32 ZelSSL::Secure(int32 socket, const char* host)
{
    // Stored first, so that Abort can reach it during the handshake and each failure below can
    // close it.
    mSocket.store(socket);
    mBio = NewSocketBio(socket);
    if (!mBio) {
        CloseSocket();
        return Fail("no socket I/O object");
    }
    SSL_set_bio(mConnection, mBio, mBio);  // the connection owns it from here
    if (!SetPeerName(host)) {
        CloseSocket();
        return Fail("cannot set the peer's name");
    }
    return Handshake();
}

// Names the server for SNI and for the certificate check: a host name is matched against
// the certificate's DNS names, a numeric address against its IP addresses.
bool ZelSSL::SetPeerName(const char* host)
{
    if (IsNumericAddress(host))
        return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(mConnection), host) == 1;
    SSL_set_hostflags(mConnection, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // Both are needed: the first only tells the server which name is wanted, the second makes
    // verification compare it.
    return SSL_set_tlsext_host_name(mConnection, host) == 1 && SSL_set1_host(mConnection, host) == 1;
}

int32 ZelSSL::Handshake()
{
    ERR_clear_error();
    SSL_set_connect_state(mConnection);
    int result = SSL_connect(mConnection);
    long verify = SSL_get_verify_result(mConnection);
    // The verify result is also X509_V_OK when no certificate was presented, hence the separate
    // test for one.
    if (result == 1 && verify == X509_V_OK && SSL_get0_peer_certificate(mConnection)) {
        mConnected = true;
        mFailure.clear();
        return 0;
    }
    bool timedOut = SocketBioTimedOut(mBio);
    // A verification error says more than the general handshake error, so it wins. The text is
    // taken before Fail empties the queue.
    std::string why = verify != X509_V_OK ? X509_verify_cert_error_string(verify) : LibraryErrorText();
    CloseSocket();
    Fail(timedOut ? "time-out" : why);
    return timedOut ? kSSLTimedOut : kSSLConnectFailed;
}

int32 ZelSSL::Write(const unsigned char* data, unsigned long length)
{
    if (!mConnected || !data)
        return -1;
    if (length == 0)
        return 0;
    // SSL_get_error looks at the queue too, so an old error left there would misclassify this
    // call.
    ERR_clear_error();
    int result = SSL_write(mConnection, data, ClampLength(length));
    return result > 0 ? result : EndOfStream(result, false);
}

int32 ZelSSL::Read(unsigned char* buffer, unsigned long length)
{
    if (!mConnected || !buffer)
        return -1;
    // This 0 leaves mStreamEnd untouched and does not mean that the stream has ended.
    if (length == 0)
        return 0;
    ERR_clear_error();
    int result = SSL_read(mConnection, buffer, ClampLength(length));
    return result > 0 ? result : EndOfStream(result, true);
}

// Classifies a read or write that moved nothing; see the header for what each end means.
int32 ZelSSL::EndOfStream(int result, bool reading)
{
    int error = SSL_get_error(mConnection, result);
    unsigned long reason = ERR_GET_REASON(ERR_peek_error());
    // Tested first because Abort's shutdown makes a blocked read look like a connection cut by the
    // peer.
    if (mAborted.load())
        mStreamEnd = SSLStreamEnd::Aborted;
    else if (reading && error == SSL_ERROR_ZERO_RETURN)
        mStreamEnd = SSLStreamEnd::CloseNotify;
    else if (SocketBioTimedOut(mBio))
        mStreamEnd = SSLStreamEnd::TimedOut;
    else if (reading && error == SSL_ERROR_SSL && reason == SSL_R_UNEXPECTED_EOF_WHILE_READING)
        mStreamEnd = SSLStreamEnd::Truncated;
    else
        mStreamEnd = SSLStreamEnd::Failed;
    ERR_clear_error();
    return mStreamEnd == SSLStreamEnd::CloseNotify ? 0 : -1;
}

status_t ZelSSL::GetInfo(zel_ssl_info* info) const
{
    const SSL_CIPHER* cipher = mConnection && mConnected ? SSL_get_current_cipher(mConnection) : nullptr;
    if (!info || !cipher)
        return -1;
    memset(info, 0, sizeof *info);
    snprintf(info->version, sizeof info->version, "%s", SSL_get_version(mConnection));
    snprintf(info->cipher, sizeof info->cipher, "%s", SSL_CIPHER_get_name(cipher));
    info->bits = SSL_CIPHER_get_bits(cipher, nullptr);
    return 0;
}

void ZelSSL::Abort()
{
    std::lock_guard<std::mutex> lock(mSocketLock);
    // Set before the shutdown, so the woken thread already finds the flag. The descriptor is only
    // shut down, not closed, and its number stays taken until the owner closes it.
    mAborted.store(true);
    int socket = mSocket.load();
    if (socket >= 0)
        shutdown(socket, SHUT_RDWR);
}
