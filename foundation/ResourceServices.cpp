#include "foundation/ResourceServices.h"

#include <mutex>

#include "foundation/UResourceImp.h"

namespace {

std::mutex sServicesLock;
ResourceServices sServices;

}  // namespace

ResourceCache::~ResourceCache() = default;
ResourceNetwork::~ResourceNetwork() = default;

void ResourceCache::ChangeURL(UResourceImp* resource, const char* newURL)
{
    resource->SetURL(newURL);
}

void ResourceCache::Purge(const char*) {}
ListingPage::~ListingPage() = default;

void InstallResourceServices(const ResourceServices& services)
{
    std::lock_guard<std::mutex> lock(sServicesLock);
    sServices = services;
}

ResourceServices GetResourceServices()
{
    std::lock_guard<std::mutex> lock(sServicesLock);
    return sServices;
}
