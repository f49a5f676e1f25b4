#pragma once
// FTP peers for the client tests (real servers on 127.0.0.1, started by the test and stopped
// with it) and a transfer driver that fetches a URL through a connection manager as a page
// load does.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileSystemHTML.h"
#include "foundation/ResourceServices.h"
#include "foundation/UResourceImp.h"
#include "net/ConnectionManager.h"
#include "net/FTP.h"
#include "net/NetServices.h"
#include "tests/foundation/ResourceTestSupport.h"

// A Python server script from tests/servers, run with Debian's python3 (which has pyftpdlib).
// It prints its port on its first line.
class PeerProcess {
public:
    PeerProcess(const std::string& script, const std::vector<std::string>& arguments)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        std::string path = std::string(KIRAVO_SOURCE_DIR) + "/tests/servers/" + script;
        mPid = fork();
        if (mPid == 0) {
            dup2(pipeEnds[1], 1);
            close(pipeEnds[0]);
            std::vector<char*> argv{const_cast<char*>("/usr/bin/python3"), const_cast<char*>(path.c_str())};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        FILE* output = fdopen(pipeEnds[0], "r");
        if (output && fscanf(output, "%d", &mPort) != 1)
            mPort = 0;
        if (output)
            fclose(output);
    }
    ~PeerProcess()
    {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    // Waits (at most five seconds of real time) for a server that ends by itself.
    bool WaitForExit()
    {
        for (int i = 0; i < 500 && mPid > 0; i++) {
            if (waitpid(mPid, nullptr, WNOHANG) == mPid) {
                mPid = -1;
                return true;
            }
            usleep(10'000);
        }
        return mPid < 0;
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    int Port() const { return mPort; }
    std::string URL(const std::string& path) const { return "ftp://127.0.0.1:" + std::to_string(mPort) + path; }

private:
    pid_t mPid = -1;
    int mPort = 0;
};

// What a finished transfer left in its resource.
struct Fetched {
    bool ended = false;
    StoreStatus status = kStoreNoStatus;
    int32 result = 0;
    std::string type;
    std::string url;
    std::string bytes;
    std::string error;
};

inline const char* ShownType(int32 index)
{
    static const char* const kTypes[] = {"text/html", "text/plain", "image/gif", nullptr};
    return index >= 0 && index < 3 ? kTypes[index] : nullptr;
}

inline ListingPage* TestListingPage(UResourceImp* resource)
{
    static const ListingLabels kLabels{"kiravo:",     "..up one level", "<TR><TD>Empty</TD></TR>", "1 byte</TD>",
                                       "%d bytes</TD>", "%dK</TD>",      "%2.1f MB</TD>"};
    return new FileSystemHTML(resource, kLabels);
}

// Installs FTP with the services it reaches, and removes them again.
class FTPScope {
public:
    FTPScope()
    {
        NetServices net;
        net.canHandleType = ShownType;
        InstallNetServices(net);
        ResourceServices services;
        services.newListingPage = TestListingPage;
        InstallResourceServices(services);
        ConnectionManager::SetFTPFactory(FTP::Make);
        FTP::SetAnonymousLogOn("anonymous", "tester@example.com");
        Protocol::Init();
    }
    ~FTPScope()
    {
        Protocol::Cleanup();
        ConnectionManager::SetFTPFactory(nullptr);
        InstallResourceServices(ResourceServices());
        InstallNetServices(NetServices());
    }
    FTPScope(const FTPScope&) = delete;
    FTPScope& operator=(const FTPScope&) = delete;
};

// Fetches a URL by FTP and waits (at most ten seconds of real time) for the end.
inline Fetched FetchFTP(const std::string& url, bool download = false)
{
    Fetched fetched;
    auto* manager = new ConnectionManager;
    auto* recorder = new NoticeRecorder;
    recorder->Start();
    auto* resource = new UResourceImp(url.c_str(), nullptr, recorder->Messenger(), nullptr);
    resource->RefCount(1);
    if (manager->GetFTP(resource, ZString(url.c_str()), download ? "/dev/null" : nullptr) == Z_OK) {
        fetched.ended = recorder->WaitForCode(kResourceFlushed, 1, std::chrono::seconds(10));
        fetched.status = resource->GetStatus();
        fetched.result = resource->GetNetResult();
        fetched.type = resource->GetContentType() ? resource->GetContentType() : "";
        fetched.url = resource->GetURL();
        fetched.bytes = ResourceBytes(resource);
        fetched.error = resource->GetErrorMessage().String();
    }
    if (!fetched.ended)
        manager->KillAllConnections();
    resource->RemoveListener(recorder->Messenger());
    resource->RefCount(-1);
    manager->Dereference();
    recorder->Stop();
    return fetched;
}
