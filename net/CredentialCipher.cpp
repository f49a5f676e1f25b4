/*
 * Encrypts credentials into printable text and opens them again, with one key per object. Protect
 * and Reveal take the lock, have LoadKey fetch the key into mKey once, and leave the cryptography
 * to Seal and Open. Only Protect may cause a key file to be made; the file is then read back, so
 * ReadKeyFile is the one place that fills mKey. The working copies of a new key and of decrypted
 * text are wiped after use.
 */
#include "net/CredentialCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <vector>

#include "zel/storage/ZDirectory.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZPath.h"
#include "zel/storage/ZStagedFile.h"
#include "zel/support/Base64.h"
#include "zel/support/DataIO.h"

namespace {

constexpr char kPrefix[] = "gcm1:";
// Must equal the size of mKey, which ReadKeyFile fills with this many bytes.
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr mode_t kKeyFileMode = 0600;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext NewContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

bool Seal(const unsigned char* key, const ZString& plain, const ZString& context, std::vector<unsigned char>& out)
{
    // One buffer holds nonce, body and tag in turn: a 5-byte credential takes 12 + 5 + 16 = 33
    // bytes, as GCM adds no padding.
    out.assign(kNonceSize + size_t(plain.Length()) + kTagSize, 0);
    unsigned char* nonce = out.data();
    unsigned char* body = nonce + kNonceSize;
    unsigned char* tag = body + plain.Length();
    CipherContext cipher = NewContext();
    int length = 0;
    // A fresh nonce per call is essential: GCM loses its protection when a nonce repeats under one
    // key. The first update has no output buffer, which makes the context authenticated data: it
    // shapes the tag but is not stored.
    return cipher && RAND_bytes(nonce, int(kNonceSize)) == 1 &&
           EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
           EVP_EncryptUpdate(cipher.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(context.String()),
                             context.Length()) == 1 &&
           EVP_EncryptUpdate(cipher.get(), body, &length, reinterpret_cast<const unsigned char*>(plain.String()),
                             plain.Length()) == 1 &&
           EVP_EncryptFinal_ex(cipher.get(), body + length, &length) == 1 &&
           EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), tag) == 1;
}

bool Open(const unsigned char* key, const std::vector<unsigned char>& sealed, const ZString& context, ZString* plain)
{
    // Fewer than 28 bytes cannot hold nonce and tag, and bodyLength would go below zero.
    if (sealed.size() < kNonceSize + kTagSize)
        return false;
    const unsigned char* nonce = sealed.data();
    const unsigned char* body = nonce + kNonceSize;
    const int bodyLength = int(sealed.size() - kNonceSize - kTagSize);
    std::vector<unsigned char> tag(body + bodyLength, body + bodyLength + kTagSize);
    // The spare byte keeps the buffer non-empty when the body has no bytes.
    std::vector<unsigned char> text(size_t(bodyLength) + 1, 0);
    CipherContext cipher = NewContext();
    int length = 0;
    int finalLength = 0;
    // The tag is checked only in the final call, so the text counts as unverified until every step
    // has succeeded; otherwise plain stays untouched.
    const bool opened =
        cipher && EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
        EVP_DecryptUpdate(cipher.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(context.String()),
                          context.Length()) == 1 &&
        EVP_DecryptUpdate(cipher.get(), text.data(), &length, body, bodyLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(cipher.get(), text.data() + length, &finalLength) == 1;
    // A credential holds no NUL; one that does was not written by us.
    const bool whole = opened && memchr(text.data(), 0, size_t(bodyLength)) == nullptr;
    if (whole)
        plain->SetTo(reinterpret_cast<const char*>(text.data()), bodyLength);
    OPENSSL_cleanse(text.data(), text.size());
    return whole;
}

}  // namespace

CredentialCipher::CredentialCipher(const char* keyFilePath) : mKeyFilePath(keyFilePath != nullptr ? keyFilePath : "")
{
}

CredentialCipher::~CredentialCipher()
{
    OPENSSL_cleanse(mKey, sizeof(mKey));
}

bool CredentialCipher::IsProtected(const char* stored)
{
    return strncmp(stored, kPrefix, strlen(kPrefix)) == 0;
}

status_t CredentialCipher::ReadKeyFile()
{
    ZFile file(mKeyFilePath.c_str(), Z_READ_ONLY);
    status_t status = file.InitCheck();
    off_t_z size = 0;
    if (status == Z_OK)
        status = file.GetSize(&size);
    if (status != Z_OK)
        return status;
    // A short read may leave part of mKey filled, but mHaveKey stays false and the next call reads
    // the file again.
    if (size != off_t_z(kKeySize) || file.ReadAt(0, mKey, kKeySize) != ssize_t(kKeySize))
        return Z_BAD_DATA;
    mHaveKey = true;
    return Z_OK;
}

status_t CredentialCipher::CreateKeyFile()
{
    unsigned char key[kKeySize];
    if (RAND_bytes(key, int(kKeySize)) != 1)
        return Z_ERROR;
    ZPath folder;
    status_t status = ZPath(mKeyFilePath.c_str()).GetParent(&folder);
    if (status == Z_OK)
        status = create_directory(folder.Path(), 0700);
    ZStagedFile staged;
    if (status == Z_OK)
        status = staged.SetTo(mKeyFilePath.c_str(), kKeyFileMode);
    if (status == Z_OK)
        status = staged.WriteAll(key, kKeySize);
    // Without overwriting: replacing a key would make whatever was protected with it unreadable.
    if (status == Z_OK)
        status = staged.Commit(ZClobber::No);
    OPENSSL_cleanse(key, sizeof(key));
    // Another process may have made it meanwhile: theirs is the key.
    return status == Z_OK || status == Z_FILE_EXISTS ? ReadKeyFile() : status;
}

// The caller holds mLock, which guards mKey and mHaveKey. An existing file that cannot be read or
// has the wrong size is reported and does not lead to a new key, even with create set.
status_t CredentialCipher::LoadKey(bool create)
{
    if (mHaveKey)
        return Z_OK;
    if (mKeyFilePath.empty())
        return Z_NO_INIT;
    const status_t status = ReadKeyFile();
    if ((status == Z_ENTRY_NOT_FOUND || status == Z_FILE_NOT_FOUND) && create)
        return CreateKeyFile();
    return status;
}

status_t CredentialCipher::Protect(const ZString& plain, const ZString& context, ZString* stored)
{
    std::lock_guard<std::mutex> hold(mLock);
    status_t status = LoadKey(true);
    std::vector<unsigned char> sealed;
    if (status == Z_OK && !Seal(mKey, plain, context, sealed))
        status = Z_ERROR;
    // On failure stored keeps its old value.
    if (status != Z_OK)
        return status;
    *stored = kPrefix;
    *stored << EncodeBase64(sealed.data(), sealed.size());
    return Z_OK;
}

status_t CredentialCipher::Reveal(const char* stored, const ZString& context, ZString* plain)
{
    if (!IsProtected(stored))
        return Z_BAD_DATA;
    std::lock_guard<std::mutex> hold(mLock);
    // A key made now could not open existing text, so none is created.
    status_t status = LoadKey(false);
    if (status != Z_OK)
        return status;
    ZMallocIO bytes;
    if (DecodeBase64(stored + strlen(kPrefix), bytes) != Z_OK)
        return Z_BAD_DATA;
    const unsigned char* data = static_cast<const unsigned char*>(bytes.Buffer());
    const std::vector<unsigned char> sealed(data, data + bytes.BufferLength());
    return Open(mKey, sealed, context, plain) ? Z_OK : Z_BAD_DATA;
}
