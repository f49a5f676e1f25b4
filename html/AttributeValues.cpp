/*
 * Reads colours and numbers out of attribute text. ParseColor chooses between hexadecimal digits
 * and a name, ParseNumericValue checks the characters before reading, and both rely on ReadNumber,
 * which caps large values instead of overflowing.
 */
#include "html/AttributeValues.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "html/ColorNames.h"

namespace {

// Longer colours stop at this value, which turns into -1 when ParseHexColor casts it to int32.
constexpr int64 kHexLimit = 0xFFFFFFFF;

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int32 HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(tolower(uint8(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

int32 DecimalDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Reads an optional sign and then at least one digit of the base; the magnitude stops
// growing at limit.
bool ReadNumber(const char* text, int32 base, int64 limit, int64& result)
{
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        text++;
    int32 (*digitOf)(char) = base == 16 ? HexDigit : DecimalDigit;
    if (digitOf(*text) < 0)
        return false;
    int64 magnitude = 0;
    // Capping after each digit keeps the next multiplication well inside 64 bits, however many
    // digits follow.
    for (; digitOf(*text) >= 0; text++)
        magnitude = std::min(magnitude * base + digitOf(*text), limit);
    result = negative ? -magnitude : magnitude;
    return true;
}

int32 ParseHexColor(const std::string& digits)
{
    int64 color = 0;
    // ReadNumber would accept a sign, so the first character is checked here: "#-5" gives -1.
    if (digits.empty() || HexDigit(digits[0]) < 0)
        return -1;
    ReadNumber(digits.c_str(), 16, kHexLimit, color);
    return int32(uint32(color));
}

bool IsAllHex(const std::string& text)
{
    for (char c : text) {
        if (HexDigit(c) < 0)
            return false;
    }
    return true;
}

int32 ParseColorName(const char* value)
{
    std::string name(value);
    for (char& c : name)
        c = char(tolower(uint8(c)));
    int32 color = LookupColorName(name.c_str());
    return color < 0 ? 0 : color;
}

bool ReadAnyNumber(const char* value, int64& result)
{
    // One more than INT32_MAX, so that -2147483648 can still be read; the caller clamps the
    // positive case.
    constexpr int64 kLimit = int64(INT32_MAX) + 1;
    if (value[0] == '#' && HexDigit(value[1]) >= 0)
        return ReadNumber(value + 1, 16, kLimit, result);
    // A bare word of hexadecimal letters (WIDTH=abc) is a stray word, not a size: only a
    // number written with '#' is read in hexadecimal.
    return ReadNumber(value, 10, kLimit, result);
}

}  // namespace

int32 ParseColor(const char* value)
{
    if (!value)
        value = "";
    std::string copy;
    for (const char* c = value; *c; c++) {
        if (*c != '"')
            copy += *c == 'O' ? '0' : *c;
    }
    if (!copy.empty() && copy[0] == '#')
        return ParseHexColor(copy.substr(1));
    if ((copy.size() == 6 || copy.size() == 8) && IsAllHex(copy))
        return ParseHexColor(copy);
    // The name is looked up in the original value, since the copy has turned "Orange" into
    // "0range".
    return ParseColorName(value);
}

bool ParseNumericValue(const char* value, int32& number, bool& relative)
{
    number = -1;
    relative = false;
    if (!value || !*value)
        return false;
    // "12px" is refused at the p, while "12 px" gives 12. "12abc" passes this test and gives 12
    // too, because decimal reading stops at the a; "#10" gives 16.
    size_t length = strspn(value, "#-+%0123456789abcdefABCDEF");
    if (value[length] && !IsWhiteSpace(value[length]))
        return false;
    int64 read = 0;
    if (!ReadAnyNumber(value, read))
        return false;
    number = int32(std::clamp<int64>(read, INT32_MIN, INT32_MAX));
    relative = strchr(value, '%') || value[0] == '+' || value[0] == '-';
    return true;
}
