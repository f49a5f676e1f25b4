#pragma once
// Doubles for the services the resource layer reaches (disk cache, network, listing pages,
// built-in pages) and a looper that records the notices it receives.

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/BucketStore.h"
#include "foundation/ResourceServices.h"
#include "foundation/UResourceImp.h"
#include "tests/support/TempHome.h"
#include "zel/app/ZLooper.h"
#include "zel/app/ZMessage.h"
#include "zel/support/ZLocker.h"

// Records every message it handles. Its waits are in real time, so they never count as
// waiters on a virtual clock. It is not started until Start(), so a test can see what was
// queued for it by a given moment.
class NoticeRecorder : public ZLooper {
public:
    NoticeRecorder() : ZLooper("notice recorder"), mMessenger(this) {}

    void Start() { Run(); }
    // Ends the looper (which deletes it).
    void Stop()
    {
        Lock();
        Quit();
    }

    void MessageReceived(ZMessage* message) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mNotices.push_back(*message);
        mArrived.notify_all();
    }

    // Waits at most five seconds of real time until `count` notices have arrived in all.
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mArrived.wait_for(lock, std::chrono::seconds(5), [&] { return mNotices.size() >= count; });
    }
    // Waits (five seconds of real time unless told otherwise) until `count` notices with
    // that code have arrived.
    bool WaitForCode(uint32 code, size_t count = 1, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mArrived.wait_for(lock, limit, [&] { return CountLocked(code) >= count; });
    }

    std::vector<ZMessage> Notices()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mNotices;
    }
    std::vector<uint32> Codes()
    {
        std::vector<uint32> codes;
        for (const ZMessage& notice : Notices())
            codes.push_back(notice.what);
        return codes;
    }
    size_t Count(uint32 code)
    {
        std::lock_guard<std::mutex> lock(mLock);
        return CountLocked(code);
    }

    ZMessenger* Messenger() { return &mMessenger; }

private:
    size_t CountLocked(uint32 code) const
    {
        size_t count = 0;
        for (const ZMessage& notice : mNotices)
            count += notice.what == code ? 1 : 0;
        return count;
    }

    ZMessenger mMessenger;
    std::mutex mLock;
    std::condition_variable mArrived;
    std::vector<ZMessage> mNotices;
};

// A disk cache in memory: a table by URL, "cache files" as byte strings.
class FakeCache : public ResourceCache {
public:
    bool Lock() override { return mLock.Lock(); }
    void Unlock() override { mLock.Unlock(); }

    UResourceImp* Cached(const char* url, bool ignoreExpiry) override
    {
        ZAutolock lock(mLock);
        UResourceImp* entry = LookupLocked(url);
        if (!entry || entry->IsDead())
            return nullptr;
        if (!ignoreExpiry && !entry->IsUpToDate())
            return nullptr;
        StoreStatus status = entry->GetStatus();
        if (status >= 9)
            return nullptr;
        if (entry->GetCacheName() && !entry->GetStore()) {
            auto* store = new BucketStore;
            const std::string& bytes = mFiles[entry->GetCacheName()];
            store->Write(bytes.data(), long(bytes.size()));
            store->Flush(kStoreComplete);
            entry->SetStore(store);
        }
        entry->RefCount(1);
        return entry;
    }
    UResourceImp* Lookup(const char* url) override
    {
        ZAutolock lock(mLock);
        return LookupLocked(url);
    }
    void Add(UResourceImp* resource) override
    {
        ZAutolock lock(mLock);
        resource->SetUpToDate(true);
        mTable.push_back(resource);
        mAdded++;
    }
    bool Delete(UResourceImp* resource) override
    {
        ZAutolock lock(mLock);
        if (resource->GetRefCount() != 0)
            return false;
        for (auto it = mTable.begin(); it != mTable.end(); ++it) {
            if (*it == resource) {
                mTable.erase(it);
                break;
            }
        }
        delete resource;
        mDeleted++;
        return true;
    }
    void CacheOnDisk(UResourceImp* resource) override
    {
        std::string name = "cache-" + std::to_string(++mFilesWritten);
        long length = resource->GetLength();
        const char* data = static_cast<const char*>(resource->GetData(0, length));
        mFiles[name] = data ? std::string(data, size_t(length)) : std::string();
        if (data)
            resource->ReleaseData(const_cast<char*>(data), length);
        resource->SetCacheName(name.c_str());
    }
    void AddToCacheSize(long n) override { mSize += n; }
    bool CopyFromCache(const char* name, const char* destinationPath) override
    {
        auto found = mFiles.find(name);
        return found != mFiles.end() && WriteTestFile(destinationPath, found->second);
    }
    int32 CacheOption() const override { return mOption; }

    // Drops every entry the test left behind.
    ~FakeCache() override
    {
        for (UResourceImp* entry : mTable)
            delete entry;
    }
    bool Contains(UResourceImp* resource) override { return Holds(resource); }
    bool Holds(UResourceImp* resource)
    {
        ZAutolock lock(mLock);
        for (UResourceImp* entry : mTable)
            if (entry == resource)
                return true;
        return false;
    }

    int32 mOption = 1;
    long mSize = 0;
    int mAdded = 0;
    int mDeleted = 0;
    int mFilesWritten = 0;
    std::map<std::string, std::string> mFiles;

private:
    UResourceImp* LookupLocked(const char* url)
    {
        for (UResourceImp* entry : mTable)
            if (strcmp(entry->GetURL(), url) == 0)
                return entry;
        return nullptr;
    }

    ZLocker mLock;
    std::vector<UResourceImp*> mTable;
};

// Records the transfers asked for; a started transfer holds a reference until Finish().
class FakeNetwork : public ResourceNetwork {
public:
    struct Request {
        std::string kind;  // "http" or "ftp"
        std::string url;
        std::string formData;
        bool hasFormData;
        std::string referrer;
        std::string downloadPath;
        bool secure;
        UResourceImp* resource;
    };

    status_t GetHTTP(ConnectionManager*, UResourceImp* resource, const ZString& url, ZString* formData,
                     ZString* referrer, const char* downloadPath, bool secure) override
    {
        return Start({"http", url.String(), formData ? formData->String() : "", formData != nullptr,
                      referrer ? referrer->String() : "", downloadPath ? downloadPath : "", secure, resource});
    }
    status_t GetFTP(ConnectionManager*, UResourceImp* resource, const ZString& url, const char* downloadPath) override
    {
        return Start({"ftp", url.String(), "", false, "", downloadPath ? downloadPath : "", false, resource});
    }
    ZString Referrer(ConnectionManager*) override { return "http://manager.example/"; }

    // Writes the body into each running transfer's resource and ends it.
    void Finish(const std::string& body, StoreStatus status = kStoreComplete)
    {
        for (Request& request : mRequests) {
            if (!request.resource)
                continue;
            request.resource->Lock();
            request.resource->Write(body.data(), long(body.size()), Notify::No);
            request.resource->Unlock();
            request.resource->NotifyListeners(kResourceChanged);
            request.resource->Flush(status);
            request.resource->RefCount(-1);
            request.resource = nullptr;
        }
    }
    ~FakeNetwork() override { Finish(""); }

    status_t mAnswer = Z_OK;
    std::vector<Request> mRequests;

private:
    status_t Start(Request request)
    {
        if (mAnswer != Z_OK)
            return mAnswer;
        request.resource->RefCount(1);
        mRequests.push_back(request);
        return Z_OK;
    }
};

// A listing page that writes one line per part into its resource.
class FakeListingPage : public ListingPage {
public:
    explicit FakeListingPage(UResourceImp* resource) : mResource(resource) {}
    void WriteHeader() override { Line("header"); }
    void AddFile(char type, long size, long, const char* name) override
    {
        mRows += std::string(1, type) + " " + std::to_string(size) + " " + name + "\n";
    }
    void WriteTrailer() override
    {
        Line(mRows + "trailer");
        mResource->SetContentLength(mResource->GetLength());
        mResource->NotifyListeners(kResourceChanged);
    }

    static ListingPage* Make(UResourceImp* resource) { return new FakeListingPage(resource); }

private:
    void Line(const std::string& text)
    {
        std::string line = text + "\n";
        mResource->Lock();
        mResource->Write(line.data(), long(line.size()), Notify::No);
        mResource->Unlock();
    }

    UResourceImp* mResource;
    std::string mRows;
};

// The application's built-in pages: only "Startup.html".
inline void* FakeNamedResource(const char* name, size_t* size)
{
    static const char kPage[] = "<HTML><BODY>Welcome</BODY></HTML>";
    *size = 0;
    if (strcmp(name, "Startup.html") != 0)
        return nullptr;
    void* copy = malloc(sizeof(kPage) - 1);
    memcpy(copy, kPage, sizeof(kPage) - 1);
    *size = sizeof(kPage) - 1;
    return copy;
}

// A resource's bytes, read under its lock; empty when they cannot be mapped.
inline std::string ResourceBytes(UResourceImp* resource)
{
    resource->Lock();
    long length = resource->GetLength();
    const char* data = static_cast<const char*>(resource->GetData(0, length));
    std::string bytes = data ? std::string(data, size_t(length)) : std::string();
    if (data)
        resource->ReleaseData(const_cast<char*>(data), length);
    resource->Unlock();
    return bytes;
}

// Installs services for one test and removes them again.
class ServicesScope {
public:
    explicit ServicesScope(const ResourceServices& services) { InstallResourceServices(services); }
    ~ServicesScope() { InstallResourceServices(ResourceServices()); }
    ServicesScope(const ServicesScope&) = delete;
    ServicesScope& operator=(const ServicesScope&) = delete;
};

inline ResourceServices WithTexts(ResourceServices services)
{
    services.couldNotOpenText = "Could not open ";
    services.unknownURLTypeText = "Unknown URL type: ";
    return services;
}
