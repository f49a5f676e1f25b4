#include "document/DocumentServices.h"

#include <mutex>

namespace {

std::mutex sServicesLock;
DocumentServices sServices;

}  // namespace

void InstallDocumentServices(const DocumentServices& services)
{
    std::lock_guard<std::mutex> lock(sServicesLock);
    sServices = services;
}

DocumentServices GetDocumentServices()
{
    std::lock_guard<std::mutex> lock(sServicesLock);
    return sServices;
}

bool GetBoolPreference(const char* key, bool fallback)
{
    DocumentServices services = GetDocumentServices();
    return services.getBoolPreference ? services.getBoolPreference(key, fallback) : fallback;
}
