// The MD5 random generator: a 16-byte state that every seed is hashed into; each output
// block is the hash of the state and a block counter. Its strength is that of its seeds,
// which callers take from a cryptographic generator.

#include <openssl/evp.h>

#include "kits/bsafe/BSafeInternal.h"

namespace {

// Size of an MD5 digest, and so of the generator's state, which is replaced by a digest on each
// seeding.
constexpr unsigned int kDigestSize = 16;

// Hashes the two ranges as one message, first then second, and writes 16 bytes to digest; false
// when the context or a digest step fails.
bool Md5(const unsigned char* first, size_t firstLength, const unsigned char* second, size_t secondLength,
         unsigned char* digest)
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool ok = context && EVP_DigestInit_ex(context, EVP_md5(), nullptr) &&
              EVP_DigestUpdate(context, first, firstLength) && EVP_DigestUpdate(context, second, secondLength) &&
              EVP_DigestFinal_ex(context, digest, nullptr);
    EVP_MD_CTX_free(context);
    return ok;
}

}  // namespace

int B_RandomInit(B_ALGORITHM_OBJ random, B_ALGORITHM_CHOOSER chooser, A_SURRENDER_CTX*)
{
    if (!random)
        return BE_ALGORITHM_OBJ;
    if (random->type != AI_MD5Random)
        return random->type == 0 ? BE_ALGORITHM_NOT_SET : BE_ALGORITHM_INFO;
    if (!ChooserHas(chooser, AM_MD5_RANDOM))
        return BE_METHOD_NOT_IN_CHOOSER;
    // Initialising again drops all earlier seeding, so the object must be seeded anew before it
    // gives output.
    T_memset(random->state, 0, kDigestSize);
    random->counter = 0;
    random->seeded = false;
    random->randomReady = true;
    return 0;
}

int B_RandomUpdate(B_ALGORITHM_OBJ random, const unsigned char* input, unsigned int length, A_SURRENDER_CTX*)
{
    if (!random || random->type != AI_MD5Random || !random->randomReady)
        return BE_RANDOM_NOT_INITIALIZED;
    // Empty input succeeds but does not count as a seed.
    if (length == 0)
        return 0;
    if (!input)
        return BE_INPUT_DATA;
    // The new state is the hash of the old state followed by the input, so seeds accumulate and
    // their order matters. Hashing into a local keeps the old state if MD5 fails.
    unsigned char next[kDigestSize];
    if (!Md5(random->state, kDigestSize, input, length, next))
        return BE_ALLOC;
    T_memcpy(random->state, next, kDigestSize);
    T_memset(next, 0, kDigestSize);
    random->seeded = true;
    return 0;
}

int DrawRandom(B_ALGORITHM_OBJ random, unsigned char* output, unsigned int length)
{
    if (!random)
        return BE_RANDOM_OBJ;
    if (random->type != AI_MD5Random || !random->randomReady || !random->seeded)
        return BE_RANDOM_NOT_INITIALIZED;
    unsigned char block[kDigestSize];
    for (unsigned int done = 0; done < length;) {
        // The counter is hashed big-endian: 258 becomes six zero bytes, then 01 02.
        unsigned char counter[8];
        for (int i = 0; i < 8; i++)
            counter[i] = static_cast<unsigned char>(random->counter >> (56 - 8 * i));
        // Moving on for each block keeps later calls from repeating output, since drawing leaves
        // the state as it is. A request for 20 bytes uses two blocks, 16 bytes and then 4, and the
        // other 12 are dropped.
        random->counter++;
        if (!Md5(random->state, kDigestSize, counter, sizeof counter, block))
            return BE_ALLOC;
        unsigned int take = length - done < kDigestSize ? length - done : kDigestSize;
        T_memcpy(output + done, block, take);
        done += take;
    }
    T_memset(block, 0, kDigestSize);
    return 0;
}

int B_GenerateRandomBytes(B_ALGORITHM_OBJ random, unsigned char* output, unsigned int length, A_SURRENDER_CTX*)
{
    // A null output is accepted for zero bytes, though the object must still be seeded for the
    // call to succeed.
    if (length > 0 && !output)
        return BE_OUTPUT_LEN;
    return DrawRandom(random, output, length);
}
