#pragma once
// The RSA toolkit: key objects made from DER key encodings, PKCS #1 v1.5 RSA encryption
// and decryption (block types 1 and 2), and an MD5-based random generator, driven through
// opaque objects and "chooser" lists of the methods a caller allows.
//
// Every call answers 0 or one of the BE_* statuses below; no call throws or aborts on bad
// input. All of the toolkit's own memory is taken and given back through the T_* functions,
// which the program supplies; every block is wiped before it is given back, because key
// objects and algorithm objects hold key material.
//
// An object is used by one thread at a time. Arithmetic runs on the TLS library's big
// numbers; private-key operations use constant-time modular exponentiation with the
// Chinese remainder theorem and check their result before answering it.

#include <cstddef>

typedef unsigned char* POINTER;

// A byte string handed in or out: data is borrowed in both directions.
struct ITEM {
    unsigned char* data;
    unsigned int len;
};

// Lets a caller interrupt long operations; this toolkit's operations are short and ignore it.
typedef void* A_SURRENDER_CTX;

typedef struct BKeyObject* B_KEY_OBJ;
typedef struct BAlgorithmObject* B_ALGORITHM_OBJ;

// What a key or an algorithm object is set to.
enum B_INFO_TYPE {
    KI_RSAPublicBER = 1,     // key: ITEM with a DER SubjectPublicKeyInfo (rsaEncryption)
    KI_PKCS_RSAPrivateBER,   // key: ITEM with a DER PKCS #8 PrivateKeyInfo (rsaEncryption)
    AI_PKCS_RSAPublic,       // algorithm: PKCS #1 v1.5 with the public key
    AI_PKCS_RSAPrivate,      // algorithm: PKCS #1 v1.5 with the private key
    AI_MD5Random,            // algorithm: MD5-based random generator
};

// One method a caller allows; a chooser is a list of them that ends with a null entry.
struct B_ALGORITHM_METHOD {
    const char* name;
};
typedef const B_ALGORITHM_METHOD* const B_ALGORITHM_CHOOSER[];

extern const B_ALGORITHM_METHOD AM_RSA_ENCRYPT;      // public-key RSA operation, either direction
extern const B_ALGORITHM_METHOD AM_RSA_DECRYPT;
extern const B_ALGORITHM_METHOD AM_RSA_CRT_ENCRYPT;  // private-key RSA operation through CRT
extern const B_ALGORITHM_METHOD AM_RSA_CRT_DECRYPT;
extern const B_ALGORITHM_METHOD AM_MD5_RANDOM;

// Statuses.
enum {
    BE_ALGORITHM_INFO = 0x0201,           // unknown algorithm info type
    BE_ALGORITHM_NOT_INITIALIZED = 0x0202,// update or final before init, or of the other direction
    BE_ALGORITHM_NOT_SET = 0x0203,        // the object has no algorithm yet
    BE_ALGORITHM_OBJ = 0x0204,            // null or already set object
    BE_ALLOC = 0x0206,                    // out of memory
    BE_BER_ENCODING = 0x0207,             // key DER is malformed or not rsaEncryption
    BE_INPUT_DATA = 0x0208,               // decrypted block badly padded, or input not below the modulus
    BE_INPUT_LEN = 0x0209,                // too much (or, at final, too little) input
    BE_KEY_INFO = 0x020a,                 // key info type unknown or not held by the key
    BE_KEY_LEN = 0x020b,                  // modulus size outside what the toolkit accepts
    BE_KEY_OBJ = 0x020c,                  // null key object, or key without what the operation needs
    BE_METHOD_NOT_IN_CHOOSER = 0x020d,    // the chooser lacks a method the operation needs
    BE_OUTPUT_LEN = 0x020e,               // output buffer too small
    BE_RANDOM_NOT_INITIALIZED = 0x020f,   // random object not initialised or never seeded
    BE_RANDOM_OBJ = 0x0210,               // no random object where padding needs one
    BE_KEY_CHECK = 0x0211,                // the private key's parts do not agree with each other
    BE_FAULT = 0x0212,                    // a private-key result failed its own check
};

// Bounds on the modulus, in bits.
constexpr int kBSafeMinModulusBits = 256;
constexpr int kBSafeMaxModulusBits = 16384;

int B_CreateKeyObject(B_KEY_OBJ* key);
void B_DestroyKeyObject(B_KEY_OBJ* key);  // wipes and frees, sets *key to null
// info is an ITEM* with the DER; the key keeps its own copy.
int B_SetKeyInfo(B_KEY_OBJ key, B_INFO_TYPE type, POINTER info);
// *info becomes an ITEM* owned by the key (valid until it is destroyed) with the DER it holds.
int B_GetKeyInfo(POINTER* info, B_KEY_OBJ key, B_INFO_TYPE type);

int B_CreateAlgorithmObject(B_ALGORITHM_OBJ* algorithm);
void B_DestroyAlgorithmObject(B_ALGORITHM_OBJ* algorithm);
// info is unused by the info types above and may be null.
int B_SetAlgorithmInfo(B_ALGORITHM_OBJ algorithm, B_INFO_TYPE type, POINTER info);

int B_RandomInit(B_ALGORITHM_OBJ random, B_ALGORITHM_CHOOSER chooser, A_SURRENDER_CTX* surrender);
int B_RandomUpdate(B_ALGORITHM_OBJ random, const unsigned char* input, unsigned int length,
                   A_SURRENDER_CTX* surrender);
int B_GenerateRandomBytes(B_ALGORITHM_OBJ random, unsigned char* output, unsigned int length,
                          A_SURRENDER_CTX* surrender);

// Encryption pads (block type 2 with the public key, which needs a seeded random object;
// block type 1 with the private key) and produces one modulus-sized block at final.
// Decryption takes one modulus-sized block and produces the unpadded data at final.
// Update collects input and produces no output; *outputLength is always set.
int B_EncryptInit(B_ALGORITHM_OBJ algorithm, B_KEY_OBJ key, B_ALGORITHM_CHOOSER chooser,
                  A_SURRENDER_CTX* surrender);
int B_EncryptUpdate(B_ALGORITHM_OBJ algorithm, unsigned char* output, unsigned int* outputLength,
                    unsigned int maxOutput, const unsigned char* input, unsigned int inputLength,
                    B_ALGORITHM_OBJ random, A_SURRENDER_CTX* surrender);
int B_EncryptFinal(B_ALGORITHM_OBJ algorithm, unsigned char* output, unsigned int* outputLength,
                   unsigned int maxOutput, B_ALGORITHM_OBJ random, A_SURRENDER_CTX* surrender);
int B_DecryptInit(B_ALGORITHM_OBJ algorithm, B_KEY_OBJ key, B_ALGORITHM_CHOOSER chooser,
                  A_SURRENDER_CTX* surrender);
int B_DecryptUpdate(B_ALGORITHM_OBJ algorithm, unsigned char* output, unsigned int* outputLength,
                    unsigned int maxOutput, const unsigned char* input, unsigned int inputLength,
                    B_ALGORITHM_OBJ random, A_SURRENDER_CTX* surrender);
int B_DecryptFinal(B_ALGORITHM_OBJ algorithm, unsigned char* output, unsigned int* outputLength,
                   unsigned int maxOutput, B_ALGORITHM_OBJ random, A_SURRENDER_CTX* surrender);

// Supplied by the program: the toolkit's only way to memory.
extern "C" {
POINTER T_malloc(unsigned int size);
POINTER T_realloc(POINTER block, unsigned int size);
void T_free(POINTER block);
void T_memset(POINTER block, int value, unsigned int length);
void T_memcpy(POINTER to, const unsigned char* from, unsigned int length);
void T_memmove(POINTER to, const unsigned char* from, unsigned int length);
int T_memcmp(const unsigned char* first, const unsigned char* second, unsigned int length);
}
