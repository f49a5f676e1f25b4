/*
 * Makes throwaway keys and certificates for TLS tests by running the openssl command, and points
 * OpenSSL's trust at a chosen one. TestCA creates its own root first; Issue() signs server
 * certificates with it, while SelfSigned() makes ones that the root does not vouch for. All
 * commands go through RunOpenSSL(), which waits for each to end, so later steps can read the files
 * of earlier ones. ScopedTrust changes the environment of the whole process until it is destroyed.
 */
#include "tests/support/net/TestCertificates.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const kCurve = "ec_paramgen_curve:prime256v1";

// The names are joined as they are, so each must bring its type: "DNS:a.test" and "DNS:b.test"
// become "DNS:a.test,DNS:b.test".
std::string JoinAltNames(const std::vector<std::string>& altNames)
{
    std::string joined;
    for (const std::string& name : altNames)
        joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

// A new key and a signing request for commonName.
bool MakeRequest(const std::string& key, const std::string& request, const std::string& commonName,
                 TestKeyType keyType)
{
    std::vector<std::string> newKey = {"-newkey", "ec", "-pkeyopt", kCurve};
    if (keyType == TestKeyType::RSA)
        newKey = {"-newkey", "rsa:2048"};
    std::vector<std::string> arguments = {"req", "-new"};
    arguments.insert(arguments.end(), newKey.begin(), newKey.end());
    // -nodes leaves the key without a passphrase, so that openssl never has to ask for one.
    arguments.insert(arguments.end(), {"-nodes", "-keyout", key, "-out", request, "-subj", "/CN=" + commonName});
    return RunOpenSSL(arguments);
}

}  // namespace

bool RunOpenSSL(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    std::string program = "openssl";
    argv.push_back(program.data());
    // posix_spawnp() takes pointers to writable characters, so the arguments are copied. The
    // copies have to live until the call returns.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::string log = TestRunRoot() + "/openssl.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Appending keeps the output of every command of the run, so a failure is not overwritten by
    // the next one.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        ;
    // Success needs a normal exit with status 0; a command ended by a signal counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TestCA::TestCA()
{
    // The paths are set before openssl runs and stay set if it fails, so mValid is what tells
    // whether the files can be used.
    mCA = {mFolder.File("ca.pem"), mFolder.File("ca.key")};
    mValid = RunOpenSSL({"req", "-x509", "-newkey", "ec", "-pkeyopt", kCurve, "-nodes", "-keyout", mCA.keyFile,
                         "-out", mCA.certFile, "-days", "2", "-subj", "/CN=Kiravo Test CA", "-addext",
                         "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

TestCertificate TestCA::Issue(const std::string& commonName, const std::vector<std::string>& altNames,
                              CertificateValidity validity, TestKeyType keyType)
{
    // The number is raised here, so with mSerial at 5 the files are called server5 and the
    // certificate gets serial 6. SelfSigned() draws on the same counter. No two certificates
    // issued by this CA share a serial.
    std::string stem = "server" + std::to_string(mSerial++);
    TestCertificate made{mFolder.File(stem + ".pem"), mFolder.File(stem + ".key")};
    std::string request = mFolder.File(stem + ".csr");
    std::string extensions = mFolder.File(stem + ".ext");
    // Each step needs the files of the one before, and the chain stops at the first failure. The
    // request carries just the common name, so the alternative names come from the extension file
    // given when signing.
    bool ok = MakeRequest(made.keyFile, request, commonName, keyType) &&
              WriteTestFile(extensions, "subjectAltName=" + JoinAltNames(altNames) +
                                             "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n") &&
              // "-days -1" ends the validity a day before it begins: already expired.
              RunOpenSSL({"x509", "-req", "-in", request, "-CA", mCA.certFile, "-CAkey", mCA.keyFile, "-set_serial",
                          std::to_string(mSerial), "-days", validity == CertificateValidity::Expired ? "-1" : "2",
                          "-extfile", extensions, "-out", made.certFile});
    // A failure returns empty paths instead of names of files that may be missing or half made.
    return ok ? made : TestCertificate{};
}

TestCertificate TestCA::SelfSigned(const std::string& commonName, const std::vector<std::string>& altNames)
{
    std::string stem = "self" + std::to_string(mSerial++);
    TestCertificate made{mFolder.File(stem + ".pem"), mFolder.File(stem + ".key")};
    // With -x509 and no CA named, the certificate is signed by its own new key, so trusting the
    // CA's file does not cover it.
    bool ok = RunOpenSSL({"req", "-x509", "-newkey", "ec", "-pkeyopt", kCurve, "-nodes", "-keyout", made.keyFile,
                          "-out", made.certFile, "-days", "2", "-subj", "/CN=" + commonName, "-addext",
                          "subjectAltName=" + JoinAltNames(altNames)});
    return ok ? made : TestCertificate{};
}

ScopedTrust::ScopedTrust(const std::string& certFile)
{
    const char* oldFile = getenv("SSL_CERT_FILE");
    const char* oldDir = getenv("SSL_CERT_DIR");
    // The flags tell a variable that was not set from one set to an empty text, which the saved
    // strings alone cannot.
    mHadFile = oldFile != nullptr;
    mHadDir = oldDir != nullptr;
    mOldFile = oldFile ? oldFile : "";
    mOldDir = oldDir ? oldDir : "";
    setenv("SSL_CERT_FILE", certFile.c_str(), 1);
    // OpenSSL looks in the certificate folder as well as the file, so the folder is pointed at an
    // empty one; otherwise the system's own certificates would still be accepted.
    setenv("SSL_CERT_DIR", mEmptyDir.Path().c_str(), 1);
}

ScopedTrust::~ScopedTrust()
{
    // A variable that was not set before is removed again, not left empty. Nested objects must end
    // in reverse order for the oldest values to come back.
    if (mHadFile)
        setenv("SSL_CERT_FILE", mOldFile.c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
    if (mHadDir)
        setenv("SSL_CERT_DIR", mOldDir.c_str(), 1);
    else
        unsetenv("SSL_CERT_DIR");
}
