/*
 * Keeps the installed services in one slot, passed in and out as a whole struct, and gives the
 * cache's optional calls their defaults.
 */
#include "foundation/ResourceServices.h"

#include "foundation/HookSlot.h"

#include "foundation/UResourceImp.h"

namespace {

HookSlot<ResourceServices> sServices;

}  // namespace

ResourceCache::~ResourceCache() = default;
ResourceNetwork::~ResourceNetwork() = default;

void ResourceCache::ChangeURL(UResourceImp* resource, const char* newURL)
{
    // No table is touched here, so a cache that files by URL has to override this.
    resource->SetURL(newURL);
}

void ResourceCache::Purge(const char*) {}
ListingPage::~ListingPage() = default;

void InstallResourceServices(const ResourceServices& services)
{
    sServices.Install(services);
}

ResourceServices GetResourceServices()
{
    return sServices.Get();
}
