#pragma once
// The PKCS #8 PrivateKeyInfo structure, for handing RSA private keys to the RSA toolkit:
// SEQUENCE { version INTEGER, algorithm AlgorithmIdentifier, privateKey OCTET STRING,
// attributes [0] IMPLICIT SET OF Attribute OPTIONAL }. Its DER is exactly that of PKCS #8.
// Freeing wipes the private key bytes first.

#include <openssl/asn1.h>
#include <openssl/x509.h>

struct X509_privkey_st {
    ASN1_INTEGER* version;
    X509_ALGOR* algor;
    ASN1_OCTET_STRING* pkey;
    STACK_OF(X509_ATTRIBUTE) * attributes;  // null when there are none
};
typedef struct X509_privkey_st X509_PRIVKEY;

// A new structure with empty fields; null after pushing an error (ASN.1 library, reason
// "malloc failure", file "x_privkey").
X509_PRIVKEY* X509_PRIVKEY_new();
void X509_PRIVKEY_free(X509_PRIVKEY* key);
// The library's usual i2d and d2i contracts; a failed decoding pushes one more error (ASN.1
// library, reason "nested asn1 error", file "x_privkey") after the decoder's own.
int i2d_X509_PRIVKEY(const X509_PRIVKEY* key, unsigned char** out);
X509_PRIVKEY* d2i_X509_PRIVKEY(X509_PRIVKEY** key, const unsigned char** in, long length);
