// Any bytes as a control's VALUE and as a host name: the value's references are decoded and
// the value encoded for a submission in each document encoding, and the result must be a
// well-formed query part (only unreserved characters, '+', and '%' with two upper-case
// hexadecimal digits). A host with no '*' must match itself as a site pattern.
//
// Input: one byte choosing the encoding, then the text.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/AdFilter.h"
#include "html/DocumentEncoding.h"
#include "layout/InputGlyph.h"

namespace {

constexpr uint32 kEncodings[] = {kEncodingDefault, Z_ISO_8859_1_CONVERSION, Z_SHIFT_JIS_CONVERSION,
    Z_EUC_JP_CONVERSION, Z_ISO_2022_JP_CONVERSION, Z_UCS2_BE_CONVERSION, kEncodingJapaneseDetect, kEncodingUTF8};

bool IsHex(char c)
{
    return isdigit(uint8_t(c)) || (c >= 'A' && c <= 'F');
}

void CheckQueryPart(const ZString& part)
{
    const char* text = part.String();
    for (int32 i = 0; i < part.Length(); i++) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= part.Length() || !IsHex(text[i + 1]) || !IsHex(text[i + 2]))
                abort();
            i += 2;
        } else if (c != '+' && (NeedsEncode(c) || c == ' ')) {
            abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    uint32 encoding = kEncodings[data[0] % std::size(kEncodings)];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string value = text.substr(0, text.find('\0'));

    InputGlyph input(nullptr, nullptr, InputKind::Shown);
    ZString parsed;
    input.ParseValue(value.c_str(), parsed);
    ZString encoded;
    InputGlyph::Encode(encoding, parsed, encoded, true);
    CheckQueryPart(encoded);
    InputGlyph::Encode(encoding, ZString(value.c_str()), encoded, false);
    CheckQueryPart(encoded);

    if (value.find('*') == std::string::npos && value.size() <= 255 && !AdFilter::MatchHostName(value.c_str(), value.c_str()))
        abort();
    return 0;
}
