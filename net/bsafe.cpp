// The RSA method table is the library's legacy interface, still the one through which its
// RSA keys do their arithmetic.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "net/bsafe.h"

#include <mutex>

#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "net/x_privkey.h"

namespace {

const char* const kFile = "bsafe";
constexpr int kSeedPieces = 16;
constexpr int kSeedPieceSize = 16;

// Queues one complete error record: ERR_new opens it, the debug call fills in the place, and
// ERR_set_error adds the code. The reason is usually a toolkit status passed on unchanged.
void PushError(const char* function, int reason, int line)
{
    ERR_new();
    ERR_set_debug(kFile, line, function);
    ERR_set_error(BSAFE_ErrorLibrary(), reason, nullptr);
}

// Replaces whatever the library's encoders queued by our one error.
void FailConversion(const char* function, int reason, int line)
{
    // The caller must have set a mark. Without one this would empty the whole queue, including
    // errors that were there before the conversion.
    ERR_pop_to_mark();
    PushError(function, reason, line);
}

// Puts DER into a toolkit key object, made here when none is given.
int SetToolkitKey(const char* function, const unsigned char* der, int length, B_INFO_TYPE type, B_KEY_OBJ* object)
{
    // Remembers whether the object was created here, so that a failure destroys only our own
    // object and leaves one supplied by the caller in place.
    bool made = false;
    int status = 0;
    if (!*object) {
        status = B_CreateKeyObject(object);
        made = status == 0;
    }
    ITEM item{const_cast<unsigned char*>(der), unsigned(length)};
    if (status == 0)
        status = B_SetKeyInfo(*object, type, reinterpret_cast<POINTER>(&item));
    if (status == 0)
        return 1;
    if (made)
        B_DestroyKeyObject(object);
    FailConversion(function, status, __LINE__);
    return 0;
}

// A random object seeded with 256 bytes from the library's generator.
int MakeRandom(B_ALGORITHM_OBJ* random)
{
    // A null-terminated list, as are the choosers for the RSA operations further down.
    static const B_ALGORITHM_METHOD* const kChooser[] = {&AM_MD5_RANDOM, nullptr};
    // On failure the object may already exist in *random; it is left for the caller, and
    // RunToolkit destroys it in its common cleanup.
    int status = B_CreateAlgorithmObject(random);
    if (status == 0)
        status = B_SetAlgorithmInfo(*random, AI_MD5Random, nullptr);
    if (status == 0)
        status = B_RandomInit(*random, kChooser, nullptr);
    unsigned char seed[kSeedPieceSize];
    for (int piece = 0; piece < kSeedPieces && status == 0; piece++) {
        // RAND_bytes reports success only with 1. Any other answer is turned into a toolkit
        // status, which ends the loop and reaches the error queue like other toolkit failures.
        if (RAND_bytes(seed, sizeof seed) != 1)
            status = BE_RANDOM_NOT_INITIALIZED;
        else
            status = B_RandomUpdate(*random, seed, sizeof seed, nullptr);
    }
    // The seed would let someone reproduce the padding bytes. OPENSSL_cleanse is used because a
    // plain memset of a buffer that is not read again may be optimised away.
    OPENSSL_cleanse(seed, sizeof seed);
    return status;
}

// What distinguishes one table entry from another, so that Run and RunToolkit can serve all four.
// The converter must produce the kind of key the algorithm expects: public with AI_PKCS_RSAPublic,
// private with AI_PKCS_RSAPrivate.
struct Operation {
    const char* name;
    int (*convert)(RSA*, B_KEY_OBJ*);
    B_INFO_TYPE algorithm;
    bool encrypting;  // encryptions pad with random bytes
    const B_ALGORITHM_METHOD* const* chooser;
    int (*fallback)(int, const unsigned char*, unsigned char*, RSA*, int);
};

int RunToolkit(const Operation& operation, int length, const unsigned char* from, unsigned char* to, RSA* key,
               B_KEY_OBJ keyObject)
{
    // Both start as null because the cleanup below runs whichever step failed. Each step is
    // guarded by status, so the first failure skips the rest and its code is the one reported.
    B_ALGORITHM_OBJ random = nullptr, rsa = nullptr;
    // A negative length must stop here, since the later cast to unsigned would make 4294967295 of
    // -1. A null input is accepted only with length 0.
    int status = length < 0 || (length > 0 && !from) ? BE_INPUT_LEN : 0;
    if (status == 0 && operation.encrypting)
        status = MakeRandom(&random);
    if (status == 0)
        status = B_CreateAlgorithmObject(&rsa);
    if (status == 0)
        status = B_SetAlgorithmInfo(rsa, operation.algorithm, nullptr);
    // The output can be as long as the modulus: 256 bytes for a 2048-bit key. The update call
    // takes its part of that room and the final call gets the remainder, so 0 bytes from the first
    // leave all 256 for the second.
    unsigned int room = unsigned(RSA_size(key)), part = 0, last = 0;
    if (status == 0)
        status = operation.encrypting ? B_EncryptInit(rsa, keyObject, operation.chooser, nullptr)
                                      : B_DecryptInit(rsa, keyObject, operation.chooser, nullptr);
    if (status == 0)
        status = operation.encrypting ? B_EncryptUpdate(rsa, to, &part, room, from, unsigned(length), random, nullptr)
                                      : B_DecryptUpdate(rsa, to, &part, room, from, unsigned(length), random, nullptr);
    if (status == 0)
        status = operation.encrypting ? B_EncryptFinal(rsa, to + part, &last, room - part, random, nullptr)
                                      : B_DecryptFinal(rsa, to + part, &last, room - part, random, nullptr);
    B_DestroyAlgorithmObject(&rsa);
    B_DestroyAlgorithmObject(&random);
    if (status != 0) {
        PushError(operation.name, status, __LINE__);
        return -1;
    }
    // The result is the sum of both calls, as either of them may have delivered the bytes.
    return int(part + last);
}

int Run(const Operation& operation, int length, const unsigned char* from, unsigned char* to, RSA* key, int padding)
{
    // Only PKCS #1 v1.5 padding goes to the toolkit. This test comes before any conversion, so
    // other paddings never need a toolkit key.
    if (padding != RSA_PKCS1_PADDING)
        return operation.fallback(length, from, to, key, padding);
    // Null makes the converter create a fresh object. It lives for this one operation and is
    // destroyed whether or not the operation succeeded, so no toolkit copy of the key is kept
    // between calls.
    B_KEY_OBJ keyObject = nullptr;
    if (!key || !operation.convert(key, &keyObject))
        return -1;
    int result = RunToolkit(operation, length, from, to, key, keyObject);
    B_DestroyKeyObject(&keyObject);
    return result;
}

const B_ALGORITHM_METHOD* const kPublicEncrypt[] = {&AM_RSA_ENCRYPT, nullptr};
const B_ALGORITHM_METHOD* const kPublicDecrypt[] = {&AM_RSA_DECRYPT, nullptr};
// The private lists also offer the methods that work with the Chinese remainder theorem, next to
// the plain ones.
const B_ALGORITHM_METHOD* const kPrivateEncrypt[] = {&AM_RSA_ENCRYPT, &AM_RSA_CRT_ENCRYPT, nullptr};
const B_ALGORITHM_METHOD* const kPrivateDecrypt[] = {&AM_RSA_DECRYPT, &AM_RSA_CRT_DECRYPT, nullptr};

int LibraryPublicEncrypt(int length, const unsigned char* from, unsigned char* to, RSA* key, int padding)
{
    // Takes the function straight from the library's own table. Calling RSA_public_encrypt instead
    // would go through the key's method, which is normally ours, and come back here without end.
    return RSA_meth_get_pub_enc(RSA_PKCS1_OpenSSL())(length, from, to, key, padding);
}

int LibraryPublicDecrypt(int length, const unsigned char* from, unsigned char* to, RSA* key, int padding)
{
    return RSA_meth_get_pub_dec(RSA_PKCS1_OpenSSL())(length, from, to, key, padding);
}

int LibraryPrivateEncrypt(int length, const unsigned char* from, unsigned char* to, RSA* key, int padding)
{
    return RSA_meth_get_priv_enc(RSA_PKCS1_OpenSSL())(length, from, to, key, padding);
}

int LibraryPrivateDecrypt(int length, const unsigned char* from, unsigned char* to, RSA* key, int padding)
{
    return RSA_meth_get_priv_dec(RSA_PKCS1_OpenSSL())(length, from, to, key, padding);
}

bool IsRsaEncryption(const ASN1_OBJECT* object)
{
    // The encodings read back below can name other algorithms; only plain rsaEncryption is
    // accepted, and a missing object counts as no match.
    return object && OBJ_obj2nid(object) == NID_rsaEncryption;
}

// The DER a key object holds, or null after pushing an error.
const ITEM* HeldDer(const char* function, B_KEY_OBJ object, B_INFO_TYPE type)
{
    // Both callers run this before they set their mark, so its error is pushed directly and not
    // through FailConversion. They treat the item as borrowed and do not free it.
    POINTER info = nullptr;
    int status = B_GetKeyInfo(&info, object, type);
    if (status != 0)
        PushError(function, status, __LINE__);
    return status == 0 ? reinterpret_cast<const ITEM*>(info) : nullptr;
}

// Ends a decoding begun with a mark on the error queue: 1, or 0 with our one error.
int FinishDecoding(const char* function, bool ok)
{
    if (!ok) {
        FailConversion(function, BE_BER_ENCODING, __LINE__);
        return 0;
    }
    // Removes the mark but not the errors. A mark left behind could make a later ERR_pop_to_mark
    // stop at the wrong place.
    ERR_clear_last_mark();
    return 1;
}

}  // namespace

int BSAFE_ErrorLibrary()
{
    // The code is taken once, on the first call, and then stays the same; initialisation of a
    // local static is safe with several threads.
    static const int library = [] {
        int code = ERR_get_next_error_library();
        // Static because the library keeps pointers to these entries. Reason 0 names the library
        // itself and the zero entry ends the list; the single reasons get no text.
        static ERR_STRING_DATA names[] = {{ERR_PACK(code, 0, 0), "BSAFE RSA toolkit"}, {0, nullptr}};
        ERR_load_strings(code, names);
        return code;
    }();
    return library;
}

const RSA_METHOD* RSA_PKCS1_BSAFE()
{
    // Built on first use and never freed, since keys keep a pointer to their method. If
    // RSA_meth_new fails, null is remembered and returned from then on.
    static RSA_METHOD* method = [] {
        RSA_METHOD* made = RSA_meth_new("BSAFE PKCS#1 RSA", 0);
        if (made) {
            RSA_meth_set_pub_enc(made, BSAFE_public_encrypt);
            RSA_meth_set_pub_dec(made, BSAFE_public_decrypt);
            RSA_meth_set_priv_enc(made, BSAFE_private_encrypt);
            RSA_meth_set_priv_dec(made, BSAFE_private_decrypt);
            // The library's own operations, to which other paddings go, do their arithmetic
            // through the key's table: give them the library's.
            RSA_meth_set_mod_exp(made, RSA_meth_get_mod_exp(RSA_PKCS1_OpenSSL()));
            RSA_meth_set_bn_mod_exp(made, RSA_meth_get_bn_mod_exp(RSA_PKCS1_OpenSSL()));
            // Those operations cache Montgomery tables in the key; the library's finish frees
            // them when the key goes (without it every such key leaked them).
            RSA_meth_set_init(made, RSA_meth_get_init(RSA_PKCS1_OpenSSL()));
            RSA_meth_set_finish(made, RSA_meth_get_finish(RSA_PKCS1_OpenSSL()));
        }
        return made;
    }();
    return method;
}

void BSAFE_InstallDefaultMethod()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Without a table the library simply keeps its present default method. Threads arriving
        // during the first call wait until it is finished.
        if (const RSA_METHOD* method = RSA_PKCS1_BSAFE())
            RSA_set_default_method(method);
    });
}

int BSAFE_public_encrypt(int length, const unsigned char* from, unsigned char* to, RSA* key, int padding)
{
    // Input is encrypted with the public key, so the encrypting flag makes RunToolkit prepare a
    // random object before the operation.
    static const Operation kOperation{"BSAFE_public_encrypt", BSAFE_Public_ravu2bsafe, AI_PKCS_RSAPublic, true,
                                      kPublicEncrypt, LibraryPublicEncrypt};
    return Run(kOperation, length, from, to, key, padding);
}

int BSAFE_public_decrypt(int length, const unsigned char* from, unsigned char* to, RSA* key, int padding)
{
    // Recovers what a private key encrypted, as when a signature is checked. It needs the same
    // public key object as encryption, but no random object.
    static const Operation kOperation{"BSAFE_public_decrypt", BSAFE_Public_ravu2bsafe, AI_PKCS_RSAPublic, false,
                                      kPublicDecrypt, LibraryPublicDecrypt};
    return Run(kOperation, length, from, to, key, padding);
}

int BSAFE_private_encrypt(int length, const unsigned char* from, unsigned char* to, RSA* key, int padding)
{
    // The signing direction: the encrypt calls of the toolkit, but with a private key object and
    // the private algorithm.
    static const Operation kOperation{"BSAFE_private_encrypt", BSAFE_Private_ravu2bsafe, AI_PKCS_RSAPrivate, true,
                                      kPrivateEncrypt, LibraryPrivateEncrypt};
    return Run(kOperation, length, from, to, key, padding);
}

int BSAFE_private_decrypt(int length, const unsigned char* from, unsigned char* to, RSA* key, int padding)
{
    static const Operation kOperation{"BSAFE_private_decrypt", BSAFE_Private_ravu2bsafe, AI_PKCS_RSAPrivate, false,
                                      kPrivateDecrypt, LibraryPrivateDecrypt};
    return Run(kOperation, length, from, to, key, padding);
}

int BSAFE_Public_ravu2bsafe(RSA* key, B_KEY_OBJ* object)
{
    static const char* const kName = "BSAFE_Public_ravu2bsafe";
    if (!key || !object) {
        PushError(kName, BE_KEY_OBJ, __LINE__);
        return 0;
    }
    // From here on each path must either pop to this mark, through FailConversion, or clear it
    // after success.
    ERR_set_mark();
    unsigned char* keyDer = nullptr;
    // With a null pointer passed in, the library allocates the buffer itself. This DER holds only
    // modulus and exponent; the code below wraps it with an algorithm identifier, which is the
    // form handed over as KI_RSAPublicBER.
    int keyLength = i2d_RSAPublicKey(key, &keyDer);
    X509_PUBKEY* info = keyLength > 0 ? X509_PUBKEY_new() : nullptr;
    bool set = info && X509_PUBKEY_set0_param(info, OBJ_nid2obj(NID_rsaEncryption), V_ASN1_NULL, nullptr, keyDer,
                                              keyLength);
    if (!set)
        OPENSSL_free(keyDer);  // otherwise the info owns it
    unsigned char* der = nullptr;
    int length = set ? i2d_X509_PUBKEY(info, &der) : -1;
    X509_PUBKEY_free(info);
    int result = 0;
    // The reason tells the two stages apart: BE_BER_ENCODING when the key itself could not be
    // encoded, a memory failure when it could but the wrapping did not work.
    if (length <= 0)
        FailConversion(kName, keyLength > 0 ? ERR_R_MALLOC_FAILURE : BE_BER_ENCODING, __LINE__);
    else if ((result = SetToolkitKey(kName, der, length, KI_RSAPublicBER, object)) == 1)
        ERR_clear_last_mark();
    OPENSSL_free(der);
    return result;
}

int BSAFE_Private_ravu2bsafe(RSA* key, B_KEY_OBJ* object)
{
    static const char* const kName = "BSAFE_Private_ravu2bsafe";
    if (!key || !object) {
        PushError(kName, BE_KEY_OBJ, __LINE__);
        return 0;
    }
    ERR_set_mark();
    unsigned char* keyDer = nullptr;
    // A key without its private exponent is not even tried. It gets -1, which skips all the
    // building below and ends as BE_BER_ENCODING.
    int keyLength = RSA_get0_d(key) ? i2d_RSAPrivateKey(key, &keyDer) : -1;
    X509_PRIVKEY* info = keyLength > 0 ? X509_PRIVKEY_new() : nullptr;
    // Builds the wrapper around the key: version 0, the rsaEncryption identifier with a NULL
    // parameter, and the key's DER as an octet string.
    bool set = info && ASN1_INTEGER_set(info->version, 0) &&
               X509_ALGOR_set0(info->algor, OBJ_nid2obj(NID_rsaEncryption), V_ASN1_NULL, nullptr) &&
               ASN1_OCTET_STRING_set(info->pkey, keyDer, keyLength);
    // The octet string has its own copy, so unlike in the public conversion this buffer is freed
    // on success as well. It holds the private key and is therefore wiped first.
    if (keyLength > 0)
        OPENSSL_clear_free(keyDer, size_t(keyLength));
    unsigned char* der = nullptr;
    int length = set ? i2d_X509_PRIVKEY(info, &der) : -1;
    X509_PRIVKEY_free(info);
    int result = 0;
    if (length <= 0)
        FailConversion(kName, keyLength > 0 ? ERR_R_MALLOC_FAILURE : BE_BER_ENCODING, __LINE__);
    else if ((result = SetToolkitKey(kName, der, length, KI_PKCS_RSAPrivateBER, object)) == 1)
        ERR_clear_last_mark();
    // The finished encoding contains the private key too, so it is also wiped before it is freed.
    if (length > 0)
        OPENSSL_clear_free(der, size_t(length));
    return result;
}

int BSAFE_Public_bsafe2ravu(B_KEY_OBJ object, RSA** key)
{
    static const char* const kName = "BSAFE_Public_bsafe2ravu";
    const ITEM* item = HeldDer(kName, object, KI_RSAPublicBER);
    if (!item)
        return 0;
    ERR_set_mark();
    // Decoding moves the pointer it is given forward, so it works on a copy and the item keeps its
    // start.
    const unsigned char* cursor = item->data;
    X509_PUBKEY* decoded = d2i_X509_PUBKEY(nullptr, &cursor, long(item->len));
    ASN1_OBJECT* algorithm = nullptr;
    const unsigned char* keyDer = nullptr;
    int keyLength = 0;
    // The order matters: the algorithm is checked before the inner bytes are read as an RSA key.
    // keyDer points into decoded, which must therefore live until d2i_RSAPublicKey is done.
    bool ok = decoded && X509_PUBKEY_get0_param(&algorithm, &keyDer, &keyLength, nullptr, decoded) &&
              IsRsaEncryption(algorithm) && d2i_RSAPublicKey(key, &keyDer, keyLength);
    X509_PUBKEY_free(decoded);
    return FinishDecoding(kName, ok);
}

int BSAFE_Private_bsafe2ravu(B_KEY_OBJ object, RSA** key)
{
    static const char* const kName = "BSAFE_Private_bsafe2ravu";
    const ITEM* item = HeldDer(kName, object, KI_PKCS_RSAPrivateBER);
    if (!item)
        return 0;
    ERR_set_mark();
    const unsigned char* cursor = item->data;
    X509_PRIVKEY* decoded = d2i_X509_PRIVKEY(nullptr, &cursor, long(item->len));
    const ASN1_OBJECT* algorithm = nullptr;
    // Skipped when decoding failed, which leaves algorithm null; the tests below then end in
    // failure without touching decoded.
    if (decoded)
        X509_ALGOR_get0(&algorithm, nullptr, nullptr, decoded->algor);
    const unsigned char* keyDer = decoded ? ASN1_STRING_get0_data(decoded->pkey) : nullptr;
    bool ok = decoded && IsRsaEncryption(algorithm) &&
              d2i_RSAPrivateKey(key, &keyDer, ASN1_STRING_length(decoded->pkey));
    // Freed only now because keyDer points into its octet string.
    X509_PRIVKEY_free(decoded);
    return FinishDecoding(kName, ok);
}
