/*
 * Answers which credential a site gets, from one list of items that mirrors a folder of record
 * files. Get and GetFTP first try Known, which waits for the start-up listing; on a miss, Ask
 * opens the dialog and Append puts the answer into the list. The server's verdict comes back
 * later: Good writes the item's file if it is still marked for saving, and Bad drops the item
 * together with its file. These calls touch the list under mItemLocker. Ask holds the dialog lock
 * around them, so the dialog lock is taken first and the item lock inside it.
 */
#include "net/BasicAuthFolder.h"

#include <cstdlib>
#include <cstring>

#include "foundation/HookSlot.h"
#include "foundation/ThreadHooks.h"
#include "foundation/URLEscape.h"
#include "zel/app/ZMessage.h"
#include "zel/storage/ZEntry.h"
#include "zel/support/Base64.h"

// Null until CreateFolderWatcher has a store with a working semaphore and thread, and null again
// once DeleteFolderWatcher has run.
BasicAuthFolder* gBasicAuthFolder = nullptr;

namespace {

constexpr int32 kInitThreadPriority = 12;
// How many lookups may pass the opened start-up gate at once.
constexpr int32 kInitGateCount = 10;

struct WriteHooks {
    BasicAuthFolder::WriteHook beforeWrite = nullptr;
};
HookSlot<WriteHooks> sWriteHooks;

// What the user typed must fit the protocol: it goes into FTP command lines, and a Basic
// user name cannot hold ':'.
bool IsUsable(CredentialKind kind, const PasswordAnswer& answer)
{
    if (!IsProtocolLineSafe(answer.user.String()) || !IsProtocolLineSafe(answer.password.String()))
        return false;
    // A Basic credential joins the two with ':', so user "a:b" with password "c" would read as
    // user "a" with password "b:c". For FTP the password is stored by itself, and the user name
    // may hold a colon.
    return kind == CredentialKind::FTP || answer.user.FindFirst(':') < 0;
}

}  // namespace

// A negative length counts as 0, since the conversion to size_t would otherwise turn it into a
// huge one.
void Base64Str(const unsigned char* data, int length, ZString& out)
{
    out = EncodeBase64(data, length > 0 ? size_t(length) : 0);
}

ZString CredentialSite::Key() const
{
    ZString lowerHost(host);
    lowerHost.ToLower();
    ZString key(kind == CredentialKind::FTP ? "ftp" : (secure ? "https" : "http"));
    key << "://" << lowerHost << ":" << port;
    if (kind == CredentialKind::HTTP)
        key << " " << realm;
    return key;
}

bool CredentialSite::FromKey(const char* key, CredentialSite* site)
{
    const char* afterScheme = key != nullptr ? strstr(key, "://") : nullptr;
    if (afterScheme == nullptr)
        return false;
    const ZString scheme(key, int32(afterScheme - key));
    const char* hostStart = afterScheme + 3;
    const char* space = strchr(hostStart, ' ');
    if ((scheme != "http" && scheme != "https") || space == nullptr)
        return false;
    const ZString hostAndPort(hostStart, int32(space - hostStart));
    const int32 colon = hostAndPort.FindLast(':');
    char* end = nullptr;
    // A colon at position 0 would mean an empty host, so it counts as missing. The -1 then fails
    // the range test below before `end`, still null, could be read.
    const long port = colon > 0 ? strtol(hostAndPort.String() + colon + 1, &end, 10) : -1;
    if (port <= 0 || port > 65535 || *end != '\0')
        return false;
    site->kind = CredentialKind::HTTP;
    site->secure = scheme == "https";
    site->host.SetTo(hostAndPort.String(), colon);
    site->port = int32(port);
    site->realm = space + 1;
    return true;
}

// The semaphore starts at 0, which keeps lookups waiting until InitThread has listed the folder.
BasicAuthFolder::BasicAuthFolder(const ZEntry& folder, ZLooper* looper, const BasicAuthSettings& settings)
    : FolderWatcher(folder, settings.fileType, settings.appSignature, looper, FolderScope::TopLevel,
                    ZCreateFolder::Yes, FolderDelivery::Synchronous, FolderTypeFilter::FileTypeOnly),
      mSettings(settings),
      mCipher(settings.keyFilePath.String()),
      mInitSem(create_sem(0, "BasicAuth Init Locker"))
{
}

BasicAuthFolder::~BasicAuthFolder()
{
    if (mInitSem >= 0)
        delete_sem(mInitSem);
}

status_t BasicAuthFolder::CreateFolderWatcher(ZLooper* looper, const BasicAuthSettings& settings)
{
    if (gBasicAuthFolder != nullptr)
        return Z_NOT_ALLOWED;
    BasicAuthFolder* folder = new BasicAuthFolder(ZEntry(settings.folderPath.String()), looper, settings);
    // The thread is spawned suspended, so its id is stored and the global set before it can run.
    folder->mInitThread = spawn_thread(InitThread, "BasicAuth init", kInitThreadPriority, folder);
    if (folder->mInitSem < 0 || folder->mInitThread < 0) {
        delete folder;
        return Z_ERROR;
    }
    gBasicAuthFolder = folder;
    return resume_thread(folder->mInitThread);
}

void BasicAuthFolder::DeleteFolderWatcher()
{
    BasicAuthFolder* folder = gBasicAuthFolder;
    if (folder == nullptr)
        return;
    status_t ignored;
    // The thread works on the folder object to its end, so the object may be deleted only after
    // this wait.
    wait_for_thread(folder->mInitThread, &ignored);
    gBasicAuthFolder = nullptr;
    delete folder;
}

status_t BasicAuthFolder::InitThread(void* data)
{
    BasicAuthFolder* folder = static_cast<BasicAuthFolder*>(data);
    const thread_id self = find_thread(nullptr);
    RegisterThread(self);
    // A folder that cannot be listed leaves the store empty; lookups go on without it.
    folder->Init();
    // Released whether or not Init succeeded; otherwise lookups would wait for ever.
    release_sem_etc(folder->mInitSem, kInitGateCount, 0);
    UnregisterThread(self);
    return Z_OK;
}

// Each caller puts back what it took, so the gate stays open once InitThread has released it. With
// ten callers between the two calls an eleventh waits only until one of them releases. A failed
// acquire gives nothing to put back, and the caller goes on.
void BasicAuthFolder::WaitForInit() const
{
    if (acquire_sem(mInitSem) == Z_OK)
        release_sem(mInitSem);
}

BasicAuthItem* BasicAuthFolder::Lookup(const CredentialSite& site)
{
    const ZString key = site.Key();
    for (int32 i = 0; i < mItems.CountItems(); i++) {
        BasicAuthItem* item = static_cast<BasicAuthItem*>(mItems.ItemAt(i));
        // An item whose credential could not be revealed has an empty Auth and is passed over, so
        // the search goes on to a later item with the same key.
        if (item->Kind() == site.kind && item->Realm() == key && !item->Auth().IsEmpty())
            return item;
    }
    return nullptr;
}

// Copies the texts out while the lock is held, because Bad may delete the item as soon as it is
// free. On false, both outputs are left as they were.
bool BasicAuthFolder::Known(const CredentialSite& site, ZString* user, ZString* auth)
{
    WaitForInit();
    ZAutolock hold(mItemLocker);
    const BasicAuthItem* item = Lookup(site);
    if (item == nullptr)
        return false;
    *user = item->User();
    *auth = item->Auth();
    return true;
}

bool BasicAuthFolder::Ask(const CredentialSite& site, ZString* user, ZString* auth, bool* remember)
{
    // Held while the dialog is open, so a second transfer waits here and then finds the first
    // one's answer through Known instead of asking again.
    ZAutolock oneAtATime(PasswordDialog::sPasswordLock);
    // Another transfer's dialog may have just answered for this very site.
    if (Known(site, user, auth))
        return true;
    PasswordPrompt prompt;
    // An FTP site has no realm, so the dialog is given the host in its place.
    prompt.realm = site.kind == CredentialKind::FTP ? site.host : site.realm;
    prompt.host = site.host;
    prompt.secure = site.secure;
    prompt.kind = site.kind;
    PasswordAnswer answer;
    if (!RunPasswordDialog(prompt, &answer) || !IsUsable(site.kind, answer))
        return false;
    *user = answer.user;
    *remember = answer.remember;
    if (site.kind == CredentialKind::FTP) {
        *auth = answer.password;
    } else {
        // User "a" and password "b" become "a:b" and then "YTpi".
        ZString pair(answer.user);
        pair << ":" << answer.password;
        Base64Str(reinterpret_cast<const unsigned char*>(pair.String()), pair.Length(), *auth);
    }
    Append(site, *user, *auth, *remember);
    return true;
}

// The new item has no file name yet. Good sets one after writing the file, and until then Bad has
// no file to remove.
void BasicAuthFolder::Append(const CredentialSite& site, const ZString& user, const ZString& auth, bool remember)
{
    BasicAuthItem* item = static_cast<BasicAuthItem*>(CreateFolderItem());
    item->Set(site.kind, user, auth, site.Key());
    item->ShouldSave(remember);
    ZAutolock hold(mItemLocker);
    if (!mItems.AddItem(item))
        delete item;
}

// The user's wish to save needs no handling here, because Append has already marked the item with
// it.
ZString BasicAuthFolder::Get(const CredentialSite& site)
{
    ZString user;
    ZString auth;
    bool remember = false;
    if (Known(site, &user, &auth) || Ask(site, &user, &auth, &remember))
        return auth;
    return ZString();
}

bool BasicAuthFolder::GetFTP(const CredentialSite& site, ZString* user, ZString* password, bool ask)
{
    bool remember = false;
    if (Known(site, user, password) && IsProtocolLineSafe(user->String()) && IsProtocolLineSafe(password->String()))
        return true;
    // Without `ask` the anonymous log-on is the answer and counts as success, so false comes only
    // from a dialog that was cancelled or gave an unusable answer.
    if (ask)
        return Ask(site, user, password, &remember);
    *user = mSettings.anonymousUser;
    *password = mSettings.anonymousPassword;
    return true;
}

void BasicAuthFolder::SetWriteHook(WriteHook hook)
{
    sWriteHooks.Install(WriteHooks{hook});
}

void BasicAuthFolder::Good(const CredentialSite& site)
{
    // The file is written with the item lock held, so that a refusal arriving meanwhile waits
    // and then finds the item named and removes its file: a refused credential's file never
    // stays behind for the folder to bring back. The folder's own notices take this lock
    // too, but are handed over on the application's looper, never from here.
    ZAutolock hold(mItemLocker);
    BasicAuthItem* item = Lookup(site);
    ZMessage record;
    // The order spares work: the credential is protected only for an item still marked to be
    // saved. Items read from the folder do not carry that mark unless it is set on them.
    if (item == nullptr || !item->ShouldSave() || item->Save(record) != Z_OK)
        return;
    if (WriteHook hook = sWriteHooks.Get().beforeWrite)
        hook(site);
    // One that could not be written is tried again at the next acceptance.
    ZString fileName;
    if (AddFile(site.host.String(), record, &fileName) != Z_OK)
        return;
    // Clearing the mark makes later acceptances of the same credential return early instead of
    // adding another file.
    item->ShouldSave(false);
    if (item->Name().IsEmpty())
        item->SetName(fileName.String());
}

void BasicAuthFolder::Bad(const CredentialSite& site)
{
    // The file goes with the lock held as well: a folder notice handled between the item's
    // removal and the file's would find a file no item names and bring the credential back.
    ZAutolock hold(mItemLocker);
    BasicAuthItem* item = Lookup(site);
    if (item == nullptr)
        return;
    mItems.RemoveItem(item);
    // Copied before the delete, since the name belongs to the item.
    const ZString fileName = item->Name();
    delete item;
    if (!fileName.IsEmpty())
        RemoveFile(fileName.String());
}

// Reads the record into a temporary item so that its credential is compared in readable form, the
// form the list holds. Named items already have their file and are skipped. Takes no lock itself.
FolderItem* BasicAuthFolder::FindItem(const ZMessage& attributes)
{
    BasicAuthItem record(mSettings.attributes, &mCipher);
    record.ReadMessageAttributes(const_cast<ZMessage*>(&attributes));
    for (int32 i = 0; i < mItems.CountItems(); i++) {
        BasicAuthItem* item = static_cast<BasicAuthItem*>(mItems.ItemAt(i));
        if (item->Name().IsEmpty() && item->Kind() == record.Kind() && item->User() == record.User() &&
            item->Auth() == record.Auth() && item->Realm() == record.Realm())
            return item;
    }
    return nullptr;
}

FolderItem* BasicAuthFolder::CreateFolderItem()
{
    return new BasicAuthItem(mSettings.attributes, &mCipher);
}

int32 BasicAuthFolder::CountCredentials()
{
    ZAutolock hold(mItemLocker);
    return mItems.CountItems();
}
