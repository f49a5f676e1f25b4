/*
 * Checks what the converters produce for well-formed text: a table of samples is converted in both
 * directions for each listed encoding, then come characters the target lacks, the Windows-1252
 * range 0x80 to 0x9F, and empty input. Most tests use ConvertInPieces and compare complete
 * outputs. Two call convert_to_utf8 directly to check the lengths that a single call reports.
 */
#include <gtest/gtest.h>

#include "tests/zel/textenc/ConversionDriver.h"

namespace {

// One sample in both forms. The same pair serves both directions, so legacy must be exactly the
// bytes the converter writes; for ISO-2022-JP that includes where the escape sequences stand.
struct TableCase {
    uint32 encoding;
    const char* name;
    std::string legacy;
    std::string utf8;
};

// Characters that each character set maps both ways.
const TableCase kTable[] = {
    {Z_ISO_8859_1_CONVERSION, "ISO-8859-1", "caf\xE9 \xA0\xFF", "café \u00A0ÿ"},
    {Z_ISO_8859_2_CONVERSION, "ISO-8859-2", "\xA3\xB9\xEA", "Łšę"},
    {Z_ISO_8859_5_CONVERSION, "ISO-8859-5", "\xB0\xEF\xF0", "Ая№"},
    {Z_ISO_8859_7_CONVERSION, "ISO-8859-7", "\xC1\xE1\xA4\xD3", "Αα€Σ"},
    {Z_MAC_ROMAN_CONVERSION, "Mac Roman", "\x80\x8E\xA5\xC9", "Äé•…"},
    {Z_SHIFT_JIS_CONVERSION, "Shift-JIS", "\x82\xA0\x93\xFA\x96\x7B\xB1\\~", "あ日本ｱ\\~"},
    {Z_EUC_JP_CONVERSION, "EUC-JP", "\xA4\xA2\xC6\xFC\xCB\xDC\x8E\xB1", "あ日本ｱ"},
    {Z_ISO_2022_JP_CONVERSION, "ISO-2022-JP", "a\x1B$B$\"F|K\\\x1B(Bz", "aあ日本z"},
    {Z_WINDOWS_1252_CONVERSION, "Windows-1252", "\x80\x93q\x94\xE9", "€“q”é"},
    {Z_UCS2_BE_CONVERSION, "UCS-2", std::string("\0A\x30\x42\x20\xAC", 6), "Aあ€"},
    {Z_KOI8_R_CONVERSION, "KOI8-R", "\xC1\xE1\xD1\xA3", "аАяё"},
    {Z_WINDOWS_1251_CONVERSION, "Windows-1251", "\xC0\xFF\xA8\x88", "АяЁ€"},
    {Z_CP866_CONVERSION, "CP866", "\x80\xA0\xF0\xE0", "АаЁр"},
};

// GoogleTest finds this overload through the namespace of TableCase and prints the name in failure
// messages instead of dumping the raw bytes of the struct.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class ConversionTable : public testing::TestWithParam<TableCase> {};

TEST_P(ConversionTable, ConvertsToUtf8)
{
    Conversion result = ConvertInPieces(Way::ToUtf8, GetParam().encoding, GetParam().legacy);
    ASSERT_EQ(result.status, Z_OK);
    EXPECT_EQ(result.output, GetParam().utf8);
    // Output alone would not show a tail that was held back instead of converted.
    EXPECT_EQ(result.unconsumed, "");
}

TEST_P(ConversionTable, ConvertsFromUtf8)
{
    Conversion result = ConvertInPieces(Way::FromUtf8, GetParam().encoding, GetParam().utf8);
    ASSERT_EQ(result.status, Z_OK);
    EXPECT_EQ(result.output, GetParam().legacy);
    EXPECT_EQ(result.unconsumed, "");
}

// The driver repeats calls until nothing moves, so it would hide a converter that stops early.
// Here one call must take the whole source. The longest sample needs 14 bytes of UTF-8, well
// within the 64 available.
TEST_P(ConversionTable, OneCallReportsWholeSourceAndOutput)
{
    const std::string& legacy = GetParam().legacy;
    char dst[64];
    int32 srcLen = int32(legacy.size());
    int32 dstLen = sizeof(dst);
    int32 state = 0;
    ASSERT_EQ(convert_to_utf8(GetParam().encoding, legacy.data(), &srcLen, dst, &dstLen, &state), Z_OK);
    EXPECT_EQ(srcLen, int32(legacy.size()));
    EXPECT_EQ(std::string(dst, size_t(dstLen)), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(EachEncoding, ConversionTable, testing::ValuesIn(kTable),
    [](const testing::TestParamInfo<TableCase>& info) {
        // GoogleTest does not accept spaces or hyphens in test names, so "Shift-JIS" becomes
        // "ShiftJIS". Names in the table must still differ after this stripping, as duplicates are
        // rejected.
        std::string name;
        for (char c : std::string(info.param.name)) {
            // The cast matters because isalnum is undefined for negative values other than EOF,
            // which a plain char can hold.
            if (isalnum(uint8(c)))
                name += c;
        }
        return name;
    });

struct SubstituteCase {
    uint32 encoding;
    std::string utf8;
    std::string expected;
};

TEST(Unconvertible, CharactersBecomeTheSubstitute)
{
    // These inputs are valid UTF-8, but the target has no such character. One character gives one
    // substitute whatever its length: the 4 bytes of 😀 become a single \x1A, or 00 1A in UCS-2,
    // where it does not fit in one 16-bit unit. After 日, ISO-2022-JP has to switch back to ASCII
    // before the substitute.
    const SubstituteCase cases[] = {
        {Z_ISO_8859_1_CONVERSION, "a€b", "a\x1A" "b"},
        {Z_ISO_8859_2_CONVERSION, "あ", "\x1A"},
        {Z_ISO_8859_5_CONVERSION, "é", "\x1A"},
        {Z_ISO_8859_7_CONVERSION, "я", "\x1A"},
        {Z_MAC_ROMAN_CONVERSION, "Ж", "\x1A"},
        {Z_SHIFT_JIS_CONVERSION, "€x", "\x1Ax"},
        {Z_EUC_JP_CONVERSION, "😀", "\x1A"},
        {Z_ISO_2022_JP_CONVERSION, "日é", "\x1B$BF|\x1B(B\x1A"},
        {Z_WINDOWS_1252_CONVERSION, "ж", "\x1A"},
        {Z_UCS2_BE_CONVERSION, "😀A", std::string("\0\x1A\0A", 4)},
        {Z_KOI8_R_CONVERSION, "€", "\x1A"},
        {Z_WINDOWS_1251_CONVERSION, "あ", "\x1A"},
        {Z_CP866_CONVERSION, "€", "\x1A"},
    };
    for (const SubstituteCase& c : cases) {
        Conversion result = ConvertInPieces(Way::FromUtf8, c.encoding, c.utf8);
        EXPECT_EQ(result.status, Z_OK) << c.encoding;
        EXPECT_EQ(result.output, c.expected) << "encoding " << c.encoding;
    }
}

TEST(Unconvertible, CallerChoosesTheSubstitute)
{
    // The 0 and 64 are only there to reach the last parameter: the whole input at once and a
    // 64-byte destination.
    Conversion result = ConvertInPieces(Way::FromUtf8, Z_ISO_8859_1_CONVERSION, "1€2", 0, 64, '?');
    EXPECT_EQ(result.output, "1?2");
    // Byte 0x81 is undefined in Windows-1252, so the chosen substitute also has to apply when
    // converting to UTF-8.
    result = ConvertInPieces(Way::ToUtf8, Z_WINDOWS_1252_CONVERSION, "1\x81" "2", 0, 64, '?');
    EXPECT_EQ(result.output, "1?2");
}

struct Windows1252Case {
    uint8 byte;
    uint32 codePoint;  // 0: not a character
};

// Windows Latin-1 puts typographic characters where ISO-8859-1 has C1 controls.
const Windows1252Case kWindows1252High[] = {
    {0x80, 0x20AC}, {0x81, 0}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
    {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160},
    {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8D, 0}, {0x8E, 0x017D}, {0x8F, 0}, {0x90, 0},
    {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022},
    {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161},
    {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0}, {0x9E, 0x017E}, {0x9F, 0x0178},
};

// The table lists all 32 bytes from 0x80 to 0x9F, including the five without a character: 81, 8D,
// 8F, 90 and 9D.
TEST(Windows1252, HighControlRangeMapsToTypographicCharacters)
{
    for (const Windows1252Case& c : kWindows1252High) {
        std::string byte(1, char(c.byte));
        Conversion toUtf8 = ConvertInPieces(Way::ToUtf8, Z_WINDOWS_1252_CONVERSION, byte);
        if (c.codePoint == 0) {
            EXPECT_EQ(toUtf8.output, "\x1A") << std::hex << int(c.byte);
            // There is no way back for these bytes, since the substitute converts to 0x1A and not
            // to the original byte.
            continue;
        }
        // Utf8Of encodes the expected value without the converters: 0x20AC gives E2 82 AC. The
        // byte is cast to int so that the message shows a number, not a character.
        EXPECT_EQ(toUtf8.output, Utf8Of(c.codePoint)) << std::hex << int(c.byte);
        Conversion back = ConvertInPieces(Way::FromUtf8, Z_WINDOWS_1252_CONVERSION, toUtf8.output);
        EXPECT_EQ(back.output, byte) << std::hex << int(c.byte);
    }
}

TEST(Windows1252, NumericReferenceByteReachesUcs2ThroughUtf8)
{
    // How the tokenizer reads a numeric character reference of 150 in a Windows document.
    Conversion utf8 = ConvertInPieces(Way::ToUtf8, Z_WINDOWS_1252_CONVERSION, "\x96");
    // Byte 0x96 is the en dash U+2013, so the text between the two steps is E2 80 93 and the
    // result is 20 13, high byte first. Read as ISO-8859-1 it would be the control character
    // U+0096.
    Conversion ucs2 = ConvertInPieces(Way::FromUtf8, Z_UCS2_BE_CONVERSION, utf8.output);
    EXPECT_EQ(ucs2.output, "\x20\x13");
}

TEST(EmptySource, ConvertsToNothing)
{
    char dst[4];
    int32 srcLen = 0;
    // Goes in as the room available and must come back as 0, the number of bytes written.
    int32 dstLen = sizeof(dst);
    int32 state = 0;
    EXPECT_EQ(convert_to_utf8(Z_SHIFT_JIS_CONVERSION, "", &srcLen, dst, &dstLen, &state), Z_OK);
    EXPECT_EQ(srcLen, 0);
    EXPECT_EQ(dstLen, 0);
}

}  // namespace
