#pragma once
// Drives the converters the way their callers do, so tests can compare whole outputs.

#include <string>
#include <vector>

#include "zel/textenc/UTF8.h"

enum class Way { ToUtf8, FromUtf8 };

struct Conversion {
    status_t status = Z_OK;
    std::string output;
    std::string unconsumed;  // source left over once no call makes progress
    int32 state = 0;
};

inline status_t ConvertCall(Way way, uint32 encoding, const char* src, int32* srcLen, char* dst,
    int32* dstLen, int32* state, char substitute)
{
    return way == Way::ToUtf8 ? convert_to_utf8(encoding, src, srcLen, dst, dstLen, state, substitute)
                              : convert_from_utf8(encoding, src, srcLen, dst, dstLen, state, substitute);
}

// Converts the input as a streaming caller would: the source arrives in pieces of pieceSize
// bytes (0: all at once), every call gets a destination of dstSize bytes, and whatever a call
// leaves unconsumed goes in front of the next piece.
inline Conversion ConvertInPieces(Way way, uint32 encoding, const std::string& input,
    size_t pieceSize = 0, size_t dstSize = 4096, char substitute = Z_DEFAULT_SUBSTITUTE)
{
    Conversion result;
    std::vector<char> dst(dstSize);
    std::string pending;
    size_t next = 0;
    size_t step = pieceSize == 0 ? input.size() : pieceSize;
    for (;;) {
        int32 srcLen = int32(pending.size());
        int32 dstLen = int32(dstSize);
        result.status = ConvertCall(way, encoding, pending.data(), &srcLen, dst.data(), &dstLen,
            &result.state, substitute);
        if (result.status != Z_OK)
            break;
        result.output.append(dst.data(), size_t(dstLen));
        pending.erase(0, size_t(srcLen));
        if (srcLen == 0 && dstLen == 0) {
            if (next >= input.size())
                break;
            pending += input.substr(next, step);
            next += step;
        }
    }
    result.unconsumed = pending;
    return result;
}

inline std::string Utf8Of(uint32 codePoint)
{
    std::string out;
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
    return out;
}
