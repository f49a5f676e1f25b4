#pragma once
// One saved site credential, as the password store keeps it in memory and as one record
// file of its folder holds it. The credential is readable only in memory: in the file it is
// kept protected (CredentialCipher), bound to the record's kind, key and user.

#include "foundation/FolderItem.h"
#include "net/PasswordDialog.h"
#include "zel/support/ZString.h"

class CredentialCipher;
class ZMessage;

// The names of the record file's attributes.
struct BasicAuthAttributes {
    const char* ftp;    // bool
    const char* user;   // string, written when not empty
    const char* auth;   // string, protected, written when not empty
    const char* realm;  // string: the key, written when not empty
};

class BasicAuthItem : public FolderItem {
public:
    // Borrows both; they outlive the item.
    BasicAuthItem(const BasicAuthAttributes& names, CredentialCipher* cipher);

    // The four attributes; missing strings become "". An auth attribute that does not open
    // (changed, moved from another record, another user's key) leaves the item without a
    // credential; one found in readable form, from an older file, is taken as it is.
    void ReadMessageAttributes(ZMessage* attributes) override;
    // The record to write, the credential protected; fails when it cannot be protected.
    status_t Save(ZMessage& record) const;

    void Set(CredentialKind kind, const ZString& user, const ZString& auth, const ZString& realm);

    CredentialKind Kind() const { return mKind; }
    // The key: the scheme, host, port and (for HTTP) realm the credential is for.
    const ZString& Realm() const { return mRealm; }
    const ZString& User() const { return mUser; }
    // HTTP: the Basic credential (Base64 of user, ':' and password); FTP: the password.
    const ZString& Auth() const { return mAuth; }
    void ShouldSave(bool save) { mSave = save; }
    bool ShouldSave() const { return mSave; }

private:
    ZString Context() const;

    const BasicAuthAttributes& mNames;
    CredentialCipher* mCipher;
    CredentialKind mKind = CredentialKind::HTTP;
    ZString mUser;
    ZString mAuth;
    ZString mRealm;
    bool mSave = false;
};
