/*
 * Converts between bytes and Base64 text, three bytes to four characters. Encoding fills a ZString
 * buffer of a length computed beforehand. Decoding passes over the text twice: Validate rejects
 * bad text first, then the second pass gathers sextets and sends the bytes to the stream in
 * chunks. The second pass relies on that check and simply skips whatever is not a sextet.
 */
#include "zel/support/Base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int32 kMaxEncodedLength = INT32_MAX - 1;

// All kinds are negative, so value >= 0 is the test for a real sextet.
enum : int {
    kBad = -1,
    kSpace = -2,
    kPad = -3,
};

// The 6-bit value of an alphabet character, or one of the kinds above.
int SextetOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    switch (c) {
        case '+': return 62;
        case '/': return 63;
        case '=': return kPad;
        case ' ':
        case '\t':
        case '\r':
        case '\n':
        case '\f':
        case '\v': return kSpace;
        default: return kBad;
    }
}

// Checks the whole text before anything is written, so bad data leaves `out` untouched.
status_t Validate(const char* text)
{
    uint64 sextets = 0;
    int pads = 0;
    for (const char* c = text; *c != '\0'; c++) {
        int value = SextetOf(*c);
        if (value == kBad || (value >= 0 && pads > 0))
            return Z_BAD_DATA;
        if (value == kPad)
            pads++;
        else if (value >= 0)
            sextets++;
    }
    // One leftover sextet holds only 6 bits, less than a byte. Padding may only fill up a started
    // group: "TQ", "TQ=" and "TQ==" pass, while "TQ===" (2 + 3 > 4) and "TWFu=" (nothing left
    // over) fail.
    int rest = int(sextets % 4);
    if (rest == 1 || (pads > 0 && (rest == 0 || rest + pads > 4)))
        return Z_BAD_DATA;
    return Z_OK;
}

status_t WriteAll(ZDataIO& out, const uint8* data, size_t length)
{
    while (length > 0) {
        ssize_t written = out.Write(data, length);
        if (written < 0)
            return status_t(written);
        if (written == 0)
            return Z_PARTIAL_WRITE;
        data += written;
        length -= size_t(written);
    }
    return Z_OK;
}

}  // namespace

ZString EncodeBase64(const void* data, size_t length)
{
    ZString encoded;
    // Dividing before comparing avoids overflow. The largest length / 3 let through is 536870910,
    // which gives at most 2147483644 characters and so fits an int32.
    if (!data || length == 0 || length / 3 >= size_t(kMaxEncodedLength / 4))
        return encoded;
    int32 encodedLength = int32((length + 2) / 3 * 4);
    char* out = encoded.LockBuffer(encodedLength);
    if (!out)
        return encoded;
    const uint8* bytes = static_cast<const uint8*>(data);
    for (size_t i = 0; i < length; i += 3) {
        size_t count = length - i < 3 ? length - i : 3;
        // The bytes sit at the top of a 24-bit group, missing ones as zero. A lone 'M' (0x4D)
        // gives 0x4D0000, whose first sextets are 19 and 16: "TQ==".
        uint32 group = uint32(bytes[i]) << 16;
        if (count > 1)
            group |= uint32(bytes[i + 1]) << 8;
        if (count > 2)
            group |= bytes[i + 2];
        *out++ = kAlphabet[(group >> 18) & 0x3F];
        *out++ = kAlphabet[(group >> 12) & 0x3F];
        *out++ = count > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        *out++ = count > 2 ? kAlphabet[group & 0x3F] : '=';
    }
    return encoded.UnlockBuffer(encodedLength);
}

status_t DecodeBase64(const char* text, ZDataIO& out)
{
    if (!text)
        return Z_OK;
    status_t status = Validate(text);
    if (status != Z_OK)
        return status;
    // The size is a multiple of 3, so whole groups fill it exactly and the one or two bytes of the
    // tail still fit.
    uint8 chunk[768];
    size_t used = 0;
    uint32 bits = 0;
    int sextets = 0;
    for (const char* c = text; *c != '\0' && status == Z_OK; c++) {
        int value = SextetOf(*c);
        if (value < 0)
            continue;
        bits = (bits << 6) | uint32(value);
        if (++sextets < 4)
            continue;
        chunk[used++] = uint8(bits >> 16);
        chunk[used++] = uint8(bits >> 8);
        chunk[used++] = uint8(bits);
        bits = 0;
        sextets = 0;
        if (used == sizeof(chunk)) {
            status = WriteAll(out, chunk, used);
            used = 0;
        }
    }
    // Two or three sextets left carry one or two bytes at the top of their bits.
    if (sextets >= 2) {
        // For "TQ" the bits are 0x4D0; shifted by 12 they become 0x4D0000, and the top byte is 'M'
        // again.
        bits <<= 6 * (4 - sextets);
        chunk[used++] = uint8(bits >> 16);
        if (sextets == 3)
            chunk[used++] = uint8(bits >> 8);
    }
    if (status == Z_OK && used > 0)
        status = WriteAll(out, chunk, used);
    return status;
}
