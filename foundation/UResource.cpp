#include "foundation/UResource.h"

#include <cstdlib>
#include <cstring>

#include "foundation/BucketStore.h"
#include "foundation/DestinationFile.h"
#include "foundation/LocalResource.h"
#include "foundation/MimeType.h"
#include "foundation/ResourceServices.h"
#include "foundation/URLParser.h"
#include "foundation/UResourceImp.h"
#include "zel/app/ZMessage.h"
#include "zel/app/ZMessenger.h"
#include "zel/kernel/OS.h"

namespace {

constexpr char kKiravoPrefix[] = "kiravo:";

// The cache's table is keyed by the URL without its fragment.
ZString WithoutFragment(const ZString& url)
{
    ZString key(url);
    int32 hash = key.FindLast('#');
    if (hash >= 0)
        key.Truncate(hash);
    return key;
}

ZString CachedName(UResourceImp* resource)
{
    resource->Lock();
    ZString name(resource->GetCacheName());
    resource->Unlock();
    return name;
}

// Copies a cached resource into a download's file. Only whole data are copied: a copy still
// loading elsewhere is fetched anew instead.
bool CopyCachedTo(ResourceCache* cache, UResourceImp* resource, const char* destinationPath)
{
    if (resource->GetStatus() != kStoreComplete)
        return false;
    if (CachedName(resource).IsEmpty())
        cache->CacheOnDisk(resource);
    ZString name = CachedName(resource);
    return !name.IsEmpty() && cache->CopyFromCache(name.String(), destinationPath);
}

void Tell(ZMessenger* listener, uint32 code, UResourceImp* resource)
{
    ZMessage message(code);
    message.AddPointer("ResourceImp", resource);
    listener->SendMessage(&message, static_cast<ZHandler*>(nullptr), Z_INFINITE_TIMEOUT);
}

// A listener joining a cached resource hears what its listeners heard: that there are data,
// and that loading ended only once it has. A copy still loading tells it of the end when it
// comes, as it tells every listener; the others hear nothing of the newcomer. Joined under the
// resource's lock, under which loading's end is recorded, so that the end is never missed.
void Join(UResourceImp* resource, ZMessenger* listener)
{
    if (!listener)
        return;
    resource->Lock();
    resource->AddListener(listener);
    StoreStatus status = resource->GetStatus();
    resource->Unlock();
    Tell(listener, kResourceChanged, resource);
    if (status == kStoreComplete || status == kStoreAborted || status == kStoreFailed)
        Tell(listener, kResourceFlushed, resource);
}

UResourceImp* FromCache(ResourceCache* cache, const ZString& url, ForceCache forceCache,
                        const char* destinationPath, ZMessenger* listener)
{
    UResourceImp* resource = cache->Cached(WithoutFragment(url).String(), forceCache == ForceCache::Yes);
    if (!resource)
        return nullptr;
    if (destinationPath && !CopyCachedTo(cache, resource, destinationPath)) {
        resource->RefCount(-1);
        return nullptr;
    }
    Join(resource, listener);
    return resource;
}

// Looked up and filed under one hold of the cache's lock: two loads of one URL at once would
// each find no entry, and the second would displace the first's resource, which dies while
// its view still loads it.
void FileInCache(ResourceCache* cache, UResourceImp* resource)
{
    if (!cache->Lock())
        return;
    UResourceImp* existing = cache->Cached(resource->GetURL(), true);
    if (!existing)
        cache->Add(resource);
    cache->Unlock();
    if (existing)
        existing->RefCount(-1);
}

// The built-in pages of the application, named by what follows "kiravo:".
UResourceImp* ReadLocal(const ZString& url, const char* destinationPath, ZMessenger* listener)
{
    void* (*getNamedResource)(const char*, size_t*) = GetResourceServices().getNamedResource;
    if (!getNamedResource)
        return nullptr;
    ZString name = WithoutFragment(url);
    name.Remove(0, int32(strlen(kKiravoPrefix)));
    size_t size = 0;
    void* bytes = getNamedResource(name.String(), &size);
    UResourceImp* resource = nullptr;
    if (bytes && size <= size_t(INT32_MAX) &&
        (!destinationPath || SaveBytes(bytes, size, destinationPath) == Z_OK)) {
        ZString type;
        MimeType::DetermineFileType(url.String(), static_cast<const char*>(bytes), int32(size), type);
        resource = NewResourceFromData(bytes, int(size), url, type, listener);
    }
    free(bytes);
    return resource;
}

// The scheme as the user wrote it: the URL up to its first ':', unless that is its first
// character.
ZString SchemeOf(const ZString& url)
{
    int32 colon = url.FindFirst(':');
    return colon > 0 ? ZString(url.String(), colon) : url;
}

UResourceImp* ReadByScheme(ConnectionManager* manager, const ZString& url, ZString& errorText,
                           const char* destinationPath, ZMessenger* listener, const char* referrer)
{
    URLParser parser;
    parser.SetURL(url.String());
    ResourceServices services = GetResourceServices();
    switch (parser.GuessScheme()) {
        case kKiravoScheme:
            return ReadLocal(url, destinationPath, listener);
        case kFileScheme:
            if (*parser.HostName() && strcmp(parser.HostName(), "localhost") != 0)
                return ReadFromNet(manager, parser, nullptr, destinationPath, listener, referrer);
            return ReadFromDisk(parser, destinationPath, listener);
        case kFTPScheme:
        case kHTTPScheme:
        case kHTTPSScheme: {
            UResourceImp* resource = ReadFromNet(manager, parser, nullptr, destinationPath, listener, referrer);
            if (resource && services.cache)
                FileInCache(services.cache, resource);
            return resource;
        }
        default:
            errorText = services.unknownURLTypeText;
            errorText << SchemeOf(url);
            return nullptr;
    }
}

}  // namespace

UResourceImp* GetUResource(ConnectionManager* manager, const ZString& url, ZString& errorText, ForceCache forceCache,
                           const char* destinationPath, ZMessenger* listener, const char* referrer)
{
    ResourceServices services = GetResourceServices();
    UResourceImp* resource = nullptr;
    if (services.cache)
        resource = FromCache(services.cache, url, forceCache, destinationPath, listener);
    if (!resource)
        resource = ReadByScheme(manager, url, errorText, destinationPath, listener, referrer);
    if (!resource && errorText.IsEmpty()) {
        errorText = services.couldNotOpenText;
        errorText << url;
    }
    return resource;
}

UResourceImp* GetUResourceFromForm(ConnectionManager* manager, const ZString& url, ZString* formData,
                                   ZString& errorText, ZMessenger* listener, const char* referrer)
{
    ResourceServices services = GetResourceServices();
    errorText = services.couldNotOpenText;
    errorText << url;
    URLParser parser;
    parser.SetURL(url.String());
    UResourceImp* resource = ReadFromNet(manager, parser, formData, nullptr, listener, referrer);
    if (resource && services.cache && services.cache->Lock()) {
        if (services.cache->Lookup(resource->GetURL()) != resource)
            services.cache->Add(resource);
        services.cache->Unlock();
    }
    return resource;
}

UResourceImp* NewResourceFromData(const void* data, int size, const ZString& url, const ZString& contentType,
                                  ZMessenger* listener)
{
    if (!data || size < 0)
        size = 0;
    auto* store = size > 0 ? new BucketStore(size) : new BucketStore;
    if (store->Write(data, size) < 0) {
        delete store;
        return nullptr;
    }
    auto* resource = new UResourceImp(url.String(), store, listener, nullptr);
    resource->SetContentType(contentType.String());
    resource->SetContentLength(size);
    resource->RefCount(1);
    resource->NotifyListeners(kResourceChanged);
    resource->Flush(kStoreComplete);
    return resource;
}

UResourceImp* ReadFromNet(ConnectionManager* manager, URLParser& url, ZString* formData,
                          const char* destinationPath, ZMessenger* listener, const char* referrer)
{
    ZString fullURL;
    url.WriteURL(fullURL, URLWriteMode::Full);
    auto* resource = new UResourceImp(fullURL.String(), nullptr, listener, destinationPath);
    resource->RefCount(1);
    ResourceNetwork* network = GetResourceServices().network;
    int32 scheme = url.GuessScheme();
    status_t started = Z_ERROR;
    if (network && (scheme == kFileScheme || scheme == kFTPScheme)) {
        started = network->GetFTP(manager, resource, fullURL, destinationPath);
    } else if (network && (scheme == kHTTPScheme || scheme == kHTTPSScheme)) {
        ZString referrerText = (referrer && *referrer) ? ZString(referrer) : network->Referrer(manager);
        resource->SetCacheOnDisk(!destinationPath);
        if (formData)
            resource->SetExpires(long(real_time_clock()));
        started = network->GetHTTP(manager, resource, fullURL, formData, &referrerText, destinationPath,
                                   scheme == kHTTPSScheme);
    }
    if (started != Z_OK) {
        resource->RemoveListener(listener);
        resource->RefCount(-1);
        return nullptr;
    }
    return resource;
}
