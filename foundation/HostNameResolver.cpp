/*
 * Keeps the installed resolver in one atomic pointer, null at first and replaced whole.
 */
#include "foundation/HostNameResolver.h"

#include <atomic>

namespace {

std::atomic<HostNameResolver*> sResolver{nullptr};

}  // namespace

void HostNameResolver::Install(HostNameResolver* resolver)
{
    sResolver.store(resolver);
}

HostNameResolver* HostNameResolver::Installed()
{
    return sResolver.load();
}
