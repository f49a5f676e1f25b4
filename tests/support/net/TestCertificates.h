#pragma once
// Certificates for secure-connection tests, made with the openssl command in a private
// temporary folder: a throw-away certificate authority, server certificates it issues
// (current or already expired) and self-signed ones. Nothing here is trusted outside the
// test: point SSL_CERT_FILE at the authority with ScopedTrust.

#include <string>
#include <vector>

#include "tests/support/TempHome.h"

struct TestCertificate {
    std::string certFile;  // PEM certificate
    std::string keyFile;   // PEM private key, unencrypted
};

enum class CertificateValidity { Current, Expired };
enum class TestKeyType { EC, RSA };  // P-256 or RSA 2048

class TestCA {
public:
    // Makes the authority's key and certificate; check IsValid.
    TestCA();

    bool IsValid() const { return mValid; }
    // The authority's certificate, the file to trust.
    const std::string& CertFile() const { return mCA.certFile; }

    // A server certificate for commonName with the given subject alternative names
    // ("DNS:localhost", "IP:127.0.0.1"); empty files when openssl failed.
    TestCertificate Issue(const std::string& commonName, const std::vector<std::string>& altNames,
                          CertificateValidity validity = CertificateValidity::Current,
                          TestKeyType keyType = TestKeyType::EC);
    // A certificate signed by its own key (no authority vouches for it).
    TestCertificate SelfSigned(const std::string& commonName, const std::vector<std::string>& altNames);

    // A name for a new file in the authority's folder.
    std::string File(const std::string& name) const { return mFolder.File(name); }

private:
    TempDir mFolder;
    TestCertificate mCA;
    bool mValid = false;
    int mSerial = 1;
};

// Runs the openssl command with arguments (no shell) and answers whether it exited with 0;
// its output goes to a log file in the test run's folder.
bool RunOpenSSL(const std::vector<std::string>& arguments);

// Makes the library trust exactly one certificate file while it lives: SSL_CERT_FILE is set
// to it and SSL_CERT_DIR to an empty folder, and both are restored afterwards.
class ScopedTrust {
public:
    explicit ScopedTrust(const std::string& certFile);
    ~ScopedTrust();
    ScopedTrust(const ScopedTrust&) = delete;
    ScopedTrust& operator=(const ScopedTrust&) = delete;

private:
    TempDir mEmptyDir;
    std::string mOldFile, mOldDir;
    bool mHadFile, mHadDir;
};
