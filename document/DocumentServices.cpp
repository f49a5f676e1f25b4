/*
 * Keeps the installed services in one slot and hands out copies, whose pointers callers test
 * before use; without a preference reader the fallback is returned.
 */
#include "document/DocumentServices.h"

#include "foundation/HookSlot.h"

namespace {

HookSlot<DocumentServices> sServices;

}  // namespace

void InstallDocumentServices(const DocumentServices& services)
{
    sServices.Install(services);
}

DocumentServices GetDocumentServices()
{
    return sServices.Get();
}

bool GetBoolPreference(const char* key, bool fallback)
{
    DocumentServices services = GetDocumentServices();
    return services.getBoolPreference ? services.getBoolPreference(key, fallback) : fallback;
}
