#pragma once
// Reads UTF-8 text one character at a time. A byte that does not start a well-formed
// sequence (overlong forms, surrogates and values above U+10FFFF included) reads as one
// U+FFFD, so broken text still measures and draws one replacement per bad byte.

#include "zel/support/SupportDefs.h"

class Utf8Reader {
public:
    static constexpr char32_t kReplacement = 0xFFFD;

    Utf8Reader(const char* text, int32 length) : mNext(text), mEnd(text + (length > 0 ? length : 0)) {}

    // Where the next character starts.
    const char* Position() const { return mNext; }

    bool Next(char32_t& character)
    {
        if (mNext >= mEnd)
            return false;
        uint8 lead = uint8(*mNext);
        int32 count = SequenceLength(lead);
        if (count == 1 || count == 0 || mEnd - mNext < count || !Continues(lead, count)) {
            character = count == 1 ? char32_t(lead) : kReplacement;
            mNext++;
            return true;
        }
        character = lead & (0x7f >> count);
        for (int32 i = 1; i < count; i++)
            character = (character << 6) | (uint8(mNext[i]) & 0x3f);
        mNext += count;
        return true;
    }

private:
    static int32 SequenceLength(uint8 lead)
    {
        if (lead < 0x80)
            return 1;
        if (lead >= 0xc2 && lead <= 0xdf)
            return 2;
        if (lead >= 0xe0 && lead <= 0xef)
            return 3;
        if (lead >= 0xf0 && lead <= 0xf4)
            return 4;
        return 0;
    }

    // Whether the continuation bytes are there and the sequence is not overlong, a surrogate
    // or beyond U+10FFFF.
    bool Continues(uint8 lead, int32 count) const
    {
        for (int32 i = 1; i < count; i++) {
            if ((uint8(mNext[i]) & 0xc0) != 0x80)
                return false;
        }
        uint8 second = uint8(mNext[1]);
        switch (lead) {
        case 0xe0: return second >= 0xa0;
        case 0xed: return second <= 0x9f;
        case 0xf0: return second >= 0x90;
        case 0xf4: return second <= 0x8f;
        default: return true;
        }
    }

    const char* mNext;
    const char* mEnd;
};
