#pragma once
// An `openssl s_server` on 127.0.0.1 at a free port, for tests of secure connections. It
// runs until the object goes away. By default it answers each line it receives with the
// line reversed ("-rev"); extra arguments change its protocols, ciphers or mode.

#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/support/TempHome.h"

class SSLTestServer {
public:
    SSLTestServer(const std::string& certFile, const std::string& keyFile,
                  std::vector<std::string> extraArguments = {"-rev"});
    ~SSLTestServer();
    SSLTestServer(const SSLTestServer&) = delete;
    SSLTestServer& operator=(const SSLTestServer&) = delete;

    // Starts the server and waits until it accepts connections; false when it did not come
    // up (the reason is in Log()).
    bool Start();
    // Ends the server at once with SIGKILL: its open connections end without any TLS
    // closing message, as when a peer or an attacker cuts them.
    void Kill();
    // Stops the server where it is (SIGSTOP): it reads, answers and closes nothing more until
    // it is killed.
    void Freeze();

    unsigned short Port() const { return mPort; }
    // What the server printed so far.
    std::string Log() const;

    // The folder the server runs in ("-WWW" serves files from here).
    const TempDir& Folder() const { return mFolder; }

private:
    bool Launch();
    bool WaitUntilAccepting();

    std::string mCertFile, mKeyFile;
    std::vector<std::string> mExtra;
    TempDir mFolder;
    pid_t mPid = -1;
    unsigned short mPort = 0;
};

// A port on 127.0.0.1 that nobody listened on a moment ago.
unsigned short FreeLoopbackPort();
