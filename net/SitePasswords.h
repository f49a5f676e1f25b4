#pragma once
// The saved site passwords (gBasicAuthFolder) behind the transfers' password seam. Keys
// arrive as the transfers write them ("scheme://host:port realm") and are read back into
// the site they name, so that the dialog can show the host and whether the connection is
// secure. While the store is not running nothing is known: no credential, and FTP logs on
// anonymously through the transfer's own default.

#include "net/PasswordStore.h"

class SitePasswords : public PasswordStore {
public:
    bool Get(const char* key, const char* realm, ZString& credential) override;
    void Good(const char* key) override;
    void Bad(const char* key) override;
    // FTP credentials belong to the host on the FTP port (the seam names no port).
    bool GetFTP(const char* host, ZString& user, ZString& password, bool ask) override;
};
