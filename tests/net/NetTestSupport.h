#pragma once
// Peers and helpers for the network tests: the scripted HTTP peer of tests/servers (exact
// request bytes recorded, replies replayed from a script), a fetch through a connection
// manager as a page load does it, and doubles for the password store and the cookie jar.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/NetworkSetup.h"
#include "foundation/URLParser.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "net/ConnectionManager.h"
#include "net/CookieJar.h"
#include "net/NetServices.h"
#include "net/PasswordStore.h"
#include "net/SocketIO.h"
#include "tests/foundation/ResourceTestSupport.h"
#include "tests/support/TempHome.h"

// A host name that fails to resolve without any query leaving the machine: a label longer
// than 63 bytes is refused by the resolver itself.
inline std::string UnresolvableHost()
{
    return std::string(70, 'a') + ".example";
}

// A JSON string literal for a text of bytes.
inline std::string Json(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escape[8];
            snprintf(escape, sizeof(escape), "\\u%04x", c);
            out += escape;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Steps of one connection's script.
inline std::string Read() { return R"({"read": "request"})"; }
inline std::string Send(const std::string& bytes) { return "{\"send\": " + Json(bytes) + "}"; }
inline std::string Trickle(const std::string& bytes) { return "{\"trickle\": " + Json(bytes) + "}"; }
inline std::string Hold(double seconds) { return "{\"hold\": " + std::to_string(seconds) + "}"; }
inline std::string Peers(int count, double seconds)
{
    return "{\"peers\": " + std::to_string(count) + ", \"wait\": " + std::to_string(seconds) + "}";
}
inline std::string Gate(const std::string& path, double seconds)
{
    return "{\"gate\": " + Json(path) + ", \"wait\": " + std::to_string(seconds) + "}";
}
inline std::string Script(const std::vector<std::string>& steps)
{
    std::string out = "[";
    for (size_t i = 0; i < steps.size(); i++)
        out += (i ? ", " : "") + steps[i];
    return out + "]";
}
// The usual exchange: read a request, send the reply, close.
inline std::string Reply(const std::string& bytes) { return Script({Read(), Send(bytes)}); }

struct RecordedRequest {
    int connection;
    std::string bytes;
};

// The folder of the scripted peers, found from any working folder.
inline std::string ServersFolder()
{
#if defined(KIRAVO_TEST_SOURCE_DIR)
    return std::string(KIRAVO_TEST_SOURCE_DIR) + "/../servers";
#elif defined(KIRAVO_SOURCE_DIR)
    return std::string(KIRAVO_SOURCE_DIR) + "/tests/servers";
#else
    return "../servers";
#endif
}

// A Python peer from tests/servers that prints its port as its first line; it ends with
// SIGTERM.
class PythonPeer {
public:
    PythonPeer(const std::string& script, const std::vector<std::string>& arguments) { Launch(script, arguments); }
    ~PythonPeer() { Stop(); }

    int Port() const { return mPort; }
    void Stop()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
        close(mInput);
    }

private:
    void Launch(const std::string& script, const std::vector<std::string>& arguments)
    {
        int out[2], in[2];
        ASSERT_EQ(0, pipe(out));
        ASSERT_EQ(0, pipe(in));
        // Debian's interpreter, which has the packages the peers need (pyftpdlib), when present.
        const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
        std::vector<std::string> words = {python, ServersFolder() + "/" + script};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        mPid = fork();
        if (mPid == 0) {
            dup2(out[1], 1);
            dup2(in[0], 0);
            close(out[0]);
            close(in[1]);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        close(in[0]);
        mInput = in[1];
        char line[32] = {};
        size_t used = 0;
        while (used < sizeof(line) - 1 && read(out[0], line + used, 1) == 1 && line[used] != '\n')
            used++;
        close(out[0]);
        mPort = atoi(line);
        ASSERT_GT(mPort, 0) << script << " did not start";
    }

    pid_t mPid = -1;
    int mInput = -1;
    int mPort = 0;
};

class ScriptedServer {
public:
    // One script per accepted connection, in order; the last serves any further ones.
    explicit ScriptedServer(const std::vector<std::string>& scripts)
        : mDir(), mPeer("scripted_http.py", {WriteScripts(mDir, scripts), mDir.File("record.jsonl")})
    {
    }

    int Port() const { return mPeer.Port(); }
    std::string URL(const std::string& path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(Port()) + path;
    }

    // Ends the server and reads what it recorded.
    void Stop()
    {
        if (mStopped)
            return;
        mStopped = true;
        mPeer.Stop();
        Parse(ReadTestFile(mDir.File("record.jsonl")));
    }
    const std::vector<RecordedRequest>& Requests()
    {
        Stop();
        return mRequests;
    }
    int MostOpen()
    {
        Stop();
        return mMostOpen;
    }

private:
    static std::string WriteScripts(const TempDir& dir, const std::vector<std::string>& scripts)
    {
        std::string list = "[";
        for (size_t i = 0; i < scripts.size(); i++)
            list += (i ? ", " : "") + scripts[i];
        WriteTestFile(dir.File("script.json"), list + "]");
        return dir.File("script.json");
    }

    // Reads the server's JSON lines; their strings hold only the escapes Python writes.
    void Parse(const std::string& text)
    {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 1;
            if (line.find("\"most_open\"") != std::string::npos) {
                mMostOpen = atoi(line.c_str() + line.find(':') + 1);
                continue;
            }
            RecordedRequest request;
            request.connection = atoi(line.c_str() + line.find(':') + 1);
            request.bytes = Unescape(line, line.find("\"request\": \"") + 12);
            mRequests.push_back(request);
        }
    }
    static std::string Unescape(const std::string& line, size_t at)
    {
        std::string out;
        for (; at < line.size() && line[at] != '"'; at++) {
            if (line[at] != '\\') {
                out += line[at];
                continue;
            }
            char kind = line[++at];
            if (kind == 'u') {
                out += char(strtol(line.substr(at + 1, 4).c_str(), nullptr, 16));
                at += 4;
            } else {
                out += kind == 'n' ? '\n' : kind == 'r' ? '\r' : kind == 't' ? '\t' : kind;
            }
        }
        return out;
    }

    TempDir mDir;
    PythonPeer mPeer;
    bool mStopped = false;
    int mMostOpen = 0;
    std::vector<RecordedRequest> mRequests;
};

// What a finished fetch left in its resource.
struct Fetched {
    bool ended = false;
    StoreStatus status = kStoreNoStatus;
    int32 result = 0;
    std::string type;
    std::string body;
    std::string url;
    std::string error;
    bool switched = false;
    UResourceImp* resource = nullptr;
};

// A disk cache in memory shared by the tests that need one; never destroyed, since finished
// transfers may still drop their references to its entries.
inline FakeCache& TestCache()
{
    static FakeCache* cache = new FakeCache;
    return *cache;
}

inline void UseTestCache(int32 option)
{
    TestCache().mOption = option;
    ResourceServices services = GetResourceServices();
    services.cache = &TestCache();
    InstallResourceServices(services);
}

// Installs the network as the application does, with short socket time-outs.
class NetTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartNetwork();
        SocketIO::SetTimeouts(10'000'000, 10'000'000);
        mManager = new ConnectionManager;
        mRecorder = new NoticeRecorder;
        mRecorder->Start();
    }
    void TearDown() override
    {
        mManager->KillAllConnections();
        mManager->Dereference();
        ReleaseStarted();
        mRecorder->Stop();
        PasswordStore::Install(nullptr);
        CookieJar::Install(nullptr);
        ResourceServices services = GetResourceServices();
        services.cache = nullptr;
        InstallResourceServices(services);
        SocketIO::SetTimeouts(30'000'000, 60'000'000);
    }

    // Starts a fetch without waiting for it; null when none could be started. The test holds
    // the caller's reference until it ends.
    UResourceImp* Start(const std::string& url, ZString* formData = nullptr)
    {
        ZString error;
        UResourceImp* resource =
            formData ? GetUResourceFromForm(mManager, ZString(url.c_str()), formData, error, mRecorder->Messenger(),
                                            nullptr)
                     : GetUResource(mManager, ZString(url.c_str()), error, ForceCache::No, nullptr,
                                    mRecorder->Messenger(), nullptr);
        if (resource)
            mStarted.push_back(resource);
        return resource;
    }

    // Gives up the caller's reference and the listener of every resource started; after a
    // switch both belong to the cached copy, and the old resource keeps only its listener.
    void ReleaseStarted()
    {
        std::vector<ZMessage> notices = mRecorder->Notices();
        for (UResourceImp* resource : mStarted) {
            UResourceImp* current = resource;
            for (const ZMessage& notice : notices) {
                if (notice.what == kResourceSwitched && notice.GetPointer("OldImp", nullptr) == resource)
                    current = static_cast<UResourceImp*>(notice.GetPointer("NewImp", nullptr));
            }
            if (current != resource)
                resource->RemoveListener(mRecorder->Messenger());
            current->RemoveListener(mRecorder->Messenger());
            current->RefCount(-1);
        }
        mStarted.clear();
    }

    // Starts a fetch and waits (real time, at most fifteen seconds on a busy machine) for it
    // to end. The references the fetch leaves (the caller's, the listener's) are dropped at the
    // end of the test.
    Fetched Fetch(const std::string& url, ZString* formData = nullptr)
    {
        size_t flushedBefore = mRecorder->Count(kResourceFlushed);
        UResourceImp* resource = Start(url, formData);
        if (!resource)
            return Fetched();
        bool ended = mRecorder->WaitForCode(kResourceFlushed, flushedBefore + 1, std::chrono::seconds(15));
        Fetched fetched = Result(resource);
        fetched.ended = ended;
        return fetched;
    }

    // What a resource holds once its fetch ended (the cached copy after a switch).
    Fetched Result(UResourceImp* resource)
    {
        Fetched fetched;
        for (const ZMessage& notice : mRecorder->Notices()) {
            if (notice.what == kResourceSwitched && notice.GetPointer("OldImp", nullptr) == resource) {
                resource = static_cast<UResourceImp*>(notice.GetPointer("NewImp", nullptr));
                fetched.switched = true;
            }
        }
        fetched.resource = resource;
        fetched.status = resource->GetStatus();
        fetched.result = resource->GetNetResult();
        fetched.type = resource->GetContentType() ? resource->GetContentType() : "";
        fetched.url = resource->GetURL();
        fetched.error = resource->GetErrorMessage().String();
        long length = resource->GetLength();
        if (length > 0) {
            void* data = resource->GetData(0, length);
            if (data) {
                fetched.body.assign(static_cast<const char*>(data), size_t(length));
                resource->ReleaseData(data, length);
            }
        }
        return fetched;
    }

    ConnectionManager* mManager = nullptr;
    NoticeRecorder* mRecorder = nullptr;
    std::vector<UResourceImp*> mStarted;
};

// Records every Set-Cookie value (after the URL's host) and sends a fixed Cookie line.
class RecordingJar : public CookieJar {
public:
    void Set(URLParser& url, const char* value) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mSet.push_back(std::string(url.HostName()) + " " + value);
    }
    void Add(URLParser&, ZString& header) override { header << mLine.c_str(); }

    std::mutex mLock;
    std::vector<std::string> mSet;
    std::string mLine;
};

// Answers every key with one credential and records what the transfers told it.
class FakePasswords : public PasswordStore {
public:
    bool Get(const char* key, const char* realm, ZString& credential) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mAsked.push_back(std::string(key) + "|" + realm);
        if (mCredential.empty())
            return false;
        credential = mCredential.c_str();
        return true;
    }
    void Good(const char* key) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mGood.push_back(key);
    }
    void Bad(const char* key) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mBad.push_back(key);
    }
    bool GetFTP(const char*, ZString&, ZString&, bool) override { return false; }

    std::mutex mLock;
    std::string mCredential;
    std::vector<std::string> mAsked, mGood, mBad;
};
