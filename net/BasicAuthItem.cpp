/*
 * Converts one credential between its readable form in memory and the protected form in a record
 * message. Save and ReadMessageAttributes must build the same Context, or a protected credential
 * will not open again.
 */
#include "net/BasicAuthItem.h"

#include "net/CredentialCipher.h"
#include "zel/app/ZMessage.h"

BasicAuthItem::BasicAuthItem(const BasicAuthAttributes& names, CredentialCipher* cipher)
    : mNames(names), mCipher(cipher)
{
}

// For an FTP item this gives "ftp", the key and the user on three lines. Changing the text would
// make records already written unreadable.
ZString BasicAuthItem::Context() const
{
    ZString context(mKind == CredentialKind::FTP ? "ftp" : "http");
    context << "\n" << mRealm << "\n" << mUser;
    return context;
}

void BasicAuthItem::ReadMessageAttributes(ZMessage* attributes)
{
    // Kind, realm and user are read before the credential, because Context is built from them.
    mKind = attributes->GetBool(mNames.ftp, false) ? CredentialKind::FTP : CredentialKind::HTTP;
    mUser = attributes->GetString(mNames.user, "");
    mRealm = attributes->GetString(mNames.realm, "");
    const char* stored = attributes->GetString(mNames.auth, "");
    mAuth = "";
    if (!CredentialCipher::IsProtected(stored))
        mAuth = stored;
    else if (mCipher->Reveal(stored, Context(), &mAuth) != Z_OK)
        mAuth = "";
}

status_t BasicAuthItem::Save(ZMessage& record) const
{
    record.MakeEmpty();
    ZString stored;
    if (!mAuth.IsEmpty()) {
        // Protecting comes before the first attribute is added, so a failure leaves the record
        // empty rather than half filled.
        const status_t status = mCipher->Protect(mAuth, Context(), &stored);
        if (status != Z_OK)
            return status;
    }
    record.AddBool(mNames.ftp, mKind == CredentialKind::FTP);
    if (!mUser.IsEmpty())
        record.AddString(mNames.user, mUser);
    if (!stored.IsEmpty())
        record.AddString(mNames.auth, stored);
    if (!mRealm.IsEmpty())
        record.AddString(mNames.realm, mRealm);
    return Z_OK;
}

void BasicAuthItem::Set(CredentialKind kind, const ZString& user, const ZString& auth, const ZString& realm)
{
    mKind = kind;
    mUser = user;
    mAuth = auth;
    mRealm = realm;
}
