#pragma once
// Keeps saved credentials unreadable at rest: AES-256-GCM under a key that belongs to the
// user, held in a key file of its own (mode 0600, made with fresh random bytes the first
// time a credential is protected). A protected text is
//     "gcm1:" Base64(12-byte nonce | cipher text | 16-byte tag)
// and is bound to a context (what the credential is for), so that it cannot be moved to
// another site's record and still open.

#include <mutex>
#include <string>

#include "zel/support/Errors.h"
#include "zel/support/ZString.h"

class CredentialCipher {
public:
    explicit CredentialCipher(const char* keyFilePath);
    ~CredentialCipher();
    CredentialCipher(const CredentialCipher&) = delete;
    CredentialCipher& operator=(const CredentialCipher&) = delete;

    // Whether a stored text is in protected form (rather than an older readable one).
    static bool IsProtected(const char* stored);

    // Makes the key file when there is none. A key file of the wrong size is Z_BAD_DATA and
    // is never replaced, since credentials protected with it would be lost.
    status_t Protect(const ZString& plain, const ZString& context, ZString* stored);
    // Z_BAD_DATA for a text that was changed, protected for another context or with
    // another key; no key file is Z_ENTRY_NOT_FOUND.
    status_t Reveal(const char* stored, const ZString& context, ZString* plain);

private:
    status_t LoadKey(bool create);
    status_t ReadKeyFile();
    status_t CreateKeyFile();

    std::string mKeyFilePath;
    std::mutex mLock;
    unsigned char mKey[32] = {};
    bool mHaveKey = false;
};
