#pragma once
// The seam between transfers and the saved site passwords. The password code installs its
// store at start-up; until then no credential is known and nobody is asked, so every 401
// ends as an unauthorised reply and FTP logs on anonymously.
//
// Keys: an HTTP credential belongs to the server's protection space, which the transfer
// writes as "scheme://host:port realm" (HTTPKey below); an FTP credential to the host name.

#include "zel/support/ZString.h"

class URLParser;

class PasswordStore {
public:
    virtual ~PasswordStore() = default;

    // The Basic credential (Base64 of "user:password") for the key: a saved one, or one the
    // user enters in the password dialog, which shows `realm`. False when there is none or the
    // user cancelled. May block the calling transfer thread while the dialog is open.
    virtual bool Get(const char* key, const char* realm, ZString& credential) = 0;
    // The server accepted the credential of the key: write it to disk if the user asked to.
    virtual void Good(const char* key) = 0;
    // The server refused the credential of the key again: forget it and delete its file.
    virtual void Bad(const char* key) = 0;
    // The FTP log-on for a host: a saved one; else, when `ask`, one the user enters (false when
    // cancelled); else the anonymous user and the configured default password.
    virtual bool GetFTP(const char* host, ZString& user, ZString& password, bool ask) = 0;

    // The key of the protection space of a URL and a challenge's realm.
    static ZString HTTPKey(const URLParser& url, const char* realm);

    // Not owned; null removes the store. It must outlive every transfer that can reach it.
    static void Install(PasswordStore* store);
    static PasswordStore* Installed();
};
