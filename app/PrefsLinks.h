#pragma once
// Settings that other subsystems keep for themselves while the program runs: the proxies, the
// fonts of the six encoding groups, the disk cache, and the open-file panel's start folder.
// Each subsystem installs its link at start-up; the preferences push their values through the
// links after reading the settings file and pull them back before writing it. A link that is
// not installed is skipped: nothing is pushed into it and nothing pulled from it.
//
// Links are borrowed: the installer keeps one alive until it installs another or null, and
// changes links only while the settings are neither being read nor written.

#include "zel/storage/EntryRef.h"
#include "zel/support/SupportDefs.h"
#include "zel/support/ZString.h"

enum class ProxyProtocol { HTTP, FTP };

// One protocol's proxy. The secure port is the HTTP proxy's port for secure connections; the
// FTP link is given 0 and its answer there is not used.
class ProxyPrefsLink {
public:
    virtual ~ProxyPrefsLink() = default;
    virtual void SetProxyActive(bool active) = 0;
    virtual bool ProxyActive() const = 0;
    virtual void SetProxyNameAndPort(const ZString& host, int32 port, int32 securePort) = 0;
    virtual void GetProxyNameAndPort(ZString* host, int32* port, int32* securePort) const = 0;
};

// The font settings of one encoding group (0 "Western" to 5 "CentralEuropean", the order of
// the default font table). The font code reads and replaces the group's six preference fields
// itself, through gPreferences.
class FontPrefsLink {
public:
    virtual ~FontPrefsLink() = default;
    // Takes the group's settings from the preferences.
    virtual void SetFontSetting(const char* groupName, uint32 group) = 0;
    // Puts the group's settings back into the preferences.
    virtual void GetFontSetting(const char* groupName, uint32 group) = 0;
};

class CachePrefsLink {
public:
    virtual ~CachePrefsLink() = default;
    virtual void SetMaxCacheSize(int64 bytes) = 0;
    virtual int64 MaxCacheSize() const = 0;
    // 0 every time, 1 once per session, 2 once per day, 3 never.
    virtual void SetCacheOption(int32 option) = 0;
    virtual int32 CacheOption() const = 0;
    virtual void SetCacheLocation(const char* path) = 0;
    virtual ZString CacheLocation() const = 0;
};

class OpenPanelPrefsLink {
public:
    virtual ~OpenPanelPrefsLink() = default;
    // The download folder, offered once the settings are read; the panel takes it only while
    // it has no start folder of its own.
    virtual void OfferStartFolder(const entry_ref& folder) = 0;
};

void SetProxyPrefsLink(ProxyProtocol protocol, ProxyPrefsLink* link);
void SetFontPrefsLink(FontPrefsLink* link);
void SetCachePrefsLink(CachePrefsLink* link);
void SetOpenPanelPrefsLink(OpenPanelPrefsLink* link);

// Pushes, in order: proxy active flags (HTTP, FTP), proxy hosts and ports (HTTP, FTP), the six
// font groups, cache size, refresh option and location.
void PushPrefsToLinks();
// Offers the entry of the "DownloadDirectory" path (links not followed) to the open-file panel.
void OfferDownloadFolderToPanel();
// Pulls, in order: proxy active flags, proxy hosts and ports, the six font groups, cache size,
// refresh option and location, replacing the fields of gPreferences.
void PullPrefsFromLinks();
