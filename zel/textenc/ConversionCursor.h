#pragma once
// The source and destination of one conversion call, advanced character by character.

#include <cstddef>
#include <cstring>

#include "zel/support/SupportDefs.h"

struct ConversionCursor {
    const char* src;
    size_t srcLeft;
    char* dst;
    size_t dstLeft;

    uint8 SourceByte(size_t index) const { return uint8(src[index]); }

    void Consume(size_t count)
    {
        src += count;
        srcLeft -= count;
    }

    // Writes all the bytes or, when they do not fit, nothing.
    bool Put(const char* bytes, size_t count)
    {
        if (count > dstLeft)
            return false;
        memcpy(dst, bytes, count);
        dst += count;
        dstLeft -= count;
        return true;
    }
};
