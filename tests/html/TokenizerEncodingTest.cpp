#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "html/DocumentEncoding.h"
#include "html/JapaneseDetect.h"
#include "html/Tokenizer.h"
#include "tests/html/RecordingBuilder.h"

namespace {

struct DetectCase {
    std::string text;
    uint32 encoding;
};

const DetectCase kDetectCases[] = {
    {"plain ascii", 0},
    {"\x1b$B", Z_ISO_2022_JP_CONVERSION},
    {"\x1b(J", Z_ISO_2022_JP_CONVERSION},
    {"\x1b$", Z_ISO_2022_JP_CONVERSION},
    {"\x1b", 0},
    {"\x82\xa0", Z_SHIFT_JIS_CONVERSION},
    {"\x8f\xa1", Z_SHIFT_JIS_CONVERSION},
    {"\x8e\x40", Z_SHIFT_JIS_CONVERSION},
    {"\x8e\xa1", 0},
    {"\xf0\xa1", Z_EUC_JP_CONVERSION},
    {"\xe0\x40", Z_SHIFT_JIS_CONVERSION},
    {"\xe0\xfd", Z_EUC_JP_CONVERSION},
    {"\xe0\xc0", 0},
    {"\xa4\xa2", 0},
    {"\xa4\xf0", Z_EUC_JP_CONVERSION},
    // The first telling byte decides.
    {"\xa4\xa2\x82\xa0\xf0", Z_SHIFT_JIS_CONVERSION},
};

TEST(JapaneseDetect, TellsByTheFirstTellingByte)
{
    for (const DetectCase& c : kDetectCases)
        EXPECT_EQ(DetectJapaneseEncoding(c.text.data(), int32(c.text.size())), c.encoding) << c.text;
}

class TokenizerEncoding : public testing::Test {
protected:
    void Run(uint32 encoding, const std::string& input, const std::vector<size_t>& cuts = {})
    {
        mLog = std::make_shared<BuilderLog>();
        RecordingBuilder builder(mLog);
        Tokenizer tokenizer(&builder);
        tokenizer.SetEncoding(encoding);
        auto* bytes = reinterpret_cast<const uint8*>(input.data());
        size_t start = 0;
        for (size_t cut : cuts) {
            tokenizer.Write(bytes + start, int32(cut - start));
            start = cut;
        }
        tokenizer.Write(bytes + start, int32(input.size() - start));
        tokenizer.Finish();
    }

    // The texts handed on, each of them whole UTF-8 characters.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const std::string& entry : mLog->Entries()) {
            if (entry.front() == '"')
                texts.push_back(entry.substr(1, entry.size() - 2));
        }
        return texts;
    }

    static std::string Repeated(const std::string& text, int count)
    {
        std::string repeated;
        for (int i = 0; i < count; i++)
            repeated += text;
        return repeated;
    }

    std::shared_ptr<BuilderLog> mLog;
};

// A run longer than the text buffer is handed on in pieces; a character that a piece would
// cut in two goes whole into the next piece.
TEST_F(TokenizerEncoding, LongRunsAreCutBetweenCharacters)
{
    const struct {
        uint32 encoding;
        std::string character;
    } kCases[] = {
        {Z_SHIFT_JIS_CONVERSION, "\x82\xa0"},
        {Z_EUC_JP_CONVERSION, "\xa4\xa2"},
        {kEncodingUTF8, "\xe3\x81\x82"},
    };
    for (const auto& c : kCases) {
        Run(c.encoding, "x" + Repeated(c.character, 5000));
        std::vector<std::string> texts = Texts();
        ASSERT_EQ(texts.size(), 2u) << c.encoding;
        // Compared as truth values: a long text that differs is of no use in the report.
        EXPECT_TRUE(texts[0] == "x" + Repeated("あ", (Tokenizer::kTextBufferSize - 1) / int(c.character.size())))
            << c.encoding;
        EXPECT_TRUE(texts[0] + texts[1] == "x" + Repeated("あ", 5000)) << c.encoding;
    }
}

// JIS text stays in two-byte mode from one piece to the next, however the blocks were cut.
TEST_F(TokenizerEncoding, JisShiftStateCarriesOverPieces)
{
    std::string input = "\x1b$B" + Repeated("$\"", 5000) + "\x1b(B<b>";
    for (size_t cut : {size_t(1), size_t(2), size_t(3), size_t(8193), input.size() - 3}) {
        Run(Z_ISO_2022_JP_CONVERSION, input, {cut});
        std::vector<std::string> texts = Texts();
        ASSERT_FALSE(texts.empty());
        std::string all;
        for (const std::string& text : texts)
            all += text;
        EXPECT_TRUE(all == Repeated("あ", 5000)) << "cut at " << cut;
        EXPECT_EQ(mLog->Entries().back(), "<B>");
    }
}

// The first telling run decides once, for text and attributes alike.
TEST_F(TokenizerEncoding, DetectionHappensOnce)
{
    Run(kEncodingJapaneseDetect, "<img alt=\"\x82\xa0\">\xf0\x40");
    EXPECT_EQ(mLog->Joined(), "{encoding 256} {encoding 11} <IMG ALT=\"あ\"> \"\xee\x80\x80\"");
}

// An encoding the platform does not know is read as the default one rather than lost.
TEST_F(TokenizerEncoding, UnknownEncodingReadAsDefault)
{
    Run(999, "caf\xe9 &#150;");
    EXPECT_EQ(mLog->Joined(), R"({encoding 999} "café " "–")");
}

}  // namespace
