// The RSA toolkit on its own: key encodings it must accept or refuse, its operations and
// their errors, its random generator, and its memory (all given back, all wiped, and every
// allocation failure survived).

#define OPENSSL_SUPPRESS_DEPRECATED

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/rsa.h>

#include "kits/bsafe/BSafe.h"
#include "tests/kits/bsafe/MemoryLedger.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A small DER writer for building good and broken key encodings.
Bytes Der(unsigned char tag, const Bytes& contents)
{
    Bytes out{tag};
    size_t length = contents.size();
    // Lengths below 0x80 fit in one byte. Longer ones get a count byte followed by the length in
    // big-endian order: 300 bytes of contents give 0x82 0x01 0x2C.
    if (length < 0x80) {
        out.push_back(static_cast<unsigned char>(length));
    } else {
        Bytes digits;
        // Taking the low byte first and inserting at the front leaves the highest byte first, with
        // no leading zero byte, as DER demands.
        for (; length; length >>= 8)
            digits.insert(digits.begin(), static_cast<unsigned char>(length));
        out.push_back(static_cast<unsigned char>(0x80 | digits.size()));
        out.insert(out.end(), digits.begin(), digits.end());
    }
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Sequence(std::initializer_list<Bytes> parts)
{
    return Der(0x30, Join(parts));
}

Bytes Integer(const BIGNUM* number)
{
    Bytes bytes(BN_num_bytes(number));
    BN_bn2bin(number, bytes.data());
    // A set top bit would make the INTEGER negative, so a zero byte goes in front. The number zero
    // has no bytes at all in OpenSSL and gets its single zero byte here too.
    if (bytes.empty() || bytes[0] & 0x80)
        bytes.insert(bytes.begin(), 0);
    return Der(0x02, bytes);
}

Bytes SmallInteger(unsigned char value)
{
    return Der(0x02, {value});
}

const Bytes kRsaOid = Der(0x06, {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01});
// Differs from kRsaOid in its last byte alone, so a reader that compares less than the whole
// identifier would let it through.
const Bytes kPssOid = Der(0x06, {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x0a});
const Bytes kNull = {0x05, 0x00};
const Bytes kRsaAlgorithm = Sequence({kRsaOid, kNull});

// The parts of one 512-bit key, each as a DER INTEGER.
struct KeyParts {
    Bytes n, e, d, p, q, dp, dq, qinv;
    Bytes pPlusTwo, dpMinusTwo;  // a wrong prime, and a wrong CRT exponent still below p
};

// The key is generated on the first call and shared by the tests of this process. It differs from
// run to run, so tests may rely on its size but not on particular bytes.
const KeyParts& TestKey()
{
    static KeyParts parts = [] {
        RSA* key = RSA_new();
        BIGNUM* exponent = BN_new();
        BN_set_word(exponent, RSA_F4);
        RSA_generate_key_ex(key, 512, exponent, nullptr);
        // From here on the BIGNUM that held the public exponent serves as the constant 2.
        BN_set_word(exponent, 2);
        BIGNUM* changed = BN_new();
        // p is odd, so p + 2 is odd too and parity does not give it away; the product with q no
        // longer equals n.
        BN_add(changed, RSA_get0_p(key), exponent);
        Bytes pPlusTwo = Integer(changed);
        BN_sub(changed, RSA_get0_dmp1(key), exponent);
        Bytes dpMinusTwo = Integer(changed);
        // The values are assigned by position and must follow the order of KeyParts' members.
        // Integer copies the numbers out, which has to happen before RSA_free, because the
        // RSA_get0 functions return pointers the key still owns.
        KeyParts made{Integer(RSA_get0_n(key)),    Integer(RSA_get0_e(key)),    Integer(RSA_get0_d(key)),
                      Integer(RSA_get0_p(key)),    Integer(RSA_get0_q(key)),    Integer(RSA_get0_dmp1(key)),
                      Integer(RSA_get0_dmq1(key)), Integer(RSA_get0_iqmp(key)), pPlusTwo,
                      dpMinusTwo};
        BN_free(changed);
        BN_free(exponent);
        RSA_free(key);
        return made;
    }();
    return parts;
}

// The key sequence travels inside a BIT STRING, whose first content byte counts the unused bits at
// its end. Whole bytes need 0 there; a test passes 1 to get an encoding that must be refused.
Bytes PublicInfo(const Bytes& n, const Bytes& e, const Bytes& algorithm = kRsaAlgorithm, unsigned char unused = 0)
{
    return Sequence({algorithm, Der(0x03, Join({{unused}, Sequence({n, e})}))});
}

Bytes GoodPublic()
{
    return PublicInfo(TestKey().n, TestKey().e);
}

// p and dp are given apart from the other parts so that a test can swap in one wrong value and
// leave the rest of the key intact.
Bytes PrivateKey(const KeyParts& k, const Bytes& p, const Bytes& dp, unsigned char version = 0)
{
    return Sequence({SmallInteger(version), k.n, k.e, k.d, p, k.q, dp, k.dq, k.qinv});
}

// This version belongs to the outer wrapper and is separate from the one PrivateKey writes inside.
// Empty attributes add no bytes at all, so the default yields a wrapper without that field.
Bytes PrivateInfo(const Bytes& rsaPrivateKey, unsigned char version = 0, const Bytes& attributes = {})
{
    return Sequence({SmallInteger(version), kRsaAlgorithm, Der(0x04, rsaPrivateKey), attributes});
}

Bytes GoodPrivate()
{
    return PrivateInfo(PrivateKey(TestKey(), TestKey().p, TestKey().dp));
}

// The encoding is taken by value because ITEM gets a writable pointer. Both the item and its bytes
// are gone when this returns, so a key object has to keep its own copy to answer B_GetKeyInfo
// later.
int SetKey(B_KEY_OBJ key, B_INFO_TYPE type, Bytes der)
{
    ITEM item{der.data(), unsigned(der.size())};
    return B_SetKeyInfo(key, type, reinterpret_cast<POINTER>(&item));
}

// Every test starts with an empty ledger and must end with every block back and wiped.
class BSafeTest : public testing::Test {
protected:
    void SetUp() override { ResetLedger(); }
    // Destroying sets the handles back to null, so this can also be called in the middle of a test
    // and run again after it. The ledger is checked only once the objects are gone, since live
    // objects still hold blocks.
    void TearDown() override
    {
        for (B_ALGORITHM_OBJ* object : {&mRandom, &mRsa})
            B_DestroyAlgorithmObject(object);
        for (B_KEY_OBJ* object : {&mPublic, &mPrivate})
            B_DestroyKeyObject(object);
        EXPECT_EQ(Ledger().liveBlocks, 0u);
        EXPECT_EQ(Ledger().unwipedFrees, 0u);
    }

    // Stops at the first failure and returns its status. Whatever was created by then stays in the
    // members, where TearDown finds it.
    int MakeKeys()
    {
        int status = B_CreateKeyObject(&mPublic);
        if (status == 0)
            status = SetKey(mPublic, KI_RSAPublicBER, GoodPublic());
        if (status == 0)
            status = B_CreateKeyObject(&mPrivate);
        if (status == 0)
            status = SetKey(mPrivate, KI_PKCS_RSAPrivateBER, GoodPrivate());
        return status;
    }

    // Replaces an earlier random object, so a test can call it again with another seed. An empty
    // seed is accepted here but leaves the generator unseeded, which shows up when it is first
    // used.
    int MakeRandom(const Bytes& seed = Bytes(32, 7))
    {
        static const B_ALGORITHM_METHOD* const kChooser[] = {&AM_MD5_RANDOM, nullptr};
        B_DestroyAlgorithmObject(&mRandom);
        int status = B_CreateAlgorithmObject(&mRandom);
        if (status == 0)
            status = B_SetAlgorithmInfo(mRandom, AI_MD5Random, nullptr);
        if (status == 0)
            status = B_RandomInit(mRandom, kChooser, nullptr);
        if (status == 0)
            status = B_RandomUpdate(mRandom, seed.data(), unsigned(seed.size()), nullptr);
        return status;
    }

    // One whole operation through a fresh algorithm object; output resized to what came out.
    int Run(B_INFO_TYPE type, bool encrypting, B_KEY_OBJ key, const B_ALGORITHM_METHOD* const* chooser,
            const Bytes& input, Bytes& output)
    {
        // The object of the previous run is released first, as each run starts from a new one.
        // Input and output must be different vectors, because the output is overwritten before the
        // input is read.
        B_DestroyAlgorithmObject(&mRsa);
        // A 512-bit modulus gives blocks of 64 bytes, the most that one operation can produce.
        output.assign(64, 0);
        unsigned int part = 0, last = 0;
        int status = B_CreateAlgorithmObject(&mRsa);
        if (status == 0)
            status = B_SetAlgorithmInfo(mRsa, type, nullptr);
        if (status == 0)
            status = encrypting ? B_EncryptInit(mRsa, key, chooser, nullptr) : B_DecryptInit(mRsa, key, chooser, nullptr);
        auto update = encrypting ? B_EncryptUpdate : B_DecryptUpdate;
        auto final = encrypting ? B_EncryptFinal : B_DecryptFinal;
        if (status == 0)
            status = update(mRsa, output.data(), &part, 64, input.data(), unsigned(input.size()), mRandom, nullptr);
        // The final call writes behind what the update produced and is told only the room that is
        // left: after 0 bytes from the update it may use all 64.
        if (status == 0)
            status = final(mRsa, output.data() + part, &last, 64 - part, mRandom, nullptr);
        // A failed run leaves an empty output, so callers never see a partial block.
        output.resize(status == 0 ? part + last : 0);
        return status;
    }

    // Starting from null lets TearDown destroy all four, whichever of them a test created.
    B_KEY_OBJ mPublic = nullptr, mPrivate = nullptr;
    B_ALGORITHM_OBJ mRandom = nullptr, mRsa = nullptr;
};

// A chooser is a null-terminated list of the methods an operation may pick from. These two offer
// the plain method and the CRT one, so they serve public and private keys alike; kPlainDecrypt is
// enough for a public key.
const B_ALGORITHM_METHOD* const kEncrypt[] = {&AM_RSA_ENCRYPT, &AM_RSA_CRT_ENCRYPT, nullptr};
const B_ALGORITHM_METHOD* const kDecrypt[] = {&AM_RSA_DECRYPT, &AM_RSA_CRT_DECRYPT, nullptr};
const B_ALGORITHM_METHOD* const kPlainDecrypt[] = {&AM_RSA_DECRYPT, nullptr};

TEST_F(BSafeTest, BothDirectionsRoundTrip)
{
    ASSERT_EQ(MakeKeys(), 0);
    ASSERT_EQ(MakeRandom(), 0);
    Bytes message = {'k', 'i', 'r', 'a', 'v', 'o'}, sealed, opened;
    // Public-key padding draws on the random object, so MakeRandom has to come before this.
    ASSERT_EQ(Run(AI_PKCS_RSAPublic, true, mPublic, kEncrypt, message, sealed), 0);
    EXPECT_EQ(sealed.size(), 64u);
    ASSERT_EQ(Run(AI_PKCS_RSAPrivate, false, mPrivate, kDecrypt, sealed, opened), 0);
    EXPECT_EQ(opened, message);
    ASSERT_EQ(Run(AI_PKCS_RSAPrivate, true, mPrivate, kEncrypt, message, sealed), 0);
    ASSERT_EQ(Run(AI_PKCS_RSAPublic, false, mPublic, kDecrypt, sealed, opened), 0);
    EXPECT_EQ(opened, message);
    // The largest message that fits beside the padding, and an empty one.
    for (size_t length : {size_t(64 - 11), size_t(0)}) {
        // PKCS #1 v1.5 padding takes at least 11 bytes: two leading bytes, eight of padding and a
        // zero separator. That leaves 64 - 11 = 53 for the message.
        Bytes data(length, 0x42);
        ASSERT_EQ(Run(AI_PKCS_RSAPublic, true, mPublic, kEncrypt, data, sealed), 0);
        ASSERT_EQ(Run(AI_PKCS_RSAPrivate, false, mPrivate, kDecrypt, sealed, opened), 0);
        EXPECT_EQ(opened, data);
    }
}

TEST_F(BSafeTest, KeyObjectsGiveBackTheDerTheyWereSetFrom)
{
    ASSERT_EQ(MakeKeys(), 0);
    POINTER info = nullptr;
    ASSERT_EQ(B_GetKeyInfo(&info, mPrivate, KI_PKCS_RSAPrivateBER), 0);
    const ITEM* item = reinterpret_cast<const ITEM*>(info);
    // The comparison covers the whole encoding, wrapper included, and not just the key's numbers.
    EXPECT_EQ(Bytes(item->data, item->data + item->len), GoodPrivate());
    // A private key object does not answer for the public form, although it holds n and e.
    EXPECT_EQ(B_GetKeyInfo(&info, mPrivate, KI_RSAPublicBER), BE_KEY_INFO);
    EXPECT_EQ(SetKey(mPublic, KI_RSAPublicBER, GoodPublic()), BE_KEY_OBJ);  // set once
}

// The encoding is a function so that it is built when the test runs; listing the cases then
// generates no key. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct KeyCase {
    const char* name;
    B_INFO_TYPE type;
    std::function<Bytes()> der;
    int status;
};

// Deriving from BSafeTest puts the ledger checks behind each case, so a refused key must also give
// back and wipe what it had allocated.
class BSafeKeyTest : public BSafeTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(BSafeKeyTest, SetsOrRefusesTheKey)
{
    const KeyCase& key = GetParam();
    ASSERT_EQ(B_CreateKeyObject(&mPublic), 0);
    // The object under test is kept in mPublic even for private encodings, simply so that TearDown
    // destroys it.
    EXPECT_EQ(SetKey(mPublic, key.type, key.der()), key.status);
}

Bytes Edited(Bytes der, size_t at, unsigned char value)
{
    der[at] = value;
    return der;
}

const KeyParts& K()
{
    return TestKey();
}

// Each bad encoding is meant to break one rule. The good public encoding is 94 bytes long, so byte
// 1 is its whole length field (0x5c), and 0x80 there makes the length indefinite, with two zero
// bytes to close it. Skipping three bytes of n drops tag, length and the leading zero, which
// leaves a number with its top bit set. The tiny modulus is positive and odd, so only its length
// of 16 bytes can be at fault. PrivateVersionOne changes the wrapper's version, PrivateMultiPrime
// the inner one.
INSTANTIATE_TEST_SUITE_P(
    Encodings, BSafeKeyTest,
    testing::Values(
        KeyCase{"Public", KI_RSAPublicBER, GoodPublic, 0},
        KeyCase{"PublicWithoutParameters", KI_RSAPublicBER,
                [] { return PublicInfo(K().n, K().e, Sequence({kRsaOid})); }, 0},
        KeyCase{"PublicPssAlgorithm", KI_RSAPublicBER,
                [] { return PublicInfo(K().n, K().e, Sequence({kPssOid, kNull})); }, BE_BER_ENCODING},
        KeyCase{"PublicUnusedBits", KI_RSAPublicBER, [] { return PublicInfo(K().n, K().e, kRsaAlgorithm, 1); },
                BE_BER_ENCODING},
        KeyCase{"PublicTrailingByte", KI_RSAPublicBER, [] { return Join({GoodPublic(), {0}}); }, BE_BER_ENCODING},
        KeyCase{"PublicIndefiniteLength", KI_RSAPublicBER, [] { return Join({Edited(GoodPublic(), 1, 0x80), {0, 0}}); },
                BE_BER_ENCODING},
        KeyCase{"PublicLongFormForShortLength", KI_RSAPublicBER,
                [] { return PublicInfo(K().n, Bytes{0x02, 0x81, 0x03, 0x01, 0x00, 0x01}); }, BE_BER_ENCODING},
        KeyCase{"PublicNegativeModulus", KI_RSAPublicBER,
                [] { return PublicInfo(Der(0x02, Bytes(K().n.begin() + 3, K().n.end())), K().e); }, BE_BER_ENCODING},
        KeyCase{"PublicPaddedExponent", KI_RSAPublicBER,
                [] { return PublicInfo(K().n, Der(0x02, {0x00, 0x01, 0x00, 0x01})); }, BE_BER_ENCODING},
        KeyCase{"PublicEvenModulus", KI_RSAPublicBER,
                [] { return PublicInfo(Edited(K().n, K().n.size() - 1, 0x10), K().e); }, BE_BER_ENCODING},
        KeyCase{"PublicExponentOne", KI_RSAPublicBER, [] { return PublicInfo(K().n, SmallInteger(1)); },
                BE_BER_ENCODING},
        KeyCase{"PublicEvenExponent", KI_RSAPublicBER, [] { return PublicInfo(K().n, SmallInteger(4)); },
                BE_BER_ENCODING},
        KeyCase{"PublicTinyModulus", KI_RSAPublicBER,
                [] { return PublicInfo(Der(0x02, Bytes(16, 0x3b)), SmallInteger(3)); }, BE_KEY_LEN},
        KeyCase{"PublicGivenAsPrivate", KI_PKCS_RSAPrivateBER, GoodPublic, BE_BER_ENCODING},
        KeyCase{"Private", KI_PKCS_RSAPrivateBER, GoodPrivate, 0},
        KeyCase{"PrivateWithAttributes", KI_PKCS_RSAPrivateBER,
                [] {
                    // The optional field is tagged 0xa0 and holds one attribute, an identifier
                    // with an empty set of values. It must not keep the key from being accepted.
                    return PrivateInfo(PrivateKey(K(), K().p, K().dp), 0, Der(0xa0, Sequence({kRsaOid, Der(0x31, {})})));
                },
                0},
        KeyCase{"PrivateVersionOne", KI_PKCS_RSAPrivateBER,
                [] { return PrivateInfo(PrivateKey(K(), K().p, K().dp), 1); }, BE_BER_ENCODING},
        KeyCase{"PrivateMultiPrime", KI_PKCS_RSAPrivateBER,
                [] { return PrivateInfo(PrivateKey(K(), K().p, K().dp, 1)); }, BE_BER_ENCODING},
        KeyCase{"PrivateFactorsDisagree", KI_PKCS_RSAPrivateBER,
                [] { return PrivateInfo(PrivateKey(K(), K().pPlusTwo, K().dp)); }, BE_KEY_CHECK},
        KeyCase{"PrivateGivenAsPublic", KI_RSAPublicBER, GoodPrivate, BE_BER_ENCODING}),
    [](const auto& info) { return std::string(info.param.name); });

// Cuts each encoding at every length from one byte to one short of the whole, 1 to 93 for the
// public key. The outer length then promises more bytes than are there, so the answer must be an
// encoding error and not a later key check.
TEST_F(BSafeTest, EveryTruncationIsRefused)
{
    for (const auto& [type, der] : {std::pair{KI_RSAPublicBER, GoodPublic()}, std::pair{KI_PKCS_RSAPrivateBER, GoodPrivate()}})
        for (size_t length = 1; length < der.size(); length++) {
            // A new object for each length, destroyed in the loop: the fixture's members could
            // hold only one, and the rest would count as live blocks in TearDown.
            B_KEY_OBJ key = nullptr;
            ASSERT_EQ(B_CreateKeyObject(&key), 0);
            EXPECT_EQ(SetKey(key, type, Bytes(der.begin(), der.begin() + length)), BE_BER_ENCODING) << length;
            B_DestroyKeyObject(&key);
        }
}

// A CRT exponent that is wrong but plausible passes the key check; the result check must
// refuse what it computes instead of answering a wrong block.
TEST_F(BSafeTest, AFaultyPrivateResultIsNeverAnswered)
{
    ASSERT_EQ(B_CreateKeyObject(&mPrivate), 0);
    // This must succeed, otherwise the test would end at the key check and never reach the check
    // of the result. n, p and q still agree here; only the exponent used for the half modulo p is
    // off by 2.
    ASSERT_EQ(SetKey(mPrivate, KI_PKCS_RSAPrivateBER, PrivateInfo(PrivateKey(K(), K().p, K().dpMinusTwo))), 0);
    ASSERT_EQ(MakeRandom(), 0);
    Bytes output;
    EXPECT_EQ(Run(AI_PKCS_RSAPrivate, true, mPrivate, kEncrypt, {1, 2, 3}, output), BE_FAULT);
    EXPECT_TRUE(output.empty());
}

TEST_F(BSafeTest, OperationsRefuseWhatTheyCannotDo)
{
    ASSERT_EQ(MakeKeys(), 0);
    // As a number this block is below the modulus, whose top bit is set, so it passes the range
    // check and fails on its padding after the RSA step.
    Bytes output, block(64, 0x11);
    static const B_ALGORITHM_METHOD* const kOnlyPlain[] = {&AM_RSA_ENCRYPT, nullptr};
    static const B_ALGORITHM_METHOD* const kEmpty[] = {nullptr};
    // Padding with the public key needs a random object, and a seeded one.
    EXPECT_EQ(Run(AI_PKCS_RSAPublic, true, mPublic, kEncrypt, {1}, output), BE_RANDOM_OBJ);
    // Seeding with no bytes reports success, yet the generator still counts as not initialized.
    ASSERT_EQ(MakeRandom({}), 0);
    EXPECT_EQ(Run(AI_PKCS_RSAPublic, true, mPublic, kEncrypt, {1}, output), BE_RANDOM_NOT_INITIALIZED);
    ASSERT_EQ(MakeRandom(), 0);
    // An empty chooser offers nothing, and for the private key the plain method alone is not
    // enough: it needs the CRT one.
    EXPECT_EQ(Run(AI_PKCS_RSAPublic, true, mPublic, kEmpty, {1}, output), BE_METHOD_NOT_IN_CHOOSER);
    EXPECT_EQ(Run(AI_PKCS_RSAPrivate, true, mPrivate, kOnlyPlain, {1}, output), BE_METHOD_NOT_IN_CHOOSER);
    EXPECT_EQ(Run(AI_PKCS_RSAPrivate, true, mPublic, kEncrypt, {1}, output), BE_KEY_OBJ);
    // 54 bytes is one more than the 53 that fit beside the padding.
    EXPECT_EQ(Run(AI_PKCS_RSAPublic, true, mPublic, kEncrypt, Bytes(64 - 10, 1), output), BE_INPUT_LEN);
    EXPECT_EQ(Run(AI_PKCS_RSAPrivate, false, mPrivate, kDecrypt, Bytes(63, 1), output), BE_INPUT_LEN);
    // With all bits set the block is not below any 512-bit modulus, so it is refused as data
    // although its length is right.
    EXPECT_EQ(Run(AI_PKCS_RSAPrivate, false, mPrivate, kDecrypt, Bytes(64, 0xff), output), BE_INPUT_DATA);
    // A block of the right size that decrypts to no valid type 2 padding.
    EXPECT_EQ(Run(AI_PKCS_RSAPrivate, false, mPrivate, kDecrypt, block, output), BE_INPUT_DATA);
    EXPECT_EQ(Run(AI_PKCS_RSAPublic, false, mPublic, kPlainDecrypt, block, output), BE_INPUT_DATA);

    // Calls out of order, and objects used as what they are not.
    unsigned int length = 99;
    unsigned char byte = 0;
    B_ALGORITHM_OBJ fresh = nullptr;
    ASSERT_EQ(B_CreateAlgorithmObject(&fresh), 0);
    EXPECT_EQ(B_EncryptInit(fresh, mPublic, kEncrypt, nullptr), BE_ALGORITHM_NOT_SET);
    ASSERT_EQ(B_SetAlgorithmInfo(fresh, AI_PKCS_RSAPublic, nullptr), 0);
    EXPECT_EQ(B_SetAlgorithmInfo(fresh, AI_PKCS_RSAPublic, nullptr), BE_ALGORITHM_OBJ);
    EXPECT_EQ(B_EncryptUpdate(fresh, &byte, &length, 1, &byte, 1, mRandom, nullptr), BE_ALGORITHM_NOT_INITIALIZED);
    // length held 99 before the call, so the refused update must have written this zero itself.
    EXPECT_EQ(length, 0u);
    // The object is now set up for decrypting, which must not count as set up for encrypting in
    // the next call.
    ASSERT_EQ(B_DecryptInit(fresh, mPublic, kDecrypt, nullptr), 0);
    EXPECT_EQ(B_EncryptFinal(fresh, &byte, &length, 1, mRandom, nullptr), BE_ALGORITHM_NOT_INITIALIZED);
    EXPECT_EQ(B_GenerateRandomBytes(fresh, &byte, 1, nullptr), BE_RANDOM_NOT_INITIALIZED);
    EXPECT_EQ(B_SetAlgorithmInfo(fresh, B_INFO_TYPE(99), nullptr), BE_ALGORITHM_OBJ);
    B_DestroyAlgorithmObject(&fresh);
    EXPECT_EQ(fresh, nullptr);
    B_DestroyAlgorithmObject(&fresh);  // destroying nothing is harmless
}

TEST_F(BSafeTest, OutputBufferMustHoldTheResult)
{
    ASSERT_EQ(MakeKeys(), 0);
    ASSERT_EQ(MakeRandom(), 0);
    ASSERT_EQ(B_CreateAlgorithmObject(&mRsa), 0);
    ASSERT_EQ(B_SetAlgorithmInfo(mRsa, AI_PKCS_RSAPublic, nullptr), 0);
    ASSERT_EQ(B_EncryptInit(mRsa, mPublic, kEncrypt, nullptr), 0);
    unsigned char out[64], in[4] = {1, 2, 3, 4};
    unsigned int length = 0;
    ASSERT_EQ(B_EncryptUpdate(mRsa, out, &length, 64, in, 4, mRandom, nullptr), 0);
    // The block is 64 bytes, so room for 63 is one too few. The update had the full room, which
    // leaves the final call as the one to refuse.
    EXPECT_EQ(B_EncryptFinal(mRsa, out, &length, 63, mRandom, nullptr), BE_OUTPUT_LEN);
}

TEST_F(BSafeTest, RandomBytesFollowTheirSeeds)
{
    // Each draw goes through MakeRandom and so starts a new generator; equal seeds must then give
    // equal bytes, whatever was drawn before.
    auto draw = [this](const Bytes& seed) {
        EXPECT_EQ(MakeRandom(seed), 0);
        Bytes out(40);
        EXPECT_EQ(B_GenerateRandomBytes(mRandom, out.data(), 40, nullptr), 0);
        return out;
    };
    Bytes first = draw({1, 2, 3});
    EXPECT_EQ(draw({1, 2, 3}), first);
    EXPECT_NE(draw({1, 2, 4}), first);
    // Successive draws go on, they do not repeat.
    Bytes again(40);
    // Continues the generator last seeded with {1, 2, 4}, giving its bytes 41 to 80. The next line
    // seeds anew to get the first 40 for comparison, so these have to be drawn before it.
    ASSERT_EQ(B_GenerateRandomBytes(mRandom, again.data(), 40, nullptr), 0);
    EXPECT_NE(again, draw({1, 2, 4}));

    static const B_ALGORITHM_METHOD* const kWrong[] = {&AM_RSA_ENCRYPT, nullptr};
    // A local object that the fixture does not know, so it has to be destroyed by hand below or
    // TearDown would find its blocks alive.
    B_ALGORITHM_OBJ random = nullptr;
    ASSERT_EQ(B_CreateAlgorithmObject(&random), 0);
    ASSERT_EQ(B_SetAlgorithmInfo(random, AI_MD5Random, nullptr), 0);
    EXPECT_EQ(B_RandomInit(random, kWrong, nullptr), BE_METHOD_NOT_IN_CHOOSER);
    // After a refused init the object must still count as not initialized and take no seed.
    EXPECT_EQ(B_RandomUpdate(random, first.data(), 3, nullptr), BE_RANDOM_NOT_INITIALIZED);
    B_DestroyAlgorithmObject(&random);
}

// Whichever allocation fails, the call reports it and nothing leaks or stays unwiped.
TEST_F(BSafeTest, EveryAllocationFailureIsSurvived)
{
    ResetLedger();
    Bytes sealed, opened, message = {9, 8, 7};
    // One pass through keys, random object, encryption and decryption, returning the first
    // failure. Key, seed and message are the same each time, so the passes ask for memory in the
    // same order and an allocation's index means the same in all of them.
    auto whole = [&] {
        int status = MakeKeys();
        if (status == 0)
            status = MakeRandom();
        if (status == 0)
            status = Run(AI_PKCS_RSAPublic, true, mPublic, kEncrypt, message, sealed);
        if (status == 0)
            status = Run(AI_PKCS_RSAPrivate, false, mPrivate, kDecrypt, sealed, opened);
        return status;
    };
    // A first pass without failures shows that the sequence works and counts its allocations,
    // which sets the range for the loop.
    ASSERT_EQ(whole(), 0);
    size_t needed = Ledger().allocations;
    // Releases the objects of the counting pass and checks the ledger for it, before a reset
    // clears the counts.
    TearDown();
    for (size_t failing = 0; failing < needed; failing++) {
        ResetLedger();
        // Set after the reset, counting from 0: with 10 allocations needed, the passes fail
        // numbers 0 to 9 in turn.
        Ledger().failAllocation = long(failing);
        EXPECT_EQ(whole(), BE_ALLOC) << failing;
        // Checks each failure on its own, so a leak or an unwiped block is caught in the pass that
        // caused it. It also returns the handles to null for the next pass.
        TearDown();
    }
    ResetLedger();
}

}  // namespace
