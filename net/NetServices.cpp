/*
 * Keeps one process-wide set of services and hands it out by value.
 */
#include "net/NetServices.h"

#include "foundation/HookSlot.h"

namespace {

HookSlot<NetServices> sServices;

}  // namespace

void InstallNetServices(const NetServices& services)
{
    sServices.Install(services);
}

NetServices GetNetServices()
{
    return sServices.Get();
}
