/*
 * Carries settings between gPreferences and the subsystems that keep their own copy while the
 * program runs. Each subsystem is reached through an atomic pointer, which is null until a link is
 * installed and is loaded once per use, so the null test and the call see the same link. Pushing
 * and pulling mirror each other step by step, and a pulled value only lands in a field the set
 * already has. The download folder is the exception: it is offered to the panel and never pulled
 * back.
 */
#include "app/PrefsLinks.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "app/DefaultPrefs.h"
#include "app/Preferences.h"
#include "zel/storage/ZEntry.h"

namespace {

// The cache size is kept in whole megabytes in the settings and in bytes by the cache.
constexpr int64 kBytesPerCacheMegabyte = 1048576;

std::atomic<ProxyPrefsLink*> sHTTPProxyLink{nullptr};
std::atomic<ProxyPrefsLink*> sFTPProxyLink{nullptr};
std::atomic<FontPrefsLink*> sFontLink{nullptr};
std::atomic<CachePrefsLink*> sCacheLink{nullptr};
std::atomic<OpenPanelPrefsLink*> sOpenPanelLink{nullptr};

struct ProxyKeys {
    ProxyProtocol protocol;
    const char* active;
    const char* name;
    const char* port;
    const char* securePort;  // null: the protocol has none
};

// Both directions walk this table, so its order decides that HTTP is handled before FTP.
constexpr ProxyKeys kProxyKeys[] = {
    {ProxyProtocol::HTTP, "HTTPProxyActive", "HTTPProxyName", "HTTPProxyPort", "HTTPSProxyPort"},
    {ProxyProtocol::FTP, "FTPProxyActive", "FTPProxyName", "FTPProxyPort", nullptr},
};

ProxyPrefsLink* ProxyLink(ProxyProtocol protocol)
{
    return (protocol == ProxyProtocol::HTTP ? sHTTPProxyLink : sFTPProxyLink).load();
}

// The secure port is looked up only where the protocol has a key for it, since a null key must not
// reach GetInt32.
void PushProxyAddress(const ProxyKeys& keys, ProxyPrefsLink* link)
{
    const int32 securePort = keys.securePort != nullptr ? gPreferences.GetInt32(keys.securePort, 0) : 0;
    link->SetProxyNameAndPort(gPreferences.GetString(keys.name, ""), gPreferences.GetInt32(keys.port, 0), securePort);
}

void PullProxyAddress(const ProxyKeys& keys, const ProxyPrefsLink& link)
{
    // These starting values are what gets stored if the link leaves an output unset.
    ZString host;
    int32 port = 0;
    int32 securePort = 0;
    link.GetProxyNameAndPort(&host, &port, &securePort);
    gPreferences.ReplaceString(keys.name, host.String());
    gPreferences.ReplaceInt32(keys.port, port);
    if (keys.securePort != nullptr)
        gPreferences.ReplaceInt32(keys.securePort, securePort);
}

void PushProxies()
{
    // Two passes, so that both active flags are set before any host or port is handed over.
    for (const ProxyKeys& keys : kProxyKeys) {
        if (ProxyPrefsLink* link = ProxyLink(keys.protocol))
            link->SetProxyActive(gPreferences.GetBool(keys.active, false));
    }
    for (const ProxyKeys& keys : kProxyKeys) {
        if (ProxyPrefsLink* link = ProxyLink(keys.protocol))
            PushProxyAddress(keys, link);
    }
}

void PullProxies()
{
    for (const ProxyKeys& keys : kProxyKeys) {
        if (const ProxyPrefsLink* link = ProxyLink(keys.protocol))
            gPreferences.ReplaceBool(keys.active, link->ProxyActive());
    }
    for (const ProxyKeys& keys : kProxyKeys) {
        if (const ProxyPrefsLink* link = ProxyLink(keys.protocol))
            PullProxyAddress(keys, *link);
    }
}

// The group number is just the row's position in the default table, so reordering the table would
// pair the names with other numbers. The walk ends at the row with a null group.
template <typename Step>
void ForEachFontGroup(Step step)
{
    uint32 group = 0;
    for (const DefaultFontPref* row = GetDefaultFontPrefs(); row->group != nullptr; ++row, ++group)
        step(row->group, group);
}

void PushFonts()
{
    // Only the name and number are passed, as the link reads the fields from gPreferences itself.
    // The set's lock is not held during the call.
    if (FontPrefsLink* link = sFontLink.load())
        ForEachFontGroup([link](const char* name, uint32 group) { link->SetFontSetting(name, group); });
}

void PullFonts()
{
    if (FontPrefsLink* link = sFontLink.load())
        ForEachFontGroup([link](const char* name, uint32 group) { link->GetFontSetting(name, group); });
}

void PushCache()
{
    CachePrefsLink* link = sCacheLink.load();
    if (link == nullptr)
        return;
    // Widened to int64 before multiplying, because 2048 megabytes are 2147483648 bytes, one more
    // than an int32 can hold.
    link->SetMaxCacheSize(int64(gPreferences.GetInt32("MaxCacheSize", 0)) * kBytesPerCacheMegabyte);
    link->SetCacheOption(gPreferences.GetInt32("CacheOption", 0));
    link->SetCacheLocation(gPreferences.GetString("CacheLocation", "").String());
}

// Whole megabytes, held within the range of the setting.
int32 CacheMegabytes(int64 bytes)
{
    // The division drops any partial megabyte: 1572864 bytes give 1, and 1048575 give 0. The
    // quotient of a large int64 can still exceed int32, hence the clamp before the cast.
    const int64 megabytes = bytes / kBytesPerCacheMegabyte;
    return int32(std::clamp<int64>(megabytes, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
}

void PullCache()
{
    const CachePrefsLink* link = sCacheLink.load();
    if (link == nullptr)
        return;
    // A size that was pushed and not changed since comes back as the same number, because it is an
    // exact multiple of a megabyte.
    gPreferences.ReplaceInt32("MaxCacheSize", CacheMegabytes(link->MaxCacheSize()));
    gPreferences.ReplaceInt32("CacheOption", link->CacheOption());
    gPreferences.ReplaceString("CacheLocation", link->CacheLocation().String());
}

}  // namespace

// Storing null uninstalls the link, and later pushes and pulls pass it over. The pointer is only
// borrowed and nothing here deletes it.
void SetProxyPrefsLink(ProxyProtocol protocol, ProxyPrefsLink* link)
{
    (protocol == ProxyProtocol::HTTP ? sHTTPProxyLink : sFTPProxyLink).store(link);
}

void SetFontPrefsLink(FontPrefsLink* link)
{
    sFontLink.store(link);
}

void SetCachePrefsLink(CachePrefsLink* link)
{
    sCacheLink.store(link);
}

void SetOpenPanelPrefsLink(OpenPanelPrefsLink* link)
{
    sOpenPanelLink.store(link);
}

void PushPrefsToLinks()
{
    PushProxies();
    PushFonts();
    PushCache();
}

void PullPrefsFromLinks()
{
    PullProxies();
    PullFonts();
    PullCache();
}

void OfferDownloadFolderToPanel()
{
    OpenPanelPrefsLink* link = sOpenPanelLink.load();
    if (link == nullptr)
        return;
    // An empty setting means there is no folder to offer, and a path for which no entry reference
    // can be had is passed over silently.
    const ZString path = gPreferences.GetString("DownloadDirectory", "");
    const ZEntry folder(path.String());
    entry_ref ref;
    if (!path.IsEmpty() && folder.GetRef(&ref) == Z_OK)
        link->OfferStartFolder(ref);
}
