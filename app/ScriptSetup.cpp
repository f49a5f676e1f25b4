/*
 * Starts and stops scripting for the whole program and supplies the cookie hooks. StartScripts
 * installs the browser binding and the script host before it creates the engine, so the engine
 * pointer becomes visible only once the hooks are in place. StopScripts goes the other way: it
 * installs an empty host, then ends the engine.
 */
#include "app/ScriptSetup.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "app/KVApp.h"
#include "app/Preferences.h"
#include "app/ScriptDialogs.h"
#include "app/Strings.h"
#include "app/ThreadRegistry.h"
#include "foundation/URLParser.h"
#include "kits/scriptease/ScriptEase.h"
#include "net/Cookie.h"
#include "script/BrowserBinding.h"
#include "document/ScriptBinding.h"
#include "script/ScriptHost.h"
#include "zel/storage/ZAppFileInfo.h"
#include "zel/storage/ZFile.h"

namespace {

constexpr char kOwnImage[] = "/proc/self/exe";
constexpr char kCookieLinePrefix[] = "Cookie: ";

std::atomic<jseEngineRecord*> sEngine{nullptr};

void InstallBinding()
{
    // Static, like the rows below, so that pointers passed to the binding stay valid after this
    // function returns.
    static version_info version;
    ZFile self(kOwnImage, Z_READ_ONLY);
    ZAppFileInfo info(&self);
    info.GetVersionInfo(&version, Z_APP_VERSION_KIND);
    static std::vector<ScriptMimeRow> rows;
    rows.clear();
    for (const CanHandleType* row = GetCanHandleList(); row->type; row++)
        rows.push_back({row->type, row->description, row->suffixes});
    // The row list is passed without a count; this null row marks its end.
    rows.push_back({nullptr, nullptr, nullptr});
    InstallBrowserBinding(version.long_info, version.short_info, rows.data());
    ScriptBinding binding = GetScriptBinding();
    binding.heapLimit = ScriptHeapLimit();
    InstallScriptBinding(binding);
}

}  // namespace

size_t ScriptHeapLimit()
{
    int32 megabytes = gPreferences.GetInt32("ScriptHeapLimit", kDefaultScriptHeapMegabytes);
    megabytes = std::clamp(megabytes, kLeastScriptHeapMegabytes, kMostScriptHeapMegabytes);
    // Widened before the shift: 4096 MB is 2 to the power 32, which int32 cannot hold. The default
    // 256 gives 268435456 bytes.
    return size_t(megabytes) << 20;
}

ZString ScriptCookieText(const char* url)
{
    URLParser parser;
    parser.SetURL(url);
    ZString line;
    Cookie::Add(parser, line);
    // The request line without its name and line end is what a page reads.
    constexpr int32 prefixLength = sizeof kCookieLinePrefix - 1;
    // The prefix is 8 characters and the line end 2, so a shorter line has no cookies to return. A
    // 13-character line holding "a=b" yields 13 - 8 - 2 = 3 characters.
    if (line.Length() < prefixLength + 2)
        return ZString("");
    return ZString(line.String() + prefixLength, line.Length() - prefixLength - 2);
}

void SetScriptCookie(const char* url, const char* cookie)
{
    URLParser parser;
    parser.SetURL(url);
    Cookie::Set(parser, cookie);
}

void StartScripts()
{
    // A repeated start keeps the running engine and the installed hooks.
    if (sEngine.load())
        return;
    InstallBinding();
    ScriptHost host;
    host.addThread = ThreadRegistry::AddThread;
    host.removeThread = ThreadRegistry::RemoveThread;
    host.getCookie = ScriptCookieText;
    host.setCookie = SetScriptCookie;
    AddScriptDialogs(&host);
    InstallScriptHost(host);
    sEngine.store(jseInitializeEngine());
}

void StopScripts()
{
    InstallScriptHost(ScriptHost());
    // The exchange clears the pointer before the engine ends, so a second stop finds null and does
    // nothing.
    if (jseEngineRecord* engine = sEngine.exchange(nullptr))
        jseTerminateEngine(engine);
}

void* PageScriptEngine()
{
    return sEngine.load();
}
