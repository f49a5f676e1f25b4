// fetch [--dump] URL OUT: fetches a URL through a connection manager as a page load does
// (redirects followed, types sniffed), writes the final body to OUT and prints one line
// "RESULT TYPE BYTES": RESULT 0 on success, else the transfer's negative result code; TYPE
// the resource's content type ("-" when it has none). Exits 0 on success and 1 on any
// failure, writing nothing to OUT then. Nothing asks the user: a request that would need a
// credential not saved, or an unverified certificate, fails. "--dump" prints the traffic
// first. The cookie list and the saved passwords of KIRAVO_HOME take part as when the
// browser starts (the cookie preference decides about new cookies; one it says to ask about
// is refused), and the cookie file is written back at the end.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>

#include "app/ListingSetup.h"
#include "app/NetworkSetup.h"
#include "app/NetworkStores.h"
#include "app/Preferences.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "net/ConnectionManager.h"
#include "net/NetResult.h"
#include "net/TrafficDump.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"

namespace {

// Hears the resource's notices: the end of loading, and a switch to the cached copy.
class Listener : public ZLooper {
public:
    Listener() : ZLooper("fetch listener") {}

    void MessageReceived(ZMessage* message) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (message->what == kResourceSwitched)
            mReplacement = static_cast<UResourceImp*>(message->GetPointer("NewImp", nullptr));
        else if (message->what == kResourceFlushed)
            mFlushed = true;
        mChanged.notify_all();
    }

    // The resource to read once loading ended (the cached copy after a switch), or null when
    // nothing ended in time.
    UResourceImp* WaitForEnd(UResourceImp* resource)
    {
        std::unique_lock<std::mutex> lock(mLock);
        if (!mChanged.wait_for(lock, std::chrono::minutes(15), [&] { return mFlushed; }))
            return nullptr;
        return mReplacement ? mReplacement : resource;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    bool mFlushed = false;
    UResourceImp* mReplacement = nullptr;
};

int Report(int32 result, const char* type, long bytes)
{
    printf("%d %s %ld\n", int(result), type && *type ? type : "-", bytes);
    fflush(stdout);
    return result == kNetOK ? 0 : 1;
}

// Written beside OUT and moved over it, so OUT never holds part of a body.
bool WriteBody(UResourceImp* resource, const char* path, long* written)
{
    long length = resource->GetLength();
    std::string staging = std::string(path) + ".fetch-partial";
    FILE* file = fopen(staging.c_str(), "wb");
    if (!file)
        return false;
    bool ok = true;
    if (length > 0) {
        void* data = resource->GetData(0, length);
        ok = data && fwrite(data, 1, size_t(length), file) == size_t(length);
        if (data)
            resource->ReleaseData(data, length);
    }
    ok = fclose(file) == 0 && ok;
    if (!ok || rename(staging.c_str(), path) != 0) {
        unlink(staging.c_str());
        return false;
    }
    *written = length;
    return true;
}

int Fetch(Listener* listener, const char* url, const char* out)
{
    auto* manager = new ConnectionManager;
    ZMessenger messenger(listener);
    ZString error;
    UResourceImp* resource = GetUResource(manager, ZString(url), error, ForceCache::No, nullptr, &messenger, nullptr);
    if (!resource) {
        fprintf(stderr, "fetch: %s\n", error.String());
        return Report(kNetNoConnection, nullptr, 0);
    }
    UResourceImp* final = listener->WaitForEnd(resource);
    if (!final) {
        manager->KillAllConnections();
        return Report(kNetTimeout, nullptr, 0);
    }
    int32 result = final->GetNetResult();
    if (final->GetStatus() != kStoreComplete) {
        ZString message = final->GetErrorMessage();
        if (!message.IsEmpty())
            fprintf(stderr, "fetch: %s\n", message.String());
        return Report(result < 0 ? result : kNetProtocolError, final->GetContentType(), 0);
    }
    long written = 0;
    if (!WriteBody(final, out, &written)) {
        fprintf(stderr, "fetch: cannot write %s\n", out);
        return Report(kNetProtocolError, final->GetContentType(), 0);
    }
    return Report(kNetOK, final->GetContentType(), written);
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    if (argc > 1 && strcmp(argv[1], "--dump") == 0) {
        TrafficDump::SetEnabled(true);
        first = 2;
    }
    if (argc - first != 2) {
        fprintf(stderr, "usage: fetch [--dump] URL OUT\n");
        return 1;
    }
    StartNetwork();
    InstallListingPages();
    InitPrefs();
    auto* listener = new Listener;
    listener->Run();
    // The password store hears its folder's notices on this looper, as on the application's.
    // The cookie file lies in the default cache folder of the user's settings (KIRAVO_HOME).
    StartNetworkStores(listener, nullptr);
    int status = Fetch(listener, argv[first], argv[first + 1]);
    StopNetworkStores();
    fflush(stdout);
    // Transfers and loopers may still be winding down; nothing more is owed to them.
    _exit(status);
}
