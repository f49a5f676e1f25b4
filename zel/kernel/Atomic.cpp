/*
 * Each function is one sequentially consistent compiler builtin, so concurrent callers lose no
 * update and get the value from before their own change: atomic_add with -1 on 5 stores 4 and
 * returns 5.
 */
#include "zel/kernel/OS.h"

int32 atomic_add(int32* value, int32 delta)
{
    return __atomic_fetch_add(value, delta, __ATOMIC_SEQ_CST);
}

int32 atomic_and(int32* value, int32 mask)
{
    return __atomic_fetch_and(value, mask, __ATOMIC_SEQ_CST);
}

int32 atomic_or(int32* value, int32 mask)
{
    return __atomic_fetch_or(value, mask, __ATOMIC_SEQ_CST);
}

int32 atomic_get(int32* value)
{
    return __atomic_load_n(value, __ATOMIC_SEQ_CST);
}

int32 atomic_set(int32* value, int32 newValue)
{
    return __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST);
}

int64 atomic_add64(int64* value, int64 delta)
{
    return __atomic_fetch_add(value, delta, __ATOMIC_SEQ_CST);
}
