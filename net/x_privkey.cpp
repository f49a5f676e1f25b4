/*
 * Describes the private key record once as an ASN.1 item and lets that description drive
 * allocation, freeing, encoding and decoding, so the public functions mostly cast and call the
 * library's generic routines. A callback tied to the item clears the key octets when a record is
 * freed. Failed allocation and failed decoding each add an error entry naming this code.
 */
#include "net/x_privkey.h"

#include <openssl/asn1t.h>
#include <openssl/err.h>

namespace {

const char* const kFile = "x_privkey";

void PushError(const char* function, int reason, int line)
{
    // ERR_new opens the entry that the next two calls fill in, so it has to come first.
    ERR_new();
    ERR_set_debug(kFile, line, function);
    ERR_set_error(ERR_LIB_ASN1, reason, nullptr);
}

// The private key bytes never outlive the structure.
int WipeOnFree(int operation, ASN1_VALUE** value, const ASN1_ITEM*, void*)
{
    X509_PRIVKEY* key = value ? reinterpret_cast<X509_PRIVKEY*>(*value) : nullptr;
    // Other operations reach this callback too. Only the step before freeing will do, since
    // afterwards the octets are gone.
    if (operation == ASN1_OP_FREE_PRE && key && key->pkey && ASN1_STRING_length(key->pkey) > 0)
        OPENSSL_cleanse(const_cast<unsigned char*>(ASN1_STRING_get0_data(key->pkey)), ASN1_STRING_length(key->pkey));
    // Zero would tell the library that the operation failed.
    return 1;
}

}  // namespace

ASN1_SEQUENCE_cb(X509_PRIVKEY, WipeOnFree) = {
    ASN1_SIMPLE(X509_PRIVKEY, version, ASN1_INTEGER),
    ASN1_SIMPLE(X509_PRIVKEY, algor, X509_ALGOR),
    ASN1_SIMPLE(X509_PRIVKEY, pkey, ASN1_OCTET_STRING),
    ASN1_IMP_SET_OF_OPT(X509_PRIVKEY, attributes, X509_ATTRIBUTE, 0),
} ASN1_SEQUENCE_END_cb(X509_PRIVKEY, X509_PRIVKEY)

X509_PRIVKEY* X509_PRIVKEY_new()
{
    auto* key = reinterpret_cast<X509_PRIVKEY*>(ASN1_item_new(ASN1_ITEM_rptr(X509_PRIVKEY)));
    if (!key)
        PushError("X509_PRIVKEY_new", ERR_R_MALLOC_FAILURE, __LINE__);
    return key;
}

void X509_PRIVKEY_free(X509_PRIVKEY* key)
{
    ASN1_item_free(reinterpret_cast<ASN1_VALUE*>(key), ASN1_ITEM_rptr(X509_PRIVKEY));
}

int i2d_X509_PRIVKEY(const X509_PRIVKEY* key, unsigned char** out)
{
    return ASN1_item_i2d(reinterpret_cast<const ASN1_VALUE*>(key), out, ASN1_ITEM_rptr(X509_PRIVKEY));
}

X509_PRIVKEY* d2i_X509_PRIVKEY(X509_PRIVKEY** key, const unsigned char** in, long length)
{
    auto* decoded = reinterpret_cast<X509_PRIVKEY*>(
        ASN1_item_d2i(reinterpret_cast<ASN1_VALUE**>(key), in, length, ASN1_ITEM_rptr(X509_PRIVKEY)));
    if (!decoded)
        PushError("d2i_X509_PRIVKEY", ERR_R_NESTED_ASN1_ERROR, __LINE__);
    return decoded;
}
