#include "foundation/ResourceServices.h"

#include <mutex>

namespace {

std::mutex sServicesLock;
ResourceServices sServices;

}  // namespace

ResourceCache::~ResourceCache() = default;
ResourceNetwork::~ResourceNetwork() = default;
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
