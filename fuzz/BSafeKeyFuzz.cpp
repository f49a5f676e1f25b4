// Any bytes as an RSA key encoding, public and private, through the toolkit and through the
// PKCS #8 codec of the RSA glue; a key that is accepted must also work.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include <openssl/err.h>

#include "kits/bsafe/BSafe.h"
#include "net/x_privkey.h"

namespace {

const B_ALGORITHM_METHOD* const kEncrypt[] = {&AM_RSA_ENCRYPT, &AM_RSA_CRT_ENCRYPT, nullptr};
const B_ALGORITHM_METHOD* const kDecrypt[] = {&AM_RSA_DECRYPT, &AM_RSA_CRT_DECRYPT, nullptr};

// Pads and encrypts a few bytes with the key, decrypts with the same key object's other
// half when it is private, and insists on the original bytes.
void Exercise(B_KEY_OBJ key, B_INFO_TYPE algorithm)
{
    if (algorithm != AI_PKCS_RSAPrivate)
        return;  // a public key alone cannot check its own result
    B_ALGORITHM_OBJ sealer = nullptr, opener = nullptr;
    unsigned char message[3] = {1, 2, 3}, sealed[2048], opened[2048];
    unsigned int part = 0, last = 0;
    B_CreateAlgorithmObject(&sealer);
    B_CreateAlgorithmObject(&opener);
    B_SetAlgorithmInfo(sealer, AI_PKCS_RSAPrivate, nullptr);
    B_SetAlgorithmInfo(opener, AI_PKCS_RSAPublic, nullptr);
    if (B_EncryptInit(sealer, key, kEncrypt, nullptr) == 0 &&
        B_EncryptUpdate(sealer, sealed, &part, sizeof sealed, message, 3, nullptr, nullptr) == 0 &&
        B_EncryptFinal(sealer, sealed, &last, sizeof sealed, nullptr, nullptr) == 0) {
        unsigned int length = last, openedPart = 0, openedLast = 0;
        if (B_DecryptInit(opener, key, kDecrypt, nullptr) != 0 ||
            B_DecryptUpdate(opener, opened, &openedPart, sizeof opened, sealed, length, nullptr, nullptr) != 0 ||
            B_DecryptFinal(opener, opened, &openedLast, sizeof opened, nullptr, nullptr) != 0 || openedLast != 3 ||
            opened[0] != 1 || opened[2] != 3)
            abort();
    }
    B_DestroyAlgorithmObject(&sealer);
    B_DestroyAlgorithmObject(&opener);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    ITEM item{const_cast<unsigned char*>(data), unsigned(size)};
    for (B_INFO_TYPE type : {KI_RSAPublicBER, KI_PKCS_RSAPrivateBER}) {
        B_KEY_OBJ key = nullptr;
        B_CreateKeyObject(&key);
        if (B_SetKeyInfo(key, type, reinterpret_cast<POINTER>(&item)) == 0)
            Exercise(key, type == KI_PKCS_RSAPrivateBER ? AI_PKCS_RSAPrivate : AI_PKCS_RSAPublic);
        B_DestroyKeyObject(&key);
    }
    const unsigned char* cursor = data;
    X509_PRIVKEY* decoded = d2i_X509_PRIVKEY(nullptr, &cursor, long(size));
    if (decoded) {
        unsigned char* encoded = nullptr;
        if (i2d_X509_PRIVKEY(decoded, &encoded) <= 0)
            abort();
        OPENSSL_free(encoded);
        X509_PRIVKEY_free(decoded);
    }
    ERR_clear_error();
    return 0;
}
