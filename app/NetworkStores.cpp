/*
 * Starts and stops the cookie list and the password store, and works out where their files lie.
 * The cookie policy and file path are set first, then a thread of its own reads the cookies while
 * start-up goes on. Stopping runs the other way: the jar and the store are withdrawn from the
 * transfers, the reading thread is waited for, and only then are the cookies closed. The thread's
 * id, kept between the two, tells whether there is anything to wait for.
 */
#include "app/NetworkStores.h"

#include <atomic>

#include "app/Preferences.h"
#include "app/Strings.h"
#include "foundation/ThreadHooks.h"
#include "foundation/UResourceCache.h"
#include "net/Cookie.h"
#include "net/CookieListJar.h"
#include "net/CookiePolicy.h"
#include "net/SitePasswords.h"
#include "zel/kernel/OS.h"
#include "zel/storage/FindDirectory.h"
#include "zel/storage/ZPath.h"

namespace {

constexpr int32 kCookieInitPriority = 7;

// Negative means there is no thread to wait for, either because none was started or because
// spawn_thread returned an error.
thread_id sCookieInit = -1;
std::atomic<CookieQuestion> sCookieQuestion{nullptr};

class PrefsCookiePolicy : public CookiePolicy {
public:
    int32 CookieOption() override { return gPreferences.GetInt32("CookieOption", kCookieAcceptAll); }
    CookieAnswer AskToAccept(const char* domain, const char* path) override
    {
        // Loaded once, so the null test and the call use the same function even if
        // SetCookieQuestion stores another in between.
        CookieQuestion question = sCookieQuestion.load();
        ZString text;
        text.SetToFormat(kCookieAskMessage, domain, path);
        return question != nullptr && question(text.String(), kCookieAccept, kCookieReject) ? CookieAnswer::Accept
                                                                                           : CookieAnswer::Reject;
    }
};

// Never destroyed: transfers may still reach them while the process exits.
CookieListJar* sCookieJar = new CookieListJar;
SitePasswords* sSitePasswords = new SitePasswords;
PrefsCookiePolicy* sCookiePolicy = new PrefsCookiePolicy;

// A path in the user settings folder, or "" when there is none.
ZString SettingsPath(const char* relative)
{
    ZPath settings;
    if (find_directory(Z_USER_SETTINGS_DIRECTORY, &settings) != Z_OK)
        return ZString();
    ZString path(settings.Path());
    path << "/" << relative;
    return path;
}

}  // namespace

ZString CookieFilePath(const char* cacheLocation)
{
    // The folder the disk cache itself uses for the location: taken in this system's folders,
    // with the cache's fallback, so that the file never lands at the platform's literal path.
    const CacheNames names{kApplicationName, kCacheFolderName, kCacheIndexFileName, kCookieFileName, kApplicationSig};
    // Null and the empty text both select the default location.
    const char* location = cacheLocation != nullptr && cacheLocation[0] != '\0' ? cacheLocation : kDefaultCacheLocation;
    const std::string folder = UResourceCache::FolderFor(location, names);
    if (folder.empty())
        return ZString();
    ZString path(folder.c_str());
    path << "/" << kCookieFileName;
    return path;
}

BasicAuthSettings PasswordStoreSettings()
{
    BasicAuthSettings settings;
    settings.folderPath = SettingsPath(kPasswordFolderName);
    settings.keyFilePath = SettingsPath(kPasswordKeyFileName);
    settings.fileType = kPasswordMimeType;
    settings.appSignature = kApplicationSig;
    settings.attributes = {kPasswordFTPAttr, kPasswordUserAttr, kPasswordAuthAttr, kPasswordRealmAttr};
    settings.anonymousUser = kAnonymousUserName;
    settings.anonymousPassword = kAnonymousPassword;
    return settings;
}

void SetCookieQuestion(CookieQuestion question)
{
    sCookieQuestion.store(question);
}

status_t StartNetworkStores(ZLooper* application, const char* cacheLocation)
{
    Cookie::SetPolicy(sCookiePolicy);
    Cookie::SetFilePath(CookieFilePath(cacheLocation).String());
    // A spawned thread stays suspended until it is resumed, so it is registered before it runs any
    // of Cookie::Open. Policy and path are set above because the thread may start reading at once.
    sCookieInit = spawn_thread(Cookie::Open, "Cookie init", kCookieInitPriority, nullptr);
    if (sCookieInit >= 0) {
        RegisterThread(sCookieInit);
        resume_thread(sCookieInit);
    }
    CookieJar::Install(sCookieJar);
    const BasicAuthSettings settings = PasswordStoreSettings();
    // Only the password store is left out here: the cookie jar is already installed and the cookie
    // thread may be running.
    if (settings.folderPath.IsEmpty())
        return Z_ENTRY_NOT_FOUND;
    const status_t status = BasicAuthFolder::CreateFolderWatcher(application, settings);
    if (status == Z_OK)
        PasswordStore::Install(sSitePasswords);
    // A failed cookie thread takes precedence over the password store's result. If the thread
    // cannot be spawned but the folder watcher starts, the caller still gets the thread's error.
    return sCookieInit < 0 ? status_t(sCookieInit) : status;
}

void StopNetworkStores()
{
    CookieJar::Install(nullptr);
    PasswordStore::Install(nullptr);
    Cookie::SetPolicy(nullptr);
    // Waiting first keeps Cookie::Close from running while Cookie::Open is still reading. Without
    // a thread the list was never read, so Close is skipped. Resetting the id stops a second call
    // from waiting again.
    if (sCookieInit >= 0) {
        status_t ignored;
        wait_for_thread(sCookieInit, &ignored);
        sCookieInit = -1;
        Cookie::Close();
    }
    BasicAuthFolder::DeleteFolderWatcher();
}
