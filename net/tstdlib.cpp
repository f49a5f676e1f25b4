// The memory functions the RSA toolkit calls for all its memory work.

#include <cstdlib>
#include <cstring>

#include "kits/bsafe/BSafe.h"

namespace {

// Called through a volatile pointer so that wiping a block just before it is freed is
// never optimised away.
void* (*const volatile sMemset)(void*, int, size_t) = memset;

}  // namespace

extern "C" {

POINTER T_malloc(unsigned int size)
{
    return static_cast<POINTER>(malloc(size == 0 ? 1 : size));
}

POINTER T_realloc(POINTER block, unsigned int size)
{
    if (!block)
        return T_malloc(size);
    void* grown = realloc(block, size == 0 ? 1 : size);
    if (!grown)
        free(block);
    return static_cast<POINTER>(grown);
}

void T_free(POINTER block)
{
    free(block);
}

void T_memset(POINTER block, int value, unsigned int length)
{
    if (length > 0)
        sMemset(block, value, length);
}

void T_memcpy(POINTER to, const unsigned char* from, unsigned int length)
{
    if (length > 0)
        memcpy(to, from, length);
}

void T_memmove(POINTER to, const unsigned char* from, unsigned int length)
{
    if (length > 0)
        memmove(to, from, length);
}

int T_memcmp(const unsigned char* first, const unsigned char* second, unsigned int length)
{
    return length == 0 ? 0 : memcmp(first, second, length);
}

}  // extern "C"
