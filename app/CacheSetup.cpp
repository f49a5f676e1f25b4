#include "app/CacheSetup.h"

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

UResourceCache* sCache = new UResourceCache(kNames);
CacheLink* sLink = new CacheLink(*sCache);

}  // namespace

UResourceCache* InstallDiskCache()
{
    sCache->SetCacheLocation(kDefaultCacheLocation);
    SetCachePrefsLink(sLink);
    ResourceServices services = GetResourceServices();
    services.cache = sCache;
    InstallResourceServices(services);
    return sCache;
}

thread_id StartDiskCache()
{
    return sCache->StartInit(gPreferences.GetInt32("LaunchCount", 0));
}

status_t CloseDiskCache()
{
    return sCache->Close();
}
