#pragma once
// The saved site passwords: the user names and passwords that HTTP Basic authentication and
// FTP log-on need, kept as a watched folder of record files (one per saved credential) and
// mirrored in memory. A credential that is not known is asked for with the password dialog;
// it is written to the folder only when the user ticked "Remember password" and the server
// then accepted it (Good), and one the server refuses is forgotten, file and all (Bad).
//
// Credentials are keyed by what they are for: the scheme, host and port, and for HTTP the
// realm of the challenge. A credential is never offered to another key, nor an FTP one to
// HTTP or the other way round.
//
// The folder is listed on the thread "BasicAuth init" at start-up; lookups wait until that
// is done. Later changes of the folder reach the store as folder notices on the
// application's looper. The item list is guarded by the watcher's item lock; the dialog is
// opened without it.

#include "foundation/FolderWatcher.h"
#include "net/BasicAuthItem.h"
#include "net/CredentialCipher.h"
#include "net/PasswordDialog.h"
#include "zel/kernel/OS.h"

// What a credential is for.
struct CredentialSite {
    CredentialKind kind = CredentialKind::HTTP;
    bool secure = false;  // https (HTTP only)
    ZString host;
    int32 port = 0;
    ZString realm;  // the challenge's realm (HTTP only)

    // "http://host:port realm", "https://host:port realm" or "ftp://host:port", the host in
    // lower case.
    ZString Key() const;
    // The HTTP site a key of that form names (the host as written); false for any other text.
    static bool FromKey(const char* key, CredentialSite* site);
};

// Where the store keeps its files and what it calls them; the application fills it in (the
// texts are borrowed and must live as long as the store).
struct BasicAuthSettings {
    ZString folderPath;  // the folder of record files, made (private) when missing
    ZString keyFilePath;  // the key that protects the credentials, made when first needed
    const char* fileType = "";
    const char* appSignature = "";
    BasicAuthAttributes attributes{};
    // The FTP log-on used when the store has none and the user is not to be asked.
    const char* anonymousUser = "";
    const char* anonymousPassword = "";
};

class BasicAuthFolder : public FolderWatcher {
public:
    // At start-up: makes gBasicAuthFolder for the looper (the application, which hands it
    // the folder notices) and starts "BasicAuth init", which lists the folder.
    static status_t CreateFolderWatcher(ZLooper* looper, const BasicAuthSettings& settings);
    // At quit: waits for the listing to end and deletes gBasicAuthFolder.
    static void DeleteFolderWatcher();

    // The Basic credential for the site: a known one, else the user's answer to the dialog
    // (kept in memory, to be saved by Good when asked to). Empty when cancelled.
    ZString Get(const CredentialSite& site);
    // The FTP log-on for the site: a known one; else, when `ask`, the user's answer to the
    // dialog (false when cancelled); else the anonymous log-on.
    bool GetFTP(const CredentialSite& site, ZString* user, ZString* password, bool ask);
    // The server accepted the site's credential: write it when the user asked to.
    void Good(const CredentialSite& site);
    // The server refused it: forget it and delete its file.
    void Bad(const CredentialSite& site);

    // Called by Good just before a credential's file is written (tests force a refusal into
    // that moment with it); null for none.
    using WriteHook = void (*)(const CredentialSite& site);
    static void SetWriteHook(WriteHook hook);

    FolderItem* FindItem(const char* fileName) override { return FolderWatcher::FindItem(fileName); }
    // The item not yet written whose kind, user, credential and key are the record's: the
    // one whose file has just arrived.
    FolderItem* FindItem(const ZMessage& attributes) override;
    FolderItem* CreateFolderItem() override;

    // The credentials held in memory, saved or not.
    int32 CountCredentials();

    BasicAuthFolder(const ZEntry& folder, ZLooper* looper, const BasicAuthSettings& settings);
    ~BasicAuthFolder() override;

private:
    static status_t InitThread(void* data);
    void WaitForInit() const;
    // The first usable item for the site; callers hold mItemLocker.
    BasicAuthItem* Lookup(const CredentialSite& site);
    bool Known(const CredentialSite& site, ZString* user, ZString* auth);
    bool Ask(const CredentialSite& site, ZString* user, ZString* auth, bool* remember);
    void Append(const CredentialSite& site, const ZString& user, const ZString& auth, bool remember);

    BasicAuthSettings mSettings;
    CredentialCipher mCipher;
    sem_id mInitSem;
    thread_id mInitThread = -1;
};

extern BasicAuthFolder* gBasicAuthFolder;

// The Base64 encoding of the bytes into `out`, as a Basic credential carries them.
void Base64Str(const unsigned char* data, int length, ZString& out);
