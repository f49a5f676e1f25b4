/*
 * Turns the transfers' string keys into CredentialSite values and passes each request to
 * gBasicAuthFolder. A null folder or a key that FromKey rejects makes Get answer false and turns
 * Good and Bad into no-ops.
 */
#include "net/SitePasswords.h"

#include "net/BasicAuthFolder.h"

namespace {

constexpr int32 kFTPPort = 21;

}  // namespace

bool SitePasswords::Get(const char* key, const char*, ZString& credential)
{
    CredentialSite site;
    if (gBasicAuthFolder == nullptr || !CredentialSite::FromKey(key, &site))
        return false;
    // The output is overwritten even when nothing is stored; an empty credential counts as not
    // found. The realm argument is unused, since the key carries it.
    credential = gBasicAuthFolder->Get(site);
    return !credential.IsEmpty();
}

void SitePasswords::Good(const char* key)
{
    CredentialSite site;
    if (gBasicAuthFolder != nullptr && CredentialSite::FromKey(key, &site))
        gBasicAuthFolder->Good(site);
}

void SitePasswords::Bad(const char* key)
{
    CredentialSite site;
    if (gBasicAuthFolder != nullptr && CredentialSite::FromKey(key, &site))
        gBasicAuthFolder->Bad(site);
}

bool SitePasswords::GetFTP(const char* host, ZString& user, ZString& password, bool ask)
{
    if (gBasicAuthFolder == nullptr || host == nullptr)
        return false;
    CredentialSite site;
    site.kind = CredentialKind::FTP;
    site.host = host;
    site.port = kFTPPort;
    return gBasicAuthFolder->GetFTP(site, &user, &password, ask);
}
