#include "script/ScriptHost.h"

#include <mutex>

namespace {

std::mutex sHostLock;
ScriptHost sHost;

}  // namespace

void InstallScriptHost(const ScriptHost& host)
{
    std::lock_guard<std::mutex> lock(sHostLock);
    sHost = host;
}

ScriptHost GetScriptHost()
{
    std::lock_guard<std::mutex> lock(sHostLock);
    return sHost;
}
