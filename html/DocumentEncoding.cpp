#include "html/DocumentEncoding.h"

#include <algorithm>

#include "zel/textenc/Utf8Sequence.h"

namespace {

// No encoding takes fewer than one byte per character of up to three UTF-8 bytes, except
// for the four-byte characters of UTF-8 itself, which are never converted.
constexpr int32 kMaxGrowth = 3;
constexpr int32 kLongestSequence = 4;
// Long texts are converted in pieces, so that the room asked for stays small.
constexpr int32 kPieceLength = 65536;

// Whether a text of bytes below 0x80 alone is ASCII: in every encoding but UCS-2 and JIS,
// whose escape sequences are such bytes.
bool ReadsASCIIAsIs(uint32 encoding)
{
    return encoding != Z_UCS2_BE_CONVERSION && encoding != Z_ISO_2022_JP_CONVERSION;
}

bool IsASCII(const char* text, int32 length)
{
    for (int32 i = 0; i < length; i++) {
        if (uint8(text[i]) >= 0x80)
            return false;
    }
    return true;
}

bool IsContinuation(uint8 byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of UTF-8 text without a sequence cut off at its end.
int32 CompleteUTF8Length(const char* text, int32 length)
{
    auto* bytes = reinterpret_cast<const uint8*>(text);
    for (int32 i = length - 1; i >= 0 && i >= length - kLongestSequence; i--) {
        if (IsContinuation(bytes[i]))
            continue;
        return Utf8SequenceLength(bytes + i, size_t(length - i)) == 0 ? i : length;
    }
    return length;
}

// Converts until everything is read, the rest is a cut-off character, or the platform
// refuses; answers the bytes read, or -1 when the platform refused before reading any.
int32 ConvertWithPlatform(uint32 encoding, const char* text, int32 length, std::string& out, int32* state)
{
    int32 read = 0;
    while (read < length) {
        size_t start = out.size();
        int32 sourceLength = std::min(length - read, kPieceLength);
        int32 room = sourceLength * kMaxGrowth + kLongestSequence;
        out.resize(start + size_t(room));
        status_t status = convert_to_utf8(encoding, text + read, &sourceLength, out.data() + start, &room, state);
        out.resize(start + size_t(status == Z_OK ? room : 0));
        if (status != Z_OK)
            return read == 0 ? -1 : read;
        if (sourceLength == 0)
            break;
        read += sourceLength;
    }
    return read;
}

}  // namespace

int32 ConvertToUTF8(uint32 encoding, const char* text, int32 length, std::string& out, int32* state)
{
    if (length <= 0)
        return 0;
    if (ReadsASCIIAsIs(encoding) && IsASCII(text, length)) {
        out.append(text, size_t(length));
        return length;
    }
    if (encoding == kEncodingUTF8) {
        int32 complete = CompleteUTF8Length(text, length);
        out.append(text, size_t(complete));
        return complete;
    }
    int32 read = ConvertWithPlatform(encoding, text, length, out, state);
    if (read < 0 && encoding != kEncodingDefault) {
        int32 defaultState = 0;
        read = ConvertWithPlatform(kEncodingDefault, text, length, out, &defaultState);
    }
    return std::max(read, 0);
}
