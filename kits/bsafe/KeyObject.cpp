// Key objects: a DER SubjectPublicKeyInfo or PKCS #8 PrivateKeyInfo of an RSA key, read
// into numbers and checked once when it is set.

#include <cstring>
#include <initializer_list>

#include "kits/bsafe/BSafeInternal.h"
#include "kits/bsafe/DerReader.h"

namespace {

// 1.2.840.113549.1.1.1
const unsigned char kRsaEncryption[] = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01};

// AlgorithmIdentifier { rsaEncryption, NULL }; the parameters may also be absent.
bool ReadRsaAlgorithm(DerReader& reader)
{
    // The reader moves past the whole AlgorithmIdentifier even when its contents are then refused,
    // so a failure here has to end the parse.
    DerReader algorithm, object, parameters;
    if (!reader.Read(kDerSequence, algorithm) || !algorithm.Read(kDerObject, object))
        return false;
    // Comparing the length first keeps memcmp within the bytes of the object identifier.
    if (object.Length() != sizeof kRsaEncryption || memcmp(object.Data(), kRsaEncryption, sizeof kRsaEncryption) != 0)
        return false;
    if (algorithm.NextIs(kDerNull) && (!algorithm.Read(kDerNull, parameters) || !parameters.AtEnd()))
        return false;
    return algorithm.AtEnd();
}

int CheckPublicNumbers(const RsaNumbers& numbers)
{
    // A modulus of zero has 0 bits and is turned away here, as a size error rather than an
    // encoding error.
    int bits = BN_num_bits(numbers.n);
    if (bits < kBSafeMinModulusBits || bits > kBSafeMaxModulusBits)
        return BE_KEY_LEN;
    // An exponent of zero is even, so the oddness test covers it as well; the smallest one
    // accepted is 3.
    if (!BN_is_odd(numbers.n) || !BN_is_odd(numbers.e) || BN_is_one(numbers.e) || BN_cmp(numbers.e, numbers.n) >= 0)
        return BE_BER_ENCODING;
    return 0;
}

// The parts must agree: n = pq, and each CRT number lies below its prime. (A wrong d or
// exponent is caught when a result fails its check.)
int CheckPrivateNumbers(const RsaNumbers& numbers)
{
    int status = CheckPublicNumbers(numbers);
    if (status != 0)
        return status;
    // The INTEGER reader lets zero through, so it has to be excluded here before the upper bounds
    // are compared.
    for (const BIGNUM* part : {numbers.d, numbers.p, numbers.q, numbers.dp, numbers.dq, numbers.qinv})
        if (BN_is_zero(part))
            return BE_KEY_CHECK;
    if (BN_cmp(numbers.dp, numbers.p) >= 0 || BN_cmp(numbers.dq, numbers.q) >= 0 ||
        BN_cmp(numbers.qinv, numbers.p) >= 0)
        return BE_KEY_CHECK;
    // The result starts as BE_ALLOC, so a failed allocation or multiplication is not mistaken for
    // parts that disagree.
    BN_CTX* context = BN_CTX_new();
    BIGNUM* product = BN_new();
    int result = BE_ALLOC;
    if (context && product && BN_mul(product, numbers.p, numbers.q, context))
        result = BN_cmp(product, numbers.n) == 0 ? 0 : BE_KEY_CHECK;
    BN_free(product);
    BN_CTX_free(context);
    return result;
}

// RSAPrivateKey { 0, n, e, d, p, q, dp, dq, qinv }; two-prime keys only.
bool ReadRsaPrivateKey(DerReader reader, RsaNumbers& numbers)
{
    DerReader key;
    // The leading 0 is the version that stands for two primes; any other version is refused before
    // a number is read.
    if (!reader.Read(kDerSequence, key) || !reader.AtEnd() || !key.ReadSmallInteger(0))
        return false;
    // The list follows the order of the encoding. Numbers go straight into the caller's struct, so
    // after a failure the caller still has to clear those already read.
    for (BIGNUM** part : {&numbers.n, &numbers.e, &numbers.d, &numbers.p, &numbers.q, &numbers.dp, &numbers.dq,
                          &numbers.qinv})
        if (!key.ReadInteger(*part))
            return false;
    // n and e are public and stay unflagged. CopyRsaNumbers carries the flag over to copies.
    for (BIGNUM* part : {numbers.d, numbers.p, numbers.q, numbers.dp, numbers.dq, numbers.qinv})
        BN_set_flags(part, BN_FLG_CONSTTIME);
    return key.AtEnd();
}

}  // namespace

int ParsePublicKeyInfo(const unsigned char* der, unsigned int length, RsaNumbers& numbers)
{
    DerReader input(der, length), info, bits, key;
    // The first byte of a BIT STRING counts its unused bits. It must be 0, since the key inside is
    // made of whole bytes, and it is skipped before the inner sequence is read.
    if (!input.Read(kDerSequence, info) || !input.AtEnd() || !ReadRsaAlgorithm(info) ||
        !info.Read(kDerBitString, bits) || !info.AtEnd() || bits.Length() < 1 || bits.Data()[0] != 0)
        return BE_BER_ENCODING;
    DerReader keyBytes(bits.Data() + 1, bits.Length() - 1);
    if (!keyBytes.Read(kDerSequence, key) || !keyBytes.AtEnd() || !key.ReadInteger(numbers.n) ||
        !key.ReadInteger(numbers.e) || !key.AtEnd())
        return BE_BER_ENCODING;
    return CheckPublicNumbers(numbers);
}

int ParsePrivateKeyInfo(const unsigned char* der, unsigned int length, RsaNumbers& numbers)
{
    DerReader input(der, length), info, key, attributes;
    if (!input.Read(kDerSequence, info) || !input.AtEnd() || !info.ReadSmallInteger(0) || !ReadRsaAlgorithm(info) ||
        !info.Read(kDerOctetString, key))
        return BE_BER_ENCODING;
    // Attributes are optional and their contents are not looked at; reading them only moves info
    // on, so that AtEnd can still rule out trailing bytes.
    if (info.NextIs(kDerAttributes) && !info.Read(kDerAttributes, attributes))
        return BE_BER_ENCODING;
    if (!info.AtEnd() || !ReadRsaPrivateKey(key, numbers))
        return BE_BER_ENCODING;
    return CheckPrivateNumbers(numbers);
}

int B_CreateKeyObject(B_KEY_OBJ* key)
{
    if (!key)
        return BE_KEY_OBJ;
    *key = static_cast<B_KEY_OBJ>(ToolkitAlloc(sizeof(BKeyObject)));
    // The block arrives zeroed, which makes the new key unset: type 0, no DER and null numbers.
    return *key ? 0 : BE_ALLOC;
}

void B_DestroyKeyObject(B_KEY_OBJ* key)
{
    if (!key || !*key)
        return;
    // What the key points to has to go first, because wiping the object erases those pointers.
    ClearRsaNumbers((*key)->numbers);
    ToolkitFree((*key)->der.data, (*key)->der.len);
    ToolkitFree(*key, sizeof(BKeyObject));
    *key = nullptr;
}

int B_SetKeyInfo(B_KEY_OBJ key, B_INFO_TYPE type, POINTER info)
{
    // A key is set once. Since type changes only on success, a key whose setting failed can be set
    // again.
    if (!key || key->type != 0)
        return BE_KEY_OBJ;
    if (type != KI_RSAPublicBER && type != KI_PKCS_RSAPrivateBER)
        return BE_KEY_INFO;
    const ITEM* item = reinterpret_cast<const ITEM*>(info);
    if (!item || !item->data || item->len == 0)
        return BE_BER_ENCODING;
    // Everything is built in locals, so the key stays untouched until no step can fail any more.
    RsaNumbers numbers{};
    int status = type == KI_RSAPublicBER ? ParsePublicKeyInfo(item->data, item->len, numbers)
                                         : ParsePrivateKeyInfo(item->data, item->len, numbers);
    unsigned char* copy = status == 0 ? static_cast<unsigned char*>(ToolkitAlloc(item->len)) : nullptr;
    if (status == 0 && !copy)
        status = BE_ALLOC;
    if (status != 0) {
        ClearRsaNumbers(numbers);
        return status;
    }
    T_memcpy(copy, item->data, item->len);
    key->type = type;
    key->der = {copy, item->len};
    // This copies the pointers, not the numbers: from here on the key owns them and the local must
    // not be cleared.
    key->numbers = numbers;
    return 0;
}

int B_GetKeyInfo(POINTER* info, B_KEY_OBJ key, B_INFO_TYPE type)
{
    if (!info || !key)
        return BE_KEY_OBJ;
    // The separate test for 0 keeps an unset key from answering a caller that asks for type 0.
    if (key->type == 0 || key->type != type)
        return BE_KEY_INFO;
    *info = reinterpret_cast<POINTER>(&key->der);
    return 0;
}
