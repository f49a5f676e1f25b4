#include "app/CacheSetup.h"

#include <utility>
#include <vector>

#include "app/Preferences.h"
#include "app/PrefsLinks.h"
#include "app/Strings.h"
#include "foundation/ResourceServices.h"
#include "foundation/UResourceCache.h"

namespace {

const CacheNames kNames{kApplicationName, kCacheFolderName, kCacheIndexFileName, kCookieFileName, kApplicationSig};

class CacheLink : public CachePrefsLink {
public:
    explicit CacheLink(UResourceCache& cache) : mCache(cache) {}
    void SetMaxCacheSize(int64 bytes) override { mCache.SetMaxCacheSize(bytes); }
    int64 MaxCacheSize() const override { return mCache.MaxCacheSize(); }
    void SetCacheOption(int32 option) override { mCache.SetCacheOption(option); }
    int32 CacheOption() const override { return mCache.CacheOption(); }
    void SetCacheLocation(const char* path) override { mCache.SetCacheLocation(path); }
    ZString CacheLocation() const override { return ZString(mCache.CacheLocation().c_str()); }

private:
    UResourceCache& mCache;
};

UResourceCache* sCache = nullptr;
CacheLink* sLink = nullptr;

// A cache starts once. Caches replaced by a later install stay for the process's life, like
// the current one: transfers may still hold their entries.
std::vector<std::pair<UResourceCache*, CacheLink*>>& Replaced()
{
    static auto* replaced = new std::vector<std::pair<UResourceCache*, CacheLink*>>;
    return *replaced;
}

}  // namespace

UResourceCache* CurrentDiskCache()
{
    return sCache;
}

UResourceCache* InstallDiskCache()
{
    // Each install starts a fresh cache, so that a second one (a new settings folder) is not
    // left with the first one's folder and its start-up already spent.
    if (sCache != nullptr)
        Replaced().emplace_back(sCache, sLink);
    sCache = new UResourceCache(kNames);
    sLink = new CacheLink(*sCache);
    sCache->SetCacheLocation(kDefaultCacheLocation);
    SetCachePrefsLink(sLink);
    ResourceServices services = GetResourceServices();
    services.cache = sCache;
    InstallResourceServices(services);
    return sCache;
}

thread_id StartDiskCache()
{
    if (sCache == nullptr)
        return Z_NO_INIT;
    return sCache->StartInit(gPreferences.GetInt32("LaunchCount", 0));
}

status_t CloseDiskCache()
{
    if (sCache == nullptr)
        return Z_NO_INIT;
    return sCache->Close();
}
