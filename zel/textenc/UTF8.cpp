#include "zel/textenc/UTF8.h"

#include <cerrno>
#include <cstdlib>

#include "zel/textenc/ConversionCursor.h"
#include "zel/textenc/IconvCache.h"
#include "zel/textenc/Iso2022Jp.h"
#include "zel/textenc/Utf8Sequence.h"

namespace {

constexpr char kUtf8[] = "UTF-8";

struct Charset {
    uint32 conversion;
    const char* iconvName;  // null for ISO-2022-JP, which has its own layer
    size_t unitSize;        // bytes per code unit
};

// Shift-JIS is Windows' variant, as on the web: its 0x5C and 0x7E stay the backslash and
// the tilde, where plain Shift-JIS would turn them into the yen sign and an overline.
constexpr Charset kCharsets[] = {
    {Z_ISO_8859_1_CONVERSION, "ISO-8859-1", 1},
    {Z_ISO_8859_2_CONVERSION, "ISO-8859-2", 1},
    {Z_ISO_8859_5_CONVERSION, "ISO-8859-5", 1},
    {Z_ISO_8859_7_CONVERSION, "ISO-8859-7", 1},
    {Z_MAC_ROMAN_CONVERSION, "MACINTOSH", 1},
    {Z_SHIFT_JIS_CONVERSION, "WINDOWS-31J", 1},
    {Z_EUC_JP_CONVERSION, "EUC-JP", 1},
    {Z_ISO_2022_JP_CONVERSION, nullptr, 1},
    {Z_WINDOWS_1252_CONVERSION, "CP1252", 1},
    {Z_UCS2_BE_CONVERSION, "UCS-2BE", 2},
    {Z_KOI8_R_CONVERSION, "KOI8-R", 1},
    {Z_WINDOWS_1251_CONVERSION, "CP1251", 1},
    {Z_CP866_CONVERSION, "CP866", 1},
};

const Charset* FindCharset(uint32 conversion)
{
    for (const Charset& charset : kCharsets) {
        if (charset.conversion == conversion)
            return &charset;
    }
    return nullptr;
}

enum class Direction { ToUtf8, FromUtf8 };

// The source bytes that one substitute stands for: a code unit of the legacy character set,
// or the unmappable or malformed UTF-8 sequence.
size_t MalformedLength(const ConversionCursor& cursor, Direction direction, const Charset& charset)
{
    if (direction == Direction::ToUtf8)
        return charset.unitSize < cursor.srcLeft ? charset.unitSize : cursor.srcLeft;
    int32 length = Utf8SequenceLength(reinterpret_cast<const uint8*>(cursor.src), cursor.srcLeft);
    return length == 0 ? 1 : size_t(abs(length));
}

status_t ConvertWithIconv(Direction direction, const Charset& charset, ConversionCursor& cursor,
    char substitute)
{
    bool toUtf8 = direction == Direction::ToUtf8;
    iconv_t descriptor = toUtf8 ? CachedIconv(kUtf8, charset.iconvName)
                                : CachedIconv(charset.iconvName, kUtf8);
    if (descriptor == iconv_t(-1))
        return Z_UNSUPPORTED;
    // In UCS-2 output the substitute is a whole character.
    const char wideSubstitute[2] = {0, substitute};
    bool wide = !toUtf8 && charset.unitSize == 2;
    const char* substituteBytes = wide ? wideSubstitute : &substitute;
    size_t substituteLength = wide ? 2 : 1;

    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    while (cursor.srcLeft > 0) {
        char* in = const_cast<char*>(cursor.src);
        size_t result = iconv(descriptor, &in, &cursor.srcLeft, &cursor.dst, &cursor.dstLeft);
        cursor.src = in;
        // Otherwise done, the destination is full, or the source ends inside a character.
        if (result != size_t(-1) || errno != EILSEQ)
            break;
        size_t skipped = MalformedLength(cursor, direction, charset);
        if (!cursor.Put(substituteBytes, substituteLength))
            break;
        cursor.Consume(skipped);
    }
    return Z_OK;
}

status_t ConvertIso2022Jp(Direction direction, ConversionCursor& cursor, int32* state,
    char substitute)
{
    if (*state < 0 || *state >= kJisModeCount)
        return Z_BAD_VALUE;
    JisMode mode = JisMode(*state);
    status_t status = direction == Direction::ToUtf8 ? DecodeIso2022Jp(cursor, &mode, substitute)
                                                    : EncodeIso2022Jp(cursor, &mode, substitute);
    *state = mode;
    return status;
}

status_t Convert(Direction direction, uint32 conversion, const char* src, int32* srcLen,
    char* dst, int32* dstLen, int32* state, char substitute)
{
    const Charset* charset = FindCharset(conversion);
    if (charset == nullptr || src == nullptr || srcLen == nullptr || dst == nullptr
        || dstLen == nullptr || state == nullptr || *srcLen < 0 || *dstLen < 0)
        return Z_BAD_VALUE;

    ConversionCursor cursor{src, size_t(*srcLen), dst, size_t(*dstLen)};
    status_t status = charset->iconvName == nullptr
        ? ConvertIso2022Jp(direction, cursor, state, substitute)
        : ConvertWithIconv(direction, *charset, cursor, substitute);
    if (status != Z_OK)
        return status;
    *srcLen = int32(cursor.src - src);
    *dstLen = int32(cursor.dst - dst);
    return Z_OK;
}

}  // namespace

status_t convert_to_utf8(uint32 srcEncoding, const char* src, int32* srcLen, char* dst,
    int32* dstLen, int32* state, char substitute)
{
    return Convert(Direction::ToUtf8, srcEncoding, src, srcLen, dst, dstLen, state, substitute);
}

status_t convert_from_utf8(uint32 dstEncoding, const char* src, int32* srcLen, char* dst,
    int32* dstLen, int32* state, char substitute)
{
    return Convert(Direction::FromUtf8, dstEncoding, src, srcLen, dst, dstLen, state, substitute);
}
