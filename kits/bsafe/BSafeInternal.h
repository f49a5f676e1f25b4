#pragma once
// The toolkit's objects and the pieces its units share; not for callers.

#include <openssl/bn.h>

#include "kits/bsafe/BSafe.h"

// The numbers of an RSA key; the private ones are null for a public key. Private numbers
// carry the constant-time flag.
struct RsaNumbers {
    BIGNUM* n;
    BIGNUM* e;
    BIGNUM* d;
    BIGNUM* p;
    BIGNUM* q;
    BIGNUM* dp;
    BIGNUM* dq;
    BIGNUM* qinv;
};

bool HasPrivateNumbers(const RsaNumbers& numbers);
// Copies every number present; false (and nothing kept) when memory ran out.
bool CopyRsaNumbers(RsaNumbers& to, const RsaNumbers& from);
// Wipes and frees every number and leaves all null.
void ClearRsaNumbers(RsaNumbers& numbers);
// Number of bytes of the modulus.
unsigned int ModulusBytes(const RsaNumbers& numbers);

struct BKeyObject {
    B_INFO_TYPE type;  // 0 until set
    ITEM der;          // the DER the key was set from, a copy of our own
    RsaNumbers numbers;
};

enum RsaDirection { kNoDirection, kEncrypting, kDecrypting };

struct BAlgorithmObject {
    B_INFO_TYPE type;  // 0 until set
    // RSA algorithms
    RsaDirection direction;
    RsaNumbers numbers;
    unsigned char* block;  // the input collected so far, one modulus in size
    unsigned int blockSize;
    unsigned int filled;
    // The random generator
    bool randomReady;
    bool seeded;
    unsigned char state[16];
    unsigned long long counter;
};

// Memory through the program's functions; every block is wiped before it is freed.
void* ToolkitAlloc(unsigned int size);
void ToolkitFree(void* block, unsigned int size);

bool ChooserHas(const B_ALGORITHM_METHOD* const* chooser, const B_ALGORITHM_METHOD& method);

// Reads a DER SubjectPublicKeyInfo or PKCS #8 PrivateKeyInfo of an rsaEncryption key into
// numbers and checks that they make a usable key. 0 or a BE_* status.
int ParsePublicKeyInfo(const unsigned char* der, unsigned int length, RsaNumbers& numbers);
int ParsePrivateKeyInfo(const unsigned char* der, unsigned int length, RsaNumbers& numbers);

// Fills output with bytes from a seeded random object; 0 or a BE_* status.
int DrawRandom(B_ALGORITHM_OBJ random, unsigned char* output, unsigned int length);
