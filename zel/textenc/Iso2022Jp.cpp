/*
 * Converts between ISO-2022-JP and UTF-8 one character at a time, with EUC-JP as the bridge to
 * iconv. A decoder or encoder is built per call around the caller's cursor and a copy of the mode;
 * its loop takes one character or escape sequence per step, and the mode goes back to the caller
 * at the end. Source bytes are consumed after their output has been written, so a call that stops
 * early leaves the cursor at the first unconverted character with the mode that applies there. The
 * next call can resume from those two alone.
 */
#include "zel/textenc/Iso2022Jp.h"

#include <cstring>

#include "zel/textenc/IconvCache.h"
#include "zel/textenc/Utf8Sequence.h"

namespace {

constexpr uint8 kEscape = 0x1B;

// Each sequence as the bytes after ESC.
struct EscapeSequence {
    const char* bytes;
    JisMode mode;
};

// No entry is a prefix of another, so at most one can match in full and the order does not matter.
constexpr EscapeSequence kEscapeSequences[] = {
    {"(B", kJisAscii},
    {"(J", kJisRoman},
    {"(I", kJisKatakana},
    {"$@", kJisX0208},
    {"$B", kJisX0208},
    {"$(@", kJisX0208},
    {"$(B", kJisX0208},
    {"$(D", kJisX0212},
    {"K", kJisX0208},
    {"H", kJisAscii},
};

enum class EscapeMatch { Found, Incomplete, Unknown };

// Matches the escape sequence at the cursor; *length counts the ESC too.
EscapeMatch MatchEscape(const ConversionCursor& cursor, JisMode* mode, size_t* length)
{
    // The cursor must stand on an ESC; that byte keeps the subtraction below from wrapping.
    const char* after = cursor.src + 1;
    size_t available = cursor.srcLeft - 1;
    bool incomplete = false;
    for (const EscapeSequence& sequence : kEscapeSequences) {
        size_t sequenceLength = strlen(sequence.bytes);
        // Compares just the bytes at hand. With ESC $ ( at the end of the source, "$B" fails but
        // "$(B" agrees on two bytes and counts as incomplete; a lone ESC agrees with any entry.
        size_t compared = sequenceLength < available ? sequenceLength : available;
        if (memcmp(after, sequence.bytes, compared) != 0)
            continue;
        if (compared < sequenceLength) {
            incomplete = true;
            continue;
        }
        *mode = sequence.mode;
        *length = sequenceLength + 1;
        return EscapeMatch::Found;
    }
    return incomplete ? EscapeMatch::Incomplete : EscapeMatch::Unknown;
}

// Converts one EUC-JP character to UTF-8; returns the UTF-8 length, or 0 when unmapped.
size_t EucToUtf8(iconv_t descriptor, const char* euc, size_t length, char (&utf8)[8])
{
    char* in = const_cast<char*>(euc);
    char* out = utf8;
    size_t outLeft = sizeof(utf8);
    // The descriptor is shared by later calls on this thread, so state left by an earlier
    // conversion is cleared first.
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    if (iconv(descriptor, &in, &length, &out, &outLeft) == size_t(-1) || length != 0)
        return 0;
    return size_t(out - utf8);
}

class JisDecoder {
public:
    JisDecoder(ConversionCursor& cursor, JisMode mode, char substitute, iconv_t eucToUtf8)
        : mCursor(cursor), mMode(mode), mSubstitute(substitute), mEucToUtf8(eucToUtf8)
    {
    }

    // Converts until the source ends, the destination is full or a character is cut off.
    void Run()
    {
        // A successful step consumes at least one byte, so the loop ends; a failed one consumes
        // nothing.
        while (mCursor.srcLeft > 0 && Step()) {
        }
    }

    JisMode Mode() const { return mMode; }

private:
    bool Step()
    {
        uint8 byte = mCursor.SourceByte(0);
        if (byte == kEscape)
            return TakeEscape();
        if (byte >= 0x80)
            return EmitSubstitute(1);
        // Controls and the space read the same in every mode.
        if (byte < 0x21 || byte == 0x7F)
            return Emit(mCursor.src, 1, 1);
        switch (mMode) {
            case kJisRoman:
                return TakeRoman(byte);
            case kJisKatakana:
                return TakeKatakana(byte);
            case kJisX0208:
            case kJisX0212:
                return TakeDoubleByte(byte);
            default:
                return Emit(mCursor.src, 1, 1);
        }
    }

    // A recognised sequence writes nothing, so it is taken even when the destination is full. An
    // incomplete one stays in the source for the next call. For an unknown one just the ESC is
    // replaced, and the bytes after it are read as text in the current mode.
    bool TakeEscape()
    {
        JisMode mode;
        size_t length;
        switch (MatchEscape(mCursor, &mode, &length)) {
            case EscapeMatch::Found:
                mMode = mode;
                mCursor.Consume(length);
                return true;
            case EscapeMatch::Incomplete:
                return false;
            case EscapeMatch::Unknown:
                break;
        }
        return EmitSubstitute(1);
    }

    bool TakeRoman(uint8 byte)
    {
        if (byte == 0x5C)
            return Emit("\xC2\xA5", 2, 1);  // yen sign
        if (byte == 0x7E)
            return Emit("\xE2\x80\xBE", 3, 1);  // overline
        return Emit(mCursor.src, 1, 1);
    }

    bool TakeKatakana(uint8 byte)
    {
        if (byte > 0x5F)
            return EmitSubstitute(1);
        // The range 0x21 to 0x5F moves to 0xA1 to 0xDF behind the EUC-JP prefix 0x8E: 0x31 becomes
        // 8E B1, which is U+FF71.
        const char euc[2] = {char(0x8E), char(byte | 0x80)};
        return EmitEuc(euc, 2, 1);
    }

    bool TakeDoubleByte(uint8 first)
    {
        if (mCursor.srcLeft < 2)
            return false;
        uint8 second = mCursor.SourceByte(1);
        // Only the first byte is given up here, so an ESC or a line break in second place still
        // takes effect in the next step.
        if (second < 0x21 || second > 0x7E)
            return EmitSubstitute(1);
        // One array serves both sets: JIS X 0212 needs the 0x8F prefix, JIS X 0208 starts after
        // it. In the latter 24 22 becomes A4 A2, which is U+3042.
        const char euc[3] = {char(0x8F), char(first | 0x80), char(second | 0x80)};
        if (mMode == kJisX0212)
            return EmitEuc(euc, 3, 2);
        return EmitEuc(euc + 1, 2, 2);
    }

    // `length` counts the EUC-JP bytes, `consumed` the source bytes they came from; an unmapped
    // pair thus gives one substitute, not two.
    bool EmitEuc(const char* euc, size_t length, size_t consumed)
    {
        char utf8[8];
        size_t utf8Length = EucToUtf8(mEucToUtf8, euc, length, utf8);
        if (utf8Length == 0)
            return EmitSubstitute(consumed);
        return Emit(utf8, utf8Length, consumed);
    }

    bool EmitSubstitute(size_t consumed) { return Emit(&mSubstitute, 1, consumed); }

    bool Emit(const char* bytes, size_t length, size_t consumed)
    {
        if (!mCursor.Put(bytes, length))
            return false;
        mCursor.Consume(consumed);
        return true;
    }

    ConversionCursor& mCursor;
    JisMode mMode;
    char mSubstitute;
    iconv_t mEucToUtf8;
};

// One character as the encoder writes it: its mode and its bytes in that mode.
struct JisCharacter {
    JisMode mode;
    char bytes[2];
    size_t length;
};

// Covers the modes that Classify hands out. Each result must be kEscapeLength bytes long, since
// the callers copy that many.
const char* EscapeInto(JisMode mode)
{
    switch (mode) {
        case kJisRoman:
            return "\x1B(J";
        case kJisX0208:
            return "\x1B$B";
        default:
            return "\x1B(B";
    }
}

constexpr size_t kEscapeLength = 3;

class JisEncoder {
public:
    JisEncoder(ConversionCursor& cursor, JisMode mode, char substitute, iconv_t utf8ToEuc)
        : mCursor(cursor), mMode(mode), mSubstitute(substitute), mUtf8ToEuc(utf8ToEuc)
    {
    }

    // Converts until the source ends, the destination is full or a character is cut off; a
    // source converted to its end leaves the output in ASCII.
    void Run()
    {
        while (mCursor.srcLeft > 0 && Step()) {
        }
        // Also runs when the source was empty from the start, so a call without input can still
        // close a text left in another mode. If the escape does not fit, the mode stays and a
        // later call can write it.
        if (mCursor.srcLeft == 0 && mMode != kJisAscii
            && mCursor.Put(EscapeInto(kJisAscii), kEscapeLength))
            mMode = kJisAscii;
    }

    JisMode Mode() const { return mMode; }

private:
    bool Step()
    {
        const uint8* bytes = reinterpret_cast<const uint8*>(mCursor.src);
        int32 length = Utf8SequenceLength(bytes, mCursor.srcLeft);
        // Zero means the sequence is cut off, so it waits for more input; a negative length is a
        // malformed run that one substitute replaces.
        if (length == 0)
            return false;
        if (length < 0)
            return Emit({kJisAscii, {mSubstitute}, 1}, size_t(-length));
        return Emit(Classify(size_t(length)), size_t(length));
    }

    JisCharacter Classify(size_t length)
    {
        if (length == 1)
            return {kJisAscii, {mCursor.src[0]}, 1};
        // The yen sign and the overline are caught before iconv because they are written in
        // JIS-Roman, not as two-byte characters.
        if (length == 2 && memcmp(mCursor.src, "\xC2\xA5", 2) == 0)
            return {kJisRoman, {0x5C}, 1};
        if (length == 3 && memcmp(mCursor.src, "\xE2\x80\xBE", 3) == 0)
            return {kJisRoman, {0x7E}, 1};
        char euc[4];
        // iconv advances copies of the pointer and the length; the cursor itself moves in Emit.
        char* in = const_cast<char*>(mCursor.src);
        char* out = euc;
        size_t outLeft = sizeof(euc);
        iconv(mUtf8ToEuc, nullptr, nullptr, nullptr, nullptr);
        bool converted = iconv(mUtf8ToEuc, &in, &length, &out, &outLeft) != size_t(-1);
        // Two bytes from 0xA1 up are JIS X 0208: A4 A2 becomes 24 22. Half-width katakana (8E
        // first) and JIS X 0212 (three bytes) fail the test and are substituted.
        if (converted && out - euc == 2 && uint8(euc[0]) >= 0xA1 && uint8(euc[1]) >= 0xA1)
            return {kJisX0208, {char(euc[0] & 0x7F), char(euc[1] & 0x7F)}, 2};
        return {kJisAscii, {mSubstitute}, 1};
    }

    // Writes the character, switching modes first when needed. A character outside ASCII
    // also needs room for the return to ASCII, so the last one written always has it.
    bool Emit(const JisCharacter& character, size_t consumed)
    {
        bool switching = character.mode != mMode;
        size_t needed = (switching ? kEscapeLength : 0) + character.length;
        // From ASCII, a two-byte character writes 3 + 2 bytes but asks for 8; the next one in that
        // mode asks for 5.
        size_t reserve = character.mode == kJisAscii ? 0 : kEscapeLength;
        if (needed + reserve > mCursor.dstLeft)
            return false;
        if (switching)
            mCursor.Put(EscapeInto(character.mode), kEscapeLength);
        mCursor.Put(character.bytes, character.length);
        mCursor.Consume(consumed);
        mMode = character.mode;
        return true;
    }

    ConversionCursor& mCursor;
    JisMode mMode;
    char mSubstitute;
    iconv_t mUtf8ToEuc;
};

}  // namespace

// Running out of source or destination still gives Z_OK; the caller sees from the cursor how far
// it got. When the descriptor cannot be opened, cursor and mode stay untouched.
status_t DecodeIso2022Jp(ConversionCursor& cursor, JisMode* mode, char substitute)
{
    iconv_t descriptor = CachedIconv("UTF-8", "EUC-JP");
    if (descriptor == iconv_t(-1))
        return Z_UNSUPPORTED;
    JisDecoder decoder(cursor, *mode, substitute, descriptor);
    decoder.Run();
    *mode = decoder.Mode();
    return Z_OK;
}

status_t EncodeIso2022Jp(ConversionCursor& cursor, JisMode* mode, char substitute)
{
    iconv_t descriptor = CachedIconv("EUC-JP", "UTF-8");
    if (descriptor == iconv_t(-1))
        return Z_UNSUPPORTED;
    JisEncoder encoder(cursor, *mode, substitute, descriptor);
    encoder.Run();
    *mode = encoder.Mode();
    return Z_OK;
}
