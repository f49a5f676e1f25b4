/*
 * Keeps the hooks in one file-local slot and hands them out by value.
 */
#include "script/ScriptHost.h"

#include "foundation/HookSlot.h"

namespace {

HookSlot<ScriptHost> sHost;

}  // namespace

void InstallScriptHost(const ScriptHost& host)
{
    sHost.Install(host);
}

ScriptHost GetScriptHost()
{
    return sHost.Get();
}
