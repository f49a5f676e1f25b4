// Memory, key numbers and choosers shared by the toolkit's objects.

#include "kits/bsafe/BSafeInternal.h"

// A method is recognised by the address of its object; the name plays no part in the lookup.
const B_ALGORITHM_METHOD AM_RSA_ENCRYPT = {"RSA encrypt"};
const B_ALGORITHM_METHOD AM_RSA_DECRYPT = {"RSA decrypt"};
const B_ALGORITHM_METHOD AM_RSA_CRT_ENCRYPT = {"RSA CRT encrypt"};
const B_ALGORITHM_METHOD AM_RSA_CRT_DECRYPT = {"RSA CRT decrypt"};
const B_ALGORITHM_METHOD AM_MD5_RANDOM = {"MD5 random"};

void* ToolkitAlloc(unsigned int size)
{
    // Zeroing is what puts new key and algorithm objects in their unset state.
    POINTER block = T_malloc(size);
    if (block)
        T_memset(block, 0, size);
    return block;
}

void ToolkitFree(void* block, unsigned int size)
{
    if (!block)
        return;
    // size must be the size the block was allocated with, or part of it stays unwiped.
    T_memset(static_cast<POINTER>(block), 0, size);
    T_free(static_cast<POINTER>(block));
}

bool ChooserHas(const B_ALGORITHM_METHOD* const* chooser, const B_ALGORITHM_METHOD& method)
{
    // A null chooser counts as an empty list.
    for (; chooser && *chooser; chooser++)
        if (*chooser == &method)
            return true;
    return false;
}

bool HasPrivateNumbers(const RsaNumbers& numbers)
{
    return numbers.d && numbers.p && numbers.q && numbers.dp && numbers.dq && numbers.qinv;
}

namespace {

// Copying and clearing both go through this list, so a number added to RsaNumbers has to be added
// here too.
BIGNUM* RsaNumbers::*const kParts[] = {&RsaNumbers::n, &RsaNumbers::e, &RsaNumbers::d, &RsaNumbers::p,
                                       &RsaNumbers::q, &RsaNumbers::dp, &RsaNumbers::dq, &RsaNumbers::qinv};

}  // namespace

bool CopyRsaNumbers(RsaNumbers& to, const RsaNumbers& from)
{
    for (BIGNUM* RsaNumbers::*part : kParts) {
        if (!(from.*part))
            continue;
        // Whatever to held is overwritten without being freed, and absent numbers are skipped, so
        // to must start out all null.
        to.*part = BN_dup(from.*part);
        if (!(to.*part)) {
            ClearRsaNumbers(to);
            return false;
        }
        // BN_dup does not take the constant-time flag along, so it is set again on the copy.
        if (BN_get_flags(from.*part, BN_FLG_CONSTTIME))
            BN_set_flags(to.*part, BN_FLG_CONSTTIME);
    }
    return true;
}

void ClearRsaNumbers(RsaNumbers& numbers)
{
    for (BIGNUM* RsaNumbers::*part : kParts) {
        // BN_clear_free accepts null, and setting the pointer to null makes a second clearing
        // harmless.
        BN_clear_free(numbers.*part);
        numbers.*part = nullptr;
    }
}

unsigned int ModulusBytes(const RsaNumbers& numbers)
{
    // Rounded up to whole bytes: a 1023-bit modulus takes 128. Without a modulus the answer is 0.
    return numbers.n ? unsigned(BN_num_bytes(numbers.n)) : 0;
}
