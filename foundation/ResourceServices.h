#pragma once
// The subsystems the resource layer calls but that are built above it or after it: the disk
// cache, the network transfers, the generated listing pages, the application's built-in
// pages and the program's error texts. Each is installed at start-up; one that is missing
// makes the resources that need it fail cleanly ("Could not open ..."), never crash.

#include <cstddef>

#include "zel/support/Errors.h"
#include "zel/support/ZString.h"

class ConnectionManager;
class UResourceImp;

// The disk cache, as resources see it.
class ResourceCache {
public:
    virtual ~ResourceCache();

    // The cache lock. The cache hands out references only while it holds it, and a resource
    // whose count falls to 0 decides its fate under it, so the two never race.
    virtual bool Lock() = 0;
    virtual void Unlock() = 0;
    // A usable entry for the URL, with a new reference, or null.
    virtual UResourceImp* Cached(const char* url, bool ignoreExpiry) = 0;
    // The entry for the URL (the one filed first), without a reference; hold the lock
    // while using it.
    virtual UResourceImp* Lookup(const char* url) = 0;
    // Whether this very resource is filed in the table.
    virtual bool Contains(UResourceImp* resource) = 0;
    // Files a resource in the table.
    virtual void Add(UResourceImp* resource) = 0;
    // Removes and destroys a resource whose count is 0 (with its cache file); false, changing
    // nothing, while it is in use.
    virtual bool Delete(UResourceImp* resource) = 0;
    // Writes a complete resource's bytes to a new cache file. It is called with the
    // resource's lock held, so it must not wait for the cache lock: the order is the cache
    // lock first, then a resource's.
    virtual void CacheOnDisk(UResourceImp* resource) = 0;
    virtual void AddToCacheSize(long n) = 0;
    // Copies a cache file to a path; false when nothing was copied.
    virtual bool CopyFromCache(const char* name, const char* destinationPath) = 0;
    // The refresh option: 0 every time, 1 once per session, 2 once per day, 3 never.
    virtual int32 CacheOption() const = 0;
    // Files a resource that was redirected under its new URL (and gives it that URL). Called
    // with the resource's lock held, like CacheOnDisk. The default only renames the resource.
    virtual void ChangeURL(UResourceImp* resource, const char* newURL);
    // Forgets the entry of the URL and its cache file, as after a refused credential. The
    // default does nothing.
    virtual void Purge(const char* url);
};

// The connection manager's transfers. Each starts a transfer that writes into the resource
// and flushes it; an error means no transfer was started.
class ResourceNetwork {
public:
    virtual ~ResourceNetwork();

    virtual status_t GetHTTP(ConnectionManager* manager, UResourceImp* resource, const ZString& url,
                             ZString* formData, ZString* referrer, const char* downloadPath, bool secure) = 0;
    virtual status_t GetFTP(ConnectionManager* manager, UResourceImp* resource, const ZString& url,
                            const char* downloadPath) = 0;
    // The manager's own referrer, for a request whose caller names none.
    virtual ZString Referrer(ConnectionManager* manager) = 0;
};

// A generated page listing a folder, written into a resource: the header, then the entries
// in the order added, then the trailer.
class ListingPage {
public:
    virtual ~ListingPage();

    virtual void WriteHeader() = 0;
    // `type` is 'd' for a folder and '-' for a file.
    virtual void AddFile(char type, long size, long date, const char* name) = 0;
    // Writes the entries and the trailer, sets the content length and notifies.
    virtual void WriteTrailer() = 0;
};

struct ResourceServices {
    ResourceCache* cache = nullptr;
    ResourceNetwork* network = nullptr;
    // A new listing page for the resource, owned by the caller.
    ListingPage* (*newListingPage)(UResourceImp* resource) = nullptr;
    // The application's named data resource as a block from malloc that the caller frees,
    // with its size; null when there is none.
    void* (*getNamedResource)(const char* name, size_t* size) = nullptr;
    // The error texts of the program's strings: each is followed by the URL or its scheme.
    const char* couldNotOpenText = "";
    const char* unknownURLTypeText = "";
};

// Replaces every service at once; what is installed must outlive its use.
void InstallResourceServices(const ResourceServices& services);
ResourceServices GetResourceServices();
