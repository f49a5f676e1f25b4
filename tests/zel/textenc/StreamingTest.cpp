#include <gtest/gtest.h>

#include "tests/zel/textenc/ConversionDriver.h"

namespace {

constexpr uint32 kJis = Z_ISO_2022_JP_CONVERSION;

struct StreamCase {
    const char* name;
    Way way;
    uint32 encoding;
    std::string input;
};

// Texts whose characters take several bytes on the side being read.
const StreamCase kStreams[] = {
    {"ShiftJisToUtf8", Way::ToUtf8, Z_SHIFT_JIS_CONVERSION, "a\x93\xFA\x96\x7B\xB1" "b\x82\xA0"},
    {"EucJpToUtf8", Way::ToUtf8, Z_EUC_JP_CONVERSION, "\xC6\xFC\x8E\xB1x\x8F\xB0\xA1\xA4\xA2"},
    {"Ucs2ToUtf8", Way::ToUtf8, Z_UCS2_BE_CONVERSION, std::string("\x30\x42\0z\x20\xAC", 6)},
    {"JisToUtf8", Way::ToUtf8, Z_ISO_2022_JP_CONVERSION,
        "A\x1B$BF|K\\\x1B(J\\~\x1B(I1\x1B$@$\"\x1B$(D0!\x1BKF|\x1BH!\x1B(Bz"},
    {"Utf8ToShiftJis", Way::FromUtf8, Z_SHIFT_JIS_CONVERSION, "x日本ｱ€y"},
    {"Utf8ToEucJp", Way::FromUtf8, Z_EUC_JP_CONVERSION, "日é😀ｱ"},
    {"Utf8ToWindows1252", Way::FromUtf8, Z_WINDOWS_1252_CONVERSION, "“é€”😀"},
    {"Utf8ToUcs2", Way::FromUtf8, Z_UCS2_BE_CONVERSION, "あ€😀z"},
    {"Utf8ToJis", Way::FromUtf8, Z_ISO_2022_JP_CONVERSION, "a日本¥b‾é本"},
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class Streaming : public testing::TestWithParam<StreamCase> {
protected:
    Conversion Convert(size_t pieceSize = 0, size_t dstSize = 4096) const
    {
        const StreamCase& c = GetParam();
        return ConvertInPieces(c.way, c.encoding, c.input, pieceSize, dstSize);
    }

    Conversion Whole() const { return Convert(); }

    bool WritesJis() const
    {
        return GetParam().way == Way::FromUtf8 && GetParam().encoding == kJis;
    }

    // Written JIS returns to ASCII wherever a call consumed its whole source, so pieces cut
    // between characters differ from one call in escapes only: compare what the bytes say.
    std::string Meaning(const std::string& output) const
    {
        return WritesJis() ? ConvertInPieces(Way::ToUtf8, kJis, output).output : output;
    }
};

TEST_P(Streaming, TwoPiecesSplitAnywhereGiveTheOneCallOutput)
{
    const StreamCase& c = GetParam();
    Conversion whole = Whole();
    ASSERT_EQ(whole.status, Z_OK);
    ASSERT_EQ(whole.unconsumed, "");
    for (size_t cut = 1; cut < c.input.size(); cut++) {
        // The first call sees only the first piece; its unconsumed tail leads the second.
        Conversion first = ConvertInPieces(c.way, c.encoding, c.input.substr(0, cut));
        std::string rest = first.unconsumed + c.input.substr(cut);
        char dst[256];
        int32 srcLen = int32(rest.size());
        int32 dstLen = sizeof(dst);
        int32 state = first.state;
        ASSERT_EQ(ConvertCall(c.way, c.encoding, rest.data(), &srcLen, dst, &dstLen, &state, 26), Z_OK);
        EXPECT_EQ(srcLen, int32(rest.size())) << "cut at " << cut;
        std::string joined = first.output + std::string(dst, size_t(dstLen));
        EXPECT_EQ(Meaning(joined), Meaning(whole.output)) << "cut at " << cut;
        // A cut inside a character leaves the shift state as it was: not one byte differs.
        if (!first.unconsumed.empty() || !WritesJis()) {
            EXPECT_EQ(joined, whole.output) << "cut at " << cut;
        }
    }
}

TEST_P(Streaming, SourceInSmallPiecesGivesTheOneCallText)
{
    Conversion whole = Whole();
    for (size_t piece = 1; piece <= 3; piece++) {
        Conversion pieces = Convert(piece);
        ASSERT_EQ(pieces.status, Z_OK);
        EXPECT_EQ(pieces.unconsumed, "");
        EXPECT_EQ(Meaning(pieces.output), Meaning(whole.output)) << "pieces of " << piece;
    }
}

TEST_P(Streaming, SmallDestinationsGiveTheOneCallBytes)
{
    Conversion whole = Whole();
    // The largest single step: an escape, a two-byte character and room to return to ASCII.
    for (size_t dstSize = 8; dstSize < whole.output.size() + 2; dstSize++) {
        Conversion small = Convert(0, dstSize);
        ASSERT_EQ(small.status, Z_OK);
        EXPECT_EQ(small.output, whole.output) << "destination of " << dstSize;
        EXPECT_EQ(small.unconsumed, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, Streaming, testing::ValuesIn(kStreams),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST(Jis, EveryByteOnItsOwnGivesTheOneCallOutput)
{
    std::string jis = "\x1B$BF|K\\$\"\x1B(B and \x1B(I1\x1B(B.";
    Conversion whole = ConvertInPieces(Way::ToUtf8, Z_ISO_2022_JP_CONVERSION, jis);
    EXPECT_EQ(whole.output, "日本あ and ｱ.");
    Conversion bytes = ConvertInPieces(Way::ToUtf8, Z_ISO_2022_JP_CONVERSION, jis, 1);
    EXPECT_EQ(bytes.output, whole.output);
}

TEST(Jis, StateCarriesTheShiftAcrossCalls)
{
    int32 state = 0;
    char dst[16];
    int32 srcLen = 4;
    int32 dstLen = sizeof(dst);
    ASSERT_EQ(convert_to_utf8(kJis, "\x1B$BF", &srcLen, dst, &dstLen, &state), Z_OK);
    EXPECT_EQ(srcLen, 3);  // the escape; the cut-off character waits
    EXPECT_EQ(dstLen, 0);
    EXPECT_NE(state, 0);
    srcLen = 4;
    dstLen = sizeof(dst);
    ASSERT_EQ(convert_to_utf8(kJis, "F|K\\", &srcLen, dst, &dstLen, &state), Z_OK);
    EXPECT_EQ(std::string(dst, size_t(dstLen)), "日本");
    // A fresh state reads the same bytes as ASCII.
    state = 0;
    srcLen = 4;
    dstLen = sizeof(dst);
    ASSERT_EQ(convert_to_utf8(kJis, "F|K\\", &srcLen, dst, &dstLen, &state), Z_OK);
    EXPECT_EQ(std::string(dst, size_t(dstLen)), "F|K\\");
}

TEST(Jis, WrittenTextReturnsToAsciiAndContinuesAcrossFullDestinations)
{
    Conversion whole = ConvertInPieces(Way::FromUtf8, Z_ISO_2022_JP_CONVERSION, "日本");
    EXPECT_EQ(whole.output, "\x1B$BF|K\\\x1B(B");
    EXPECT_EQ(whole.state, 0);

    // Room for the escape, one character and the return: the second character waits, and
    // the second call goes on in two-byte mode without a new escape.
    int32 state = 0;
    char dst[16];
    int32 srcLen = 6;
    int32 dstLen = 8;
    ASSERT_EQ(convert_from_utf8(kJis, "日本", &srcLen, dst, &dstLen, &state), Z_OK);
    EXPECT_EQ(srcLen, 3);
    EXPECT_EQ(std::string(dst, size_t(dstLen)), "\x1B$BF|");
    srcLen = 3;
    dstLen = sizeof(dst);
    ASSERT_EQ(convert_from_utf8(kJis, "本", &srcLen, dst, &dstLen, &state), Z_OK);
    EXPECT_EQ(std::string(dst, size_t(dstLen)), "K\\\x1B(B");
}

TEST(Jis, UnknownEscapeAndEightBitBytesBecomeSubstitutes)
{
    Conversion result = ConvertInPieces(Way::ToUtf8, Z_ISO_2022_JP_CONVERSION, "a\x1B%Gb\xA4\xA2");
    EXPECT_EQ(result.output, "a\x1A%Gb\x1A\x1A");
    // A second byte outside the two-byte range spoils only the first.
    result = ConvertInPieces(Way::ToUtf8, Z_ISO_2022_JP_CONVERSION, "\x1B$BF\n$\"");
    EXPECT_EQ(result.output, "\x1A\nあ");
    // Unassigned code points in the two-byte set.
    result = ConvertInPieces(Way::ToUtf8, Z_ISO_2022_JP_CONVERSION, "\x1B$B\x7E\x7E\x1B(B!");
    EXPECT_EQ(result.output, "\x1A!");
}

TEST(Jis, IncompleteEscapeWaitsForMoreSource)
{
    for (const char* tail : {"\x1B", "\x1B$", "\x1B$("}) {
        std::string src = std::string("ab") + tail;
        char dst[16];
        int32 srcLen = int32(src.size());
        int32 dstLen = sizeof(dst);
        int32 state = 0;
        ASSERT_EQ(convert_to_utf8(kJis, src.data(), &srcLen, dst, &dstLen, &state), Z_OK);
        EXPECT_EQ(srcLen, 2) << src;
        EXPECT_EQ(std::string(dst, size_t(dstLen)), "ab");
    }
}

}  // namespace
