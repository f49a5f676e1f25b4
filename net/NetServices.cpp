#include "net/NetServices.h"

#include <mutex>

namespace {

std::mutex sLock;
NetServices sServices;

}  // namespace

void InstallNetServices(const NetServices& services)
{
    std::lock_guard<std::mutex> lock(sLock);
    sServices = services;
}

NetServices GetNetServices()
{
    std::lock_guard<std::mutex> lock(sLock);
    return sServices;
}
