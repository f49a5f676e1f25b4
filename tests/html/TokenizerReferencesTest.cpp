/*
 * Checks how the characters after an ampersand are turned into a character. The table tests the
 * lookup of a whole text, and the other tests feed a collector byte by byte until it reports an
 * outcome, or finish it when the text runs out. An outcome either delivers a character or says how
 * many collected bytes go back to being plain text.
 */
#include "html/CharacterReferences.h"

#include <string>

#include <gtest/gtest.h>

#include "html/DocumentEncoding.h"
#include "html/ReferenceCollector.h"

namespace {

struct LookupCase {
    const char* text;
    uint32 encoding;
    // Zero together with fail means that no longer text can match either. A text such as "#6"
    // gives zero without fail, as more digits may follow.
    uint32 code;
    bool fail;
};

// Incomplete texts (code 0, no failure) are what keeps the tokenizer collecting.
const LookupCase kLookups[] = {
    {"amp", kEncodingDefault, 38, false},
    {"am", kEncodingDefault, 0, false},
    {"ampx", kEncodingDefault, 0, true},
    {"AElig", kEncodingDefault, 198, false},
    {"aelig", kEncodingDefault, 230, false},
    {"lArr", kEncodingDefault, 8656, false},
    {"zwnj", kEncodingDefault, 8204, false},
    {"zz", kEncodingDefault, 0, true},
    {"", kEncodingDefault, 0, true},
    {"1a", kEncodingDefault, 0, true},
    {"abcdefghijk", kEncodingDefault, 0, true},
    {"#", kEncodingDefault, 0, false},
    {"#6", kEncodingDefault, 0, false},
    {"#65", kEncodingDefault, 65, false},
    {"#6a", kEncodingDefault, 0, true},
    {"#150", kEncodingDefault, 0x2013, false},
    {"#150", Z_ISO_8859_1_CONVERSION, 150, false},
    {"#150", Z_SHIFT_JIS_CONVERSION, 150, false},
    {"#233", Z_ISO_8859_1_CONVERSION, 233, false},
    {"#129", kEncodingDefault, 129, false},
    {"#8212", kEncodingDefault, 8212, false},
    {"#x2014", kEncodingDefault, 8212, false},
    {"#X2014", kEncodingDefault, 8212, false},
    {"#x", kEncodingDefault, 0, false},
    {"#xg", kEncodingDefault, 0, true},
    {"#1114111", kEncodingDefault, 0x10FFFF, false},
    {"#1114112", kEncodingDefault, 0, true},
    {"#0000000000000065", kEncodingDefault, 0, false},
};

TEST(CharacterReferences, LookUpNamesAndNumbers)
{
    for (const LookupCase& c : kLookups) {
        ReferenceLookup lookup = AmpersandCharacter(c.text, c.encoding);
        EXPECT_EQ(lookup.code, c.code) << c.text << " in " << c.encoding;
        EXPECT_EQ(lookup.fail, c.fail) << c.text << " in " << c.encoding;
    }
}

// Collects text byte by byte, as the tokenizer does; returns what the collector made of it.
struct Collected {
    ReferenceCollector::Outcome outcome;
    // Counts the byte that ended the collecting, even if that byte is not part of the reference.
    int32 bytesTaken;
};

Collected Collect(const std::string& text, InDoubleQuotes quotes = InDoubleQuotes::No)
{
    ReferenceCollector collector;
    // Begin comes before the first Take, and the ampersand itself is not passed in. Finish is
    // called only if no byte ended the reference.
    collector.Begin();
    for (size_t i = 0; i < text.size(); i++) {
        ReferenceCollector::Outcome outcome = collector.Take(text[i], kEncodingDefault, quotes);
        if (outcome.kind != ReferenceCollector::Kind::Collecting)
            return {outcome, int32(i + 1)};
    }
    return {collector.Finish(kEncodingDefault, quotes), int32(text.size())};
}

TEST(ReferenceCollector, EndsAtSemicolonAndTakesIt)
{
    Collected collected = Collect("amp;");
    EXPECT_EQ(collected.outcome.kind, ReferenceCollector::Kind::Character);
    EXPECT_EQ(collected.outcome.code, 38u);
    EXPECT_FALSE(collected.outcome.goOn);
    EXPECT_TRUE(collected.outcome.semicolonFollows);
}

TEST(ReferenceCollector, FallsBackToTheNameWithoutTheLastByte)
{
    // "not" is already complete, but collecting goes on because a longer name such as "notin" may
    // follow. The 'x' rules that out, so "not" is delivered and goOn asks for the 'x' to be read
    // as ordinary input.
    Collected collected = Collect("notx");
    EXPECT_EQ(collected.outcome.kind, ReferenceCollector::Kind::Character);
    EXPECT_EQ(collected.outcome.code, 172u);
    EXPECT_TRUE(collected.outcome.goOn);
}

TEST(ReferenceCollector, InDoubleQuotesGivesBackWhatIsNotEnded)
{
    Collected collected = Collect("notx", InDoubleQuotes::Yes);
    EXPECT_EQ(collected.outcome.kind, ReferenceCollector::Kind::GiveBack);
    // The three bytes are "not"; the 'x' is not among them, as goOn has it read again.
    EXPECT_EQ(collected.outcome.giveBack, 3);
    EXPECT_TRUE(collected.outcome.goOn);
}

TEST(ReferenceCollector, QuotInDoubleQuotesIsGivenBackWithItsSemicolon)
{
    Collected collected = Collect("quot;", InDoubleQuotes::Yes);
    EXPECT_EQ(collected.outcome.kind, ReferenceCollector::Kind::GiveBack);
    // Gives back the four letters of "quot" and lets the semicolon go on as text, so the value
    // keeps the reference as it was written.
    EXPECT_EQ(collected.outcome.giveBack, 4);
    EXPECT_TRUE(collected.outcome.goOn);
}

TEST(ReferenceCollector, StopsAfterElevenCharacters)
{
    // The first eleven characters are '#' and ten zeros, so no character has been found when the
    // limit is reached.
    Collected collected = Collect("#00000000001234");
    EXPECT_EQ(collected.outcome.kind, ReferenceCollector::Kind::GiveBack);
    EXPECT_EQ(collected.bytesTaken, ReferenceCollector::kMaxCollected);
    EXPECT_EQ(collected.outcome.giveBack, ReferenceCollector::kMaxCollected - 1);
}

TEST(ReferenceCollector, NumericCutShortFreesAFollowingSemicolon)
{
    Collected letter = Collect("#65x");
    EXPECT_EQ(letter.outcome.code, 65u);
    EXPECT_FALSE(letter.outcome.semicolonFollows);
    // 0x110000 lies just beyond the last code point, 0x10FFFF, so the final zero fails and the
    // shorter 0x11000 is delivered. Unlike after "#65x", a semicolon that comes next still belongs
    // to the reference.
    Collected digit = Collect("#x110000");
    EXPECT_EQ(digit.outcome.code, 0x11000u);
    EXPECT_TRUE(digit.outcome.semicolonFollows);
}

TEST(ReferenceCollector, FinishDeliversACompleteNameAndGivesBackTheRest)
{
    Collected complete = Collect("lt");
    EXPECT_EQ(complete.outcome.kind, ReferenceCollector::Kind::Character);
    EXPECT_EQ(complete.outcome.code, 60u);
    Collected partial = Collect("am");
    EXPECT_EQ(partial.outcome.kind, ReferenceCollector::Kind::GiveBack);
    EXPECT_EQ(partial.outcome.giveBack, 2);
    // The input has ended, so there is no last byte left to read again.
    EXPECT_FALSE(partial.outcome.goOn);
}

}  // namespace
