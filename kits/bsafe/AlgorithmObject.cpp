// Algorithm objects: creation, their kind, and the PKCS #1 v1.5 RSA operations.

#include "kits/bsafe/BSafeInternal.h"

namespace {

// DataStart enforces this minimum when unpadding, and kOverhead includes it, so Pad has room for
// it.
constexpr unsigned int kMinPadding = 8;   // bytes of padding string at least
// Three fixed bytes plus kMinPadding. With a 128-byte modulus one encryption takes at most 128 -
// 11 = 117 bytes of data.
constexpr unsigned int kOverhead = 11;    // 00, block type, padding string, 00

bool IsRsa(B_INFO_TYPE type)
{
    return type == AI_PKCS_RSAPublic || type == AI_PKCS_RSAPrivate;
}

// Drops key, buffered data and direction but keeps the type, so the object can be initialised
// again with another key. With kNoDirection set, Update and Final refuse the object until then.
void ResetRsa(B_ALGORITHM_OBJ algorithm)
{
    ClearRsaNumbers(algorithm->numbers);
    ToolkitFree(algorithm->block, algorithm->blockSize);
    algorithm->block = nullptr;
    algorithm->blockSize = algorithm->filled = 0;
    algorithm->direction = kNoDirection;
}

// The method a key needs: the public key's plain one, the private key's CRT one.
const B_ALGORITHM_METHOD& NeededMethod(B_INFO_TYPE type, RsaDirection direction)
{
    if (type == AI_PKCS_RSAPrivate)
        return direction == kEncrypting ? AM_RSA_CRT_ENCRYPT : AM_RSA_CRT_DECRYPT;
    return direction == kEncrypting ? AM_RSA_ENCRYPT : AM_RSA_DECRYPT;
}

// Shared by both Init calls. The checks come before ResetRsa, so a refused argument leaves an
// earlier initialisation usable; an allocation failure after it leaves the object uninitialised.
int RsaInit(B_ALGORITHM_OBJ algorithm, B_KEY_OBJ key, const B_ALGORITHM_METHOD* const* chooser,
            RsaDirection direction)
{
    if (!algorithm)
        return BE_ALGORITHM_OBJ;
    if (!IsRsa(algorithm->type))
        return algorithm->type == 0 ? BE_ALGORITHM_NOT_SET : BE_ALGORITHM_INFO;
    bool needsPrivate = algorithm->type == AI_PKCS_RSAPrivate;
    // A public operation also accepts a key object that holds private numbers; they are dropped
    // below.
    if (!key || key->type == 0 || (needsPrivate && !HasPrivateNumbers(key->numbers)))
        return BE_KEY_OBJ;
    if (!ChooserHas(chooser, NeededMethod(algorithm->type, direction)))
        return BE_METHOD_NOT_IN_CHOOSER;
    ResetRsa(algorithm);
    RsaNumbers numbers{};
    if (!CopyRsaNumbers(numbers, key->numbers))
        return BE_ALLOC;
    // The pointers to n and e move to publicOnly and are nulled in the copy, so ClearRsaNumbers
    // releases just the remaining numbers and not the two still in use.
    if (!needsPrivate) {  // a public operation never touches private numbers
        RsaNumbers publicOnly{};
        publicOnly.n = numbers.n;
        publicOnly.e = numbers.e;
        numbers.n = numbers.e = nullptr;
        ClearRsaNumbers(numbers);
        numbers = publicOnly;
    }
    unsigned int size = ModulusBytes(numbers);
    algorithm->block = static_cast<unsigned char*>(ToolkitAlloc(size));
    if (!algorithm->block) {
        ClearRsaNumbers(numbers);
        return BE_ALLOC;
    }
    // Ownership of the numbers passes to the algorithm here, and ResetRsa releases them. Nothing
    // after this point can fail, so a direction is set only on a complete object.
    algorithm->numbers = numbers;
    algorithm->blockSize = size;
    algorithm->direction = direction;
    return 0;
}

// Input limit per direction: what fits beside the padding, or one whole block.
unsigned int InputLimit(B_ALGORITHM_OBJ algorithm)
{
    return algorithm->direction == kEncrypting ? algorithm->blockSize - kOverhead : algorithm->blockSize;
}

// Only gathers input in algorithm->block; the RSA operation waits for RsaFinal, so the output
// length reported is 0. Refused input leaves what was gathered before unchanged.
int RsaUpdate(B_ALGORITHM_OBJ algorithm, RsaDirection direction, unsigned int* outputLength,
              const unsigned char* input, unsigned int inputLength)
{
    if (outputLength)
        *outputLength = 0;
    if (!algorithm || !IsRsa(algorithm->type) || algorithm->direction != direction)
        return BE_ALGORITHM_NOT_INITIALIZED;
    if (!outputLength || (inputLength > 0 && !input))
        return BE_INPUT_DATA;
    // Comparing with the space left avoids overflow in filled + inputLength, and filled never
    // exceeds the limit, so the subtraction does not wrap. With a limit of 117 and 100 bytes held,
    // 17 more are accepted.
    if (inputLength > InputLimit(algorithm) - algorithm->filled)
        return BE_INPUT_LEN;
    T_memcpy(algorithm->block + algorithm->filled, input, inputLength);
    algorithm->filled += inputLength;
    return 0;
}

// Random padding bytes, none of them zero.
int NonZeroRandom(B_ALGORITHM_OBJ random, unsigned char* output, unsigned int length)
{
    // A zero byte is drawn again because DataStart would take it for the separator and cut the
    // data in the wrong place.
    for (unsigned int i = 0; i < length; i++) {
        do {
            int status = DrawRandom(random, output + i, 1);
            if (status != 0)
                return status;
        } while (output[i] == 0);
    }
    return 0;
}

// 00 | type | padding | 00 | data, the whole block in `block` (data is at its start).
int Pad(B_ALGORITHM_OBJ algorithm, B_ALGORITHM_OBJ random, unsigned char* block)
{
    unsigned int size = algorithm->blockSize, length = algorithm->filled;
    // For a 128-byte block and 20 bytes of data this is 105: padding fills bytes 2 to 106, the
    // separator is byte 107 and the data start at 108.
    unsigned int padding = size - 3 - length;
    T_memcpy(block + size - length, algorithm->block, length);
    block[0] = 0;
    block[size - length - 1] = 0;
    // Private-key blocks are type 1 with fixed 0xff padding, so `random` is not used and equal
    // input gives an equal block. Public-key blocks are type 2 with random padding.
    if (algorithm->type == AI_PKCS_RSAPrivate) {
        block[1] = 1;
        T_memset(block + 2, 0xff, padding);
        return 0;
    }
    block[1] = 2;
    return NonZeroRandom(random, block + 2, padding);
}

int ModExpPublic(const RsaNumbers& key, BIGNUM* result, const BIGNUM* input, BN_CTX* context)
{
    return BN_mod_exp_mont(result, input, key.e, key.n, context, nullptr) ? 0 : BE_ALLOC;
}

// m = m2 + q * (qinv * (m1 - m2) mod p), with m1 = c^dp mod p and m2 = c^dq mod q, both in
// constant time; the result is checked against the public key so that a fault in the
// arithmetic never leaks a wrong signature or plaintext.
int ModExpPrivate(const RsaNumbers& key, BIGNUM* result, const BIGNUM* input, BN_CTX* context)
{
    BN_CTX_start(context);
    BIGNUM* reduced = BN_CTX_get(context);
    BIGNUM* m1 = BN_CTX_get(context);
    BIGNUM* m2 = BN_CTX_get(context);
    BIGNUM* check = BN_CTX_get(context);
    // Once BN_CTX_get fails, later calls fail too, so testing the last result covers all four.
    // Example with p = 5, q = 11, e = 3, dp = 3, dq = 7, qinv = 1 and c = 52: m1 = 2^3 mod 5 = 3,
    // m2 = 8^7 mod 11 = 2, and m = 2 + 11 * (1 * (3 - 2) mod 5) = 13.
    bool ok = check && BN_mod(reduced, input, key.p, context) &&
              BN_mod_exp_mont_consttime(m1, reduced, key.dp, key.p, context, nullptr) &&
              BN_mod(reduced, input, key.q, context) &&
              BN_mod_exp_mont_consttime(m2, reduced, key.dq, key.q, context, nullptr) &&
              BN_mod_sub(m1, m1, m2, key.p, context) && BN_mod_mul(m1, m1, key.qinv, key.p, context) &&
              BN_mul(result, m1, key.q, context) && BN_add(result, result, m2);
    int status = ok ? 0 : BE_ALLOC;
    // The comparison relies on input being below n, which Transform has checked; a larger input
    // could not equal a value reduced mod n.
    if (ok && (!BN_mod_exp_mont(check, result, key.e, key.n, context, nullptr) || BN_cmp(check, input) != 0))
        status = BE_FAULT;
    BN_CTX_end(context);
    return status;
}

// One RSA operation on a whole block, in place.
int Transform(B_ALGORITHM_OBJ algorithm, unsigned char* block)
{
    const RsaNumbers& key = algorithm->numbers;
    BN_CTX* context = BN_CTX_secure_new();
    BIGNUM* input = BN_bin2bn(block, int(algorithm->blockSize), nullptr);
    BIGNUM* output = BN_new();
    int status = context && input && output ? 0 : BE_ALLOC;
    // RSA works modulo n, so a block whose value is n or more could not be recovered and is
    // refused as bad input.
    if (status == 0 && BN_cmp(input, key.n) >= 0)
        status = BE_INPUT_DATA;
    if (status == 0)
        status = algorithm->type == AI_PKCS_RSAPrivate ? ModExpPrivate(key, output, input, context)
                                                       : ModExpPublic(key, output, input, context);
    // The result is padded with leading zeros to the full block size. Without them a small result
    // would shift, and DataStart looks for its first zero at byte 0.
    if (status == 0 && BN_bn2binpad(output, block, int(algorithm->blockSize)) < 0)
        status = BE_ALLOC;
    BN_clear_free(input);
    BN_clear_free(output);
    BN_CTX_free(context);
    return status;
}

// Where the data of a decrypted block start, or 0 when its padding is wrong. The scan for
// the separator does not branch on the bytes of a private-key result, so its time does not
// tell a caller where the padding went wrong.
unsigned int DataStart(const unsigned char* block, unsigned int size, unsigned char type)
{
    // Single & operators evaluate both tests, where && would skip the second depending on the
    // first byte.
    unsigned int good = (block[0] == 0) & (block[1] == type);
    unsigned int separator = 0;
    for (unsigned int i = 2; i < size; i++) {
        unsigned int isZero = block[i] == 0;
        // Is 1 just at the first zero byte. A separator of 0 can mean "none yet" because the scan
        // starts at index 2, and once set it no longer changes.
        unsigned int first = isZero & (separator == 0);
        separator |= first * i;
        // The type is the caller's choice, not block content. At the separator itself the first
        // test already holds, so its zero byte is not refused for differing from 0xff.
        if (type == 1)
            good &= (separator != 0) | (block[i] == 0xff);
    }
    // The separator must be at index 10 or later, which also refuses a block without one. A
    // separator in the last byte returns `size`: valid padding around empty data.
    good &= separator >= 2 + kMinPadding;
    return good ? separator + 1 : 0;
}

// Shared by both Final calls: pads and transforms, or transforms and unpads, in a scratch block.
// Output is written only on success; the length stays 0 otherwise.
int RsaFinal(B_ALGORITHM_OBJ algorithm, RsaDirection direction, unsigned char* output, unsigned int* outputLength,
             unsigned int maxOutput, B_ALGORITHM_OBJ random)
{
    if (outputLength)
        *outputLength = 0;
    if (!algorithm || !IsRsa(algorithm->type) || algorithm->direction != direction)
        return BE_ALGORITHM_NOT_INITIALIZED;
    if (!output || !outputLength)
        return BE_OUTPUT_LEN;
    unsigned int size = algorithm->blockSize;
    unsigned char* block = static_cast<unsigned char*>(ToolkitAlloc(size));
    if (!block)
        return BE_ALLOC;
    int status = 0;
    unsigned int produced = 0, start = 0;
    if (direction == kEncrypting) {
        // Encrypted output is a whole block however short the data, so the room is checked before
        // any random bytes are drawn.
        if (maxOutput < size)
            status = BE_OUTPUT_LEN;
        else if ((status = Pad(algorithm, random, block)) == 0 && (status = Transform(algorithm, block)) == 0) {
            start = 0;
            produced = size;
        }
    } else if (algorithm->filled != size) {
        status = BE_INPUT_LEN;
    } else {
        T_memcpy(block, algorithm->block, size);
        if ((status = Transform(algorithm, block)) == 0) {
            // The expected type is the one the opposite key writes: a private key opens type 2
            // blocks, a public key type 1.
            start = DataStart(block, size, algorithm->type == AI_PKCS_RSAPrivate ? 2 : 1);
            produced = start ? size - start : 0;
            status = !start ? BE_INPUT_DATA : produced > maxOutput ? BE_OUTPUT_LEN : 0;
        }
    }
    if (status == 0) {
        T_memcpy(output, block + start, produced);
        *outputLength = produced;
    }
    ToolkitFree(block, size);
    // Success or failure here discards the gathered input but keeps key and direction, so the next
    // message can start with Update. After BE_OUTPUT_LEN for a small buffer, the input has to be
    // supplied again.
    algorithm->filled = 0;
    T_memset(algorithm->block, 0, size);
    return status;
}

}  // namespace

// B_SetAlgorithmInfo accepts only an object whose type is 0, so this depends on ToolkitAlloc
// returning zeroed memory.
int B_CreateAlgorithmObject(B_ALGORITHM_OBJ* algorithm)
{
    if (!algorithm)
        return BE_ALGORITHM_OBJ;
    *algorithm = static_cast<B_ALGORITHM_OBJ>(ToolkitAlloc(sizeof(BAlgorithmObject)));
    return *algorithm ? 0 : BE_ALLOC;
}

// Clears the caller's pointer, so a second call through it does nothing.
void B_DestroyAlgorithmObject(B_ALGORITHM_OBJ* algorithm)
{
    if (!algorithm || !*algorithm)
        return;
    ResetRsa(*algorithm);
    ToolkitFree(*algorithm, sizeof(BAlgorithmObject));
    *algorithm = nullptr;
}

// The type can be set once per object; a later call is refused even with the same type. The info
// pointer is ignored.
int B_SetAlgorithmInfo(B_ALGORITHM_OBJ algorithm, B_INFO_TYPE type, POINTER)
{
    if (!algorithm || algorithm->type != 0)
        return BE_ALGORITHM_OBJ;
    if (!IsRsa(type) && type != AI_MD5Random)
        return BE_ALGORITHM_INFO;
    algorithm->type = type;
    return 0;
}

int B_EncryptInit(B_ALGORITHM_OBJ algorithm, B_KEY_OBJ key, B_ALGORITHM_CHOOSER chooser, A_SURRENDER_CTX*)
{
    return RsaInit(algorithm, key, chooser, kEncrypting);
}

int B_EncryptUpdate(B_ALGORITHM_OBJ algorithm, unsigned char*, unsigned int* outputLength, unsigned int,
                    const unsigned char* input, unsigned int inputLength, B_ALGORITHM_OBJ, A_SURRENDER_CTX*)
{
    return RsaUpdate(algorithm, kEncrypting, outputLength, input, inputLength);
}

// `random` is drawn from only when the algorithm is the public-key type.
int B_EncryptFinal(B_ALGORITHM_OBJ algorithm, unsigned char* output, unsigned int* outputLength,
                   unsigned int maxOutput, B_ALGORITHM_OBJ random, A_SURRENDER_CTX*)
{
    return RsaFinal(algorithm, kEncrypting, output, outputLength, maxOutput, random);
}

int B_DecryptInit(B_ALGORITHM_OBJ algorithm, B_KEY_OBJ key, B_ALGORITHM_CHOOSER chooser, A_SURRENDER_CTX*)
{
    return RsaInit(algorithm, key, chooser, kDecrypting);
}

int B_DecryptUpdate(B_ALGORITHM_OBJ algorithm, unsigned char*, unsigned int* outputLength, unsigned int,
                    const unsigned char* input, unsigned int inputLength, B_ALGORITHM_OBJ, A_SURRENDER_CTX*)
{
    return RsaUpdate(algorithm, kDecrypting, outputLength, input, inputLength);
}

// Decryption draws no random bytes, so `random` goes unused here.
int B_DecryptFinal(B_ALGORITHM_OBJ algorithm, unsigned char* output, unsigned int* outputLength,
                   unsigned int maxOutput, B_ALGORITHM_OBJ random, A_SURRENDER_CTX*)
{
    return RsaFinal(algorithm, kDecrypting, output, outputLength, maxOutput, random);
}
