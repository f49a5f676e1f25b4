// The RSA method that hands PKCS #1 operations to the RSA toolkit, checked against the TLS
// library's own RSA.

#define OPENSSL_SUPPRESS_DEPRECATED

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "net/bsafe.h"
#include "net/x_privkey.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Lets unique_ptr drop its reference through RSA_free, as an RSA is counted by reference and
// cannot be deleted.
struct RsaFree {
    void operator()(RSA* key) const { RSA_free(key); }
};
using RsaPtr = std::unique_ptr<RSA, RsaFree>;

// One generated key per size for the whole run, with a copy for each method.
struct KeyPair {
    RsaPtr library;  // the library's own method
    RsaPtr glue;     // the toolkit's
};

// The copy has its own numbers, so setting its method leaves the key it came from unchanged.
RsaPtr CopyWithMethod(RSA* key, const RSA_METHOD* method)
{
    RsaPtr copy(RSAPrivateKey_dup(key));
    RSA_set_method(copy.get(), method);
    return copy;
}

// Generating a key is slow, so each size is made on first use and kept. The reference stays valid
// when other sizes are added later, because a std::map does not move its elements.
const KeyPair& KeyOfBits(int bits)
{
    static std::map<int, KeyPair> keys;
    KeyPair& pair = keys[bits];
    if (!pair.library) {
        RsaPtr generated(RSA_new_method(nullptr));
        // Set explicitly because another test makes the toolkit's method the default for new keys.
        // Without this line the generating method would depend on the order of the tests.
        RSA_set_method(generated.get(), RSA_PKCS1_OpenSSL());
        BIGNUM* exponent = BN_new();
        BN_set_word(exponent, RSA_F4);
        EXPECT_EQ(RSA_generate_key_ex(generated.get(), bits, exponent, nullptr), 1);
        BN_free(exponent);
        pair.library = CopyWithMethod(generated.get(), RSA_PKCS1_OpenSSL());
        pair.glue = CopyWithMethod(generated.get(), RSA_PKCS1_BSAFE());
    }
    return pair;
}

// A fixed pattern that needs no random source: 1, 8, 15 and so on, modulo 256. Byte 73 is 73 * 7 +
// 1 = 512, which becomes 0, so the 100-byte messages also show that a zero in the data is not
// taken for the end of the padding.
Bytes Message(size_t length)
{
    Bytes message(length);
    for (size_t i = 0; i < length; i++)
        message[i] = static_cast<unsigned char>(i * 7 + 1);
    return message;
}

using RsaOperation = int (*)(int, const unsigned char*, unsigned char*, RSA*, int);

// Runs operation and answers its output, or nothing when it failed.
Bytes Apply(RsaOperation operation, RSA* key, const Bytes& input, int padding = RSA_PKCS1_PADDING)
{
    // RSA_size is the length of the modulus in bytes, the most that an operation writes. The
    // vector is cut to the real length afterwards.
    Bytes output(RSA_size(key));
    int length = operation(int(input.size()), input.data(), output.data(), key, padding);
    if (length < 0)
        return {};
    output.resize(length);
    return output;
}

// Counting empties the queue, so a test has to look at an error with ERR_peek_error first, and the
// next count starts from zero.
int CountQueuedErrors()
{
    int count = 0;
    while (ERR_get_error() != 0)
        count++;
    return count;
}

struct Direction {
    const char* name;
    bool glueFirst;     // the toolkit makes the block and the library reads it, or the reverse
    bool publicFirst;   // encryption with the public key (type 2) or the private key (type 1)
};

class BsafeInteropTest : public testing::TestWithParam<std::tuple<int, Direction>> {};

TEST_P(BsafeInteropTest, AgreesWithTheLibrarysOwnRsa)
{
    auto [bits, direction] = GetParam();
    const KeyPair& keys = KeyOfBits(bits);
    // The two keys hold the same numbers and differ only in method, so whatever one seals the
    // other must be able to open.
    RSA* first = direction.glueFirst ? keys.glue.get() : keys.library.get();
    RSA* second = direction.glueFirst ? keys.library.get() : keys.glue.get();
    // The padding takes at least 11 bytes. A 512-bit key has 64, leaving room for 53, so 100 bytes
    // would fail there; a 1024-bit key leaves 117.
    Bytes message = Message(bits == 512 ? 48 : 100);
    Bytes sealed = direction.publicFirst ? Apply(RSA_public_encrypt, first, message)
                                         : Apply(RSA_private_encrypt, first, message);
    // A sealed block is as long as the modulus, for example 64 bytes for 512 bits. A failed
    // operation gives an empty vector and stops here with the queued error.
    ASSERT_EQ(sealed.size(), size_t(bits / 8)) << ERR_error_string(ERR_peek_error(), nullptr);
    Bytes opened = direction.publicFirst ? Apply(RSA_private_decrypt, second, sealed)
                                         : Apply(RSA_public_decrypt, second, sealed);
    EXPECT_EQ(opened, message);
    EXPECT_EQ(CountQueuedErrors(), 0);
}

// Three sizes by four directions make twelve tests, so both methods take each of the four roles at
// each size.
INSTANTIATE_TEST_SUITE_P(
    KeySizes, BsafeInteropTest,
    testing::Combine(testing::Values(512, 1024, 2048),
                     testing::Values(Direction{"ToolkitPublicEncrypt", true, true},
                                     Direction{"ToolkitPrivateDecrypt", false, true},
                                     Direction{"ToolkitPrivateEncrypt", true, false},
                                     Direction{"ToolkitPublicDecrypt", false, false})),
    [](const auto& info) {
        // Gives names such as ToolkitPublicEncrypt_512. They must be unique within the suite and
        // hold only letters, digits and underscores.
        return std::string(std::get<1>(info.param).name) + "_" + std::to_string(std::get<0>(info.param));
    });

TEST(BsafeGlueTest, TheTableIsNamedAndBecomesTheDefault)
{
    EXPECT_STREQ(RSA_meth_get0_name(RSA_PKCS1_BSAFE()), "BSAFE PKCS#1 RSA");
    // Changes the default for the whole process, which is why KeyOfBits names the method for both
    // of its copies.
    BSAFE_InstallDefaultMethod();
    EXPECT_EQ(RSA_get_default_method(), RSA_PKCS1_BSAFE());
    // A key made without naming a method picks up the default at that moment.
    RsaPtr fresh(RSA_new());
    EXPECT_EQ(RSA_get_method(fresh.get()), RSA_PKCS1_BSAFE());
}

// The type 2 block under the encryption: 00 02, random padding without zero bytes, 00, data.
TEST(BsafeGlueTest, EncryptionPaddingIsFreshRandomWithoutZeroBytes)
{
    const KeyPair& keys = KeyOfBits(512);
    Bytes message = Message(20);
    std::vector<Bytes> paddings;
    for (int run = 0; run < 3; run++) {
        Bytes sealed = Apply(RSA_public_encrypt, keys.glue.get(), message);
        // Without padding removal the library returns the whole block, leading zero included, so
        // the padding itself can be examined.
        Bytes block = Apply(RSA_private_decrypt, keys.library.get(), sealed, RSA_NO_PADDING);
        ASSERT_EQ(block.size(), 64u);
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[1], 2);
        // With 20 bytes of data the 64-byte block is 2 + 41 + 1 + 20, and this takes the 41 in the
        // middle. A zero among them would end the padding early when the block is read.
        Bytes padding(block.begin() + 2, block.end() - message.size() - 1);
        EXPECT_EQ(padding.size(), 64u - 3 - message.size());
        EXPECT_EQ(std::count(padding.begin(), padding.end(), 0), 0);
        EXPECT_EQ(block[block.size() - message.size() - 1], 0);
        EXPECT_EQ(Bytes(block.end() - message.size(), block.end()), message);
        // Three runs over one message must give three different paddings, or equal messages would
        // encrypt to equal blocks.
        for (const Bytes& earlier : paddings)
            EXPECT_NE(padding, earlier);
        paddings.push_back(padding);
    }
}

TEST(BsafeGlueTest, OtherPaddingsAreTheLibrarysOwn)
{
    const KeyPair& keys = KeyOfBits(1024);
    // Raw RSA does not pad, so the input has to be exactly as long as the 1024-bit modulus.
    Bytes block = Message(128);
    // Keeps the block, read as a number, below the modulus, as raw RSA requires.
    block[0] = 0;
    Bytes signedRaw = Apply(RSA_private_encrypt, keys.library.get(), block, RSA_NO_PADDING);
    EXPECT_EQ(Apply(RSA_public_decrypt, keys.glue.get(), signedRaw, RSA_NO_PADDING), block);
}

// A key the toolkit refuses: -1 and exactly one error, ours, with the toolkit's reason.
struct BadKey {
    const char* name;
    // Null keeps the good key's modulus and exponent, and the exponent field is then not used.
    const char* modulusHex;
    unsigned long exponent;
    bool wrongFactor;  // give the private key a p that does not divide n
    int reason;
};

class BsafeBadKeyTest : public testing::TestWithParam<BadKey> {};

TEST_P(BsafeBadKeyTest, FailsWithOneQueuedError)
{
    const BadKey& bad = GetParam();
    const KeyPair& good = KeyOfBits(512);
    // A copy of its own, as the changes below would otherwise spoil the key shared by the other
    // tests.
    RsaPtr key(RSAPrivateKey_dup(good.library.get()));
    RSA_set_method(key.get(), RSA_PKCS1_BSAFE());
    if (bad.modulusHex) {
        BIGNUM* n = nullptr;
        BN_hex2bn(&n, bad.modulusHex);
        BIGNUM* e = BN_new();
        BN_set_word(e, bad.exponent);
        // The key takes over n and e, so they are not freed here. The null leaves the private
        // exponent as it was.
        RSA_set0_key(key.get(), n, e, nullptr);
    }
    if (bad.wrongFactor) {
        BIGNUM* p = BN_dup(RSA_get0_p(key.get()));
        BN_add_word(p, 2);
        // Takes over p as well; the null keeps the present q, so p * q no longer equals n.
        RSA_set0_factors(key.get(), p, nullptr);
    }
    ERR_clear_error();
    Bytes message = Message(16), output(4096);
    // Only a private operation uses the factors, so a wrong p would go unnoticed in a public one.
    RsaOperation operation = bad.wrongFactor ? RSA_private_encrypt : RSA_public_encrypt;
    EXPECT_EQ(operation(int(message.size()), message.data(), output.data(), key.get(), RSA_PKCS1_PADDING), -1);
    // Removes the error from the queue. The count of 0 below therefore means that there was
    // exactly one.
    unsigned long error = ERR_get_error();
    EXPECT_EQ(ERR_GET_LIB(error), BSAFE_ErrorLibrary());
    EXPECT_EQ(ERR_GET_REASON(error), bad.reason);
    EXPECT_EQ(CountQueuedErrors(), 0);
}

// Three of the keys replace n and e; the last keeps both and spoils p. Each is refused with the
// reason given in its last field.
INSTANTIATE_TEST_SUITE_P(
    Keys, BsafeBadKeyTest,
    testing::Values(BadKey{"EvenModulus", "C0000000000000000000000000000000000000000000000000000000000000000000000000000002", 65537, false, BE_BER_ENCODING},
                    BadKey{"TinyModulus", "C0000000000000000000000000000001", 65537, false, BE_KEY_LEN},
                    BadKey{"ExponentOne", "C0000000000000000000000000000000000000000000000000000000000000000000000000000001", 1, false, BE_BER_ENCODING},
                    BadKey{"FactorsDoNotMakeTheModulus", nullptr, 0, true, BE_KEY_CHECK}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BsafeGlueTest, APublicKeyCannotDoPrivateOperations)
{
    const KeyPair& keys = KeyOfBits(512);
    // This copy carries only n and e, so the private operation has no exponent to work with.
    RsaPtr publicOnly(RSAPublicKey_dup(keys.library.get()));
    RSA_set_method(publicOnly.get(), RSA_PKCS1_BSAFE());
    ERR_clear_error();
    EXPECT_TRUE(Apply(RSA_private_encrypt, publicOnly.get(), Message(10)).empty());
    EXPECT_EQ(ERR_GET_LIB(ERR_peek_error()), BSAFE_ErrorLibrary());
    EXPECT_EQ(CountQueuedErrors(), 1);
}

TEST(BsafeGlueTest, BadCipherTextFailsWithOneError)
{
    const KeyPair& keys = KeyOfBits(512);
    Bytes sealed = Apply(RSA_public_encrypt, keys.library.get(), Message(10));
    ERR_clear_error();
    // 63 bytes where a 512-bit key needs 64, so the length alone is reason to refuse it.
    Bytes shortened(sealed.begin(), sealed.end() - 1);
    EXPECT_TRUE(Apply(RSA_private_decrypt, keys.glue.get(), shortened).empty());
    EXPECT_EQ(ERR_GET_REASON(ERR_peek_error()), BE_INPUT_LEN);
    // The count also clears the queue for the second half of the test.
    EXPECT_EQ(CountQueuedErrors(), 1);
    // A block that decrypts to something not padded as type 2.
    Bytes signature = Apply(RSA_private_encrypt, keys.library.get(), Message(10));
    EXPECT_TRUE(Apply(RSA_private_decrypt, keys.glue.get(), signature).empty());
    EXPECT_EQ(ERR_GET_REASON(ERR_peek_error()), BE_INPUT_DATA);
    EXPECT_EQ(CountQueuedErrors(), 1);
}

// The library's own PKCS #8 encoding, used as the reference for the toolkit's and for
// X509_PRIVKEY. The caller keeps its key, as set1 takes a reference of its own.
Bytes LibraryPkcs8(RSA* key)
{
    EVP_PKEY* pkey = EVP_PKEY_new();
    EVP_PKEY_set1_RSA(pkey, key);
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(pkey);
    // A null pointer makes i2d allocate the buffer, which then has to be released with
    // OPENSSL_free.
    unsigned char* der = nullptr;
    int length = i2d_PKCS8_PRIV_KEY_INFO(info, &der);
    // A failed encoding has a length of zero or less and gives an empty result.
    Bytes bytes(der, der + (length > 0 ? length : 0));
    OPENSSL_free(der);
    PKCS8_PRIV_KEY_INFO_free(info);
    EVP_PKEY_free(pkey);
    return bytes;
}

// Copies the bytes out, so the result stays usable after the key object is destroyed. An empty
// result means that the object does not hold this type of information.
Bytes KeyObjectDer(B_KEY_OBJ object, B_INFO_TYPE type)
{
    POINTER info = nullptr;
    if (B_GetKeyInfo(&info, object, type) != 0)
        return {};
    const ITEM* item = reinterpret_cast<const ITEM*>(info);
    return Bytes(item->data, item->data + item->len);
}

TEST(BsafeGlueTest, KeyConversionsWriteStandardDerAndReadItBack)
{
    RSA* key = KeyOfBits(1024).library.get();
    B_KEY_OBJ privateObject = nullptr, publicObject = nullptr;
    ASSERT_EQ(BSAFE_Private_ravu2bsafe(key, &privateObject), 1);
    ASSERT_EQ(BSAFE_Public_ravu2bsafe(key, &publicObject), 1);
    EXPECT_EQ(KeyObjectDer(privateObject, KI_PKCS_RSAPrivateBER), LibraryPkcs8(key));
    unsigned char* spki = nullptr;
    int spkiLength = i2d_RSA_PUBKEY(key, &spki);
    // The public half is compared with the library's SubjectPublicKeyInfo, so both sides must
    // write the same bytes and not merely equal numbers.
    EXPECT_EQ(KeyObjectDer(publicObject, KI_RSAPublicBER), Bytes(spki, spki + spkiLength));
    OPENSSL_free(spki);

    RSA* publicBack = nullptr;
    RSA* privateBack = nullptr;
    ASSERT_EQ(BSAFE_Public_bsafe2ravu(publicObject, &publicBack), 1);
    ASSERT_EQ(BSAFE_Private_bsafe2ravu(privateObject, &privateBack), 1);
    EXPECT_EQ(BN_cmp(RSA_get0_n(publicBack), RSA_get0_n(key)), 0);
    EXPECT_EQ(BN_cmp(RSA_get0_e(publicBack), RSA_get0_e(key)), 0);
    EXPECT_EQ(BN_cmp(RSA_get0_d(privateBack), RSA_get0_d(key)), 0);
    RSA_free(publicBack);
    RSA_free(privateBack);

    // Asking a key object for what it does not hold is one error.
    ERR_clear_error();
    RSA* none = nullptr;
    // A public object has no private part to give: the conversion answers 0 and leaves the pointer
    // null.
    EXPECT_EQ(BSAFE_Private_bsafe2ravu(publicObject, &none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(CountQueuedErrors(), 1);
    B_DestroyKeyObject(&privateObject);
    B_DestroyKeyObject(&publicObject);
}

TEST(XPrivKeyTest, DerIsExactlyPkcs8BothWays)
{
    Bytes pkcs8 = LibraryPkcs8(KeyOfBits(512).library.get());
    // With an attribute too, which goes in the [0] set.
    EVP_PKEY* pkey = EVP_PKEY_new();
    EVP_PKEY_set1_RSA(pkey, KeyOfBits(512).library.get());
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(pkey);
    const unsigned char id[] = {1, 2, 3, 4};
    // Attributes are optional in PKCS #8, so the plain key alone would not test reading and
    // writing them.
    ASSERT_EQ(PKCS8_pkey_add1_attr_by_NID(info, NID_localKeyID, V_ASN1_OCTET_STRING, id, sizeof id), 1);
    unsigned char* der = nullptr;
    int length = i2d_PKCS8_PRIV_KEY_INFO(info, &der);
    Bytes withAttribute(der, der + length);
    OPENSSL_free(der);
    PKCS8_PRIV_KEY_INFO_free(info);
    EVP_PKEY_free(pkey);

    for (const Bytes& original : {pkcs8, withAttribute}) {
        // Decoding moves the cursor, so the start is kept in original. Ending exactly at its end
        // shows that no bytes were left over.
        const unsigned char* cursor = original.data();
        X509_PRIVKEY* decoded = d2i_X509_PRIVKEY(nullptr, &cursor, long(original.size()));
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(cursor, original.data() + original.size());
        // The attributes pointer is null when the encoding has no set, and this must hold for the
        // first key and not for the second.
        EXPECT_EQ(decoded->attributes != nullptr, original == withAttribute);
        unsigned char* encoded = nullptr;
        int encodedLength = i2d_X509_PRIVKEY(decoded, &encoded);
        EXPECT_EQ(Bytes(encoded, encoded + encodedLength), original);
        OPENSSL_free(encoded);
        X509_PRIVKEY_free(decoded);
    }
}

TEST(XPrivKeyTest, BrokenDerIsRefusedWithAnAsn1Error)
{
    Bytes pkcs8 = LibraryPkcs8(KeyOfBits(512).library.get());
    // Nothing at all, one byte, a piece of the start, and all but the last byte, so the decoder
    // runs out of input at different depths.
    for (size_t cut : {size_t(0), size_t(1), size_t(10), pkcs8.size() - 1}) {
        SCOPED_TRACE(cut);
        ERR_clear_error();
        const unsigned char* cursor = pkcs8.data();
        EXPECT_EQ(d2i_X509_PRIVKEY(nullptr, &cursor, long(cut)), nullptr);
        // Decoding can queue several errors, the outermost last, and that is the one which must
        // name x_privkey as its source.
        unsigned long last = ERR_peek_last_error();
        EXPECT_EQ(ERR_GET_LIB(last), ERR_LIB_ASN1);
        const char* file = nullptr;
        ERR_peek_last_error_line(&file, nullptr);
        EXPECT_STREQ(file, "x_privkey");
    }
    // Leaves no errors behind for tests that count them.
    ERR_clear_error();
}

TEST(ToolkitMemoryTest, EdgeSizesOfTheMemoryFunctions)
{
    // Asking for zero bytes still gives a block that can be written to and must be freed.
    POINTER none = T_malloc(0);
    ASSERT_NE(none, nullptr);
    none[0] = 1;  // one byte is there
    POINTER block = T_realloc(nullptr, 8);
    ASSERT_NE(block, nullptr);
    T_memset(block, 0x5a, 8);
    // Shrinking to zero keeps the block and its first byte, unlike C's realloc, which may free it.
    // The block therefore still needs its T_free below.
    block = T_realloc(block, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0x5a);
    unsigned char a[2] = {1, 2}, b[2] = {3, 4};
    // With a length of zero the arrays compare as equal although their contents differ, and the
    // two copies below leave a unchanged.
    EXPECT_EQ(T_memcmp(a, b, 0), 0);
    EXPECT_LT(T_memcmp(a, b, 2), 0);
    T_memcpy(a, b, 0);
    T_memmove(a, b, 0);
    EXPECT_EQ(a[0], 1);
    T_memmove(a, a + 1, 1);
    EXPECT_EQ(a[0], 2);
    // Freeing null does nothing, so callers need not check first.
    T_free(nullptr);
    T_free(block);
    T_free(none);
}

}  // namespace
