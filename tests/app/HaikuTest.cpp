/*
 * Checks the error texts a failed load can show: one plain sentence per error, followed by its
 * haiku. A table pairs each error with its getter and expected counts, and the tests walk it. The
 * fixture installs two hooks, one answering whether haiku are wanted and one supplying random
 * bits, both backed by variables the tests can change. The getters are then compared with the
 * lists from GetErrorTexts, while ChooseErrorText is given its draw directly and needs no hook.
 */
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Haiku.h"
#include "app/Strings.h"
#include "tests/app/PrintfConversions.h"

namespace {

struct ErrorCase {
    NetErrorText error;
    const char* (*get)();
    const char* plain;
    // Leaves out the plain text, so GetErrorTexts must return one more than this. The numbers are
    // written by hand: adding or removing a haiku fails the test until its row is updated.
    size_t haikuCount;
};

const ErrorCase kErrors[] = {
    {NetErrorText::UnknownHost, GetErrorUnknownHost, kNetErrorUnknownHost, 19},
    {NetErrorText::Refused, GetErrorRefused, kNetErrorRefused, 11},
    {NetErrorText::FileNotFound, GetErrorFileNotFound, kNetErrorFileNotFound, 2},
    {NetErrorText::Generic, GetErrorGeneric, kNetErrorGeneric, 4},
    {NetErrorText::Timeout, GetErrorTimeout, kNetErrorTimeout, 1},
    {NetErrorText::Unauthorized, GetErrorUnauthorized, kNetErrorUnauthorized, 1},
};

// Both variables sit at namespace scope because the hooks below are free functions without a
// context argument.
std::mt19937 sGenerator;
bool sHaikuPreference = true;

uint32 SeededBits()
{
    // std::mt19937 yields 32-bit values in a type that may be wider, hence the cast; no bits are
    // lost.
    return uint32(sGenerator());
}

bool HaikuPreference()
{
    return sHaikuPreference;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    // A final newline produces no extra empty line here, so a caller that cares about one has to
    // check for it separately.
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line, '\n'))
        lines.push_back(line);
    return lines;
}

class HaikuTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Reseeding before each test makes its draws independent of which tests ran earlier.
        sGenerator.seed(20240611);
        sHaikuPreference = true;
        SetHaikuPreferenceReader(HaikuPreference);
        SetRandomBitsSource(SeededBits);
    }
    void TearDown() override
    {
        SetHaikuPreferenceReader(nullptr);
        SetRandomBitsSource(nullptr);
    }
};

TEST_F(HaikuTest, EveryErrorHasItsPlainTextThenItsHaiku)
{
    for (const ErrorCase& c : kErrors) {
        const auto texts = GetErrorTexts(c.error);
        ASSERT_EQ(texts.size(), 1 + c.haikuCount) << c.plain;
        EXPECT_EQ(texts[0], c.plain);
    }
}

TEST_F(HaikuTest, EveryHaikuIsTheAddressABlankLineAndThreeLines)
{
    // Declared outside the loop and holding strings, so a haiku repeated under another error is
    // caught too, by content rather than by address.
    std::set<std::string> seen;
    for (const ErrorCase& c : kErrors) {
        const auto texts = GetErrorTexts(c.error);
        for (size_t i = 1; i < texts.size(); ++i) {
            const std::string haiku = texts[i];
            SCOPED_TRACE(haiku);
            EXPECT_TRUE(seen.insert(haiku).second) << "repeated";
            // The texts serve as printf formats with the address as the sole argument; a second
            // conversion would read an argument that isn't there.
            EXPECT_EQ(ParsePrintfConversions(haiku), std::vector<std::string>{"%s"});
            EXPECT_NE(haiku.back(), '\n');
            const std::vector<std::string> lines = SplitLines(haiku);
            // Fatal, because the checks below index up to lines[4].
            ASSERT_EQ(lines.size(), 5u);
            EXPECT_EQ(lines[0], "%s");
            EXPECT_EQ(lines[1], "");
            for (size_t line = 2; line < 5; ++line) {
                EXPECT_FALSE(lines[line].empty());
                EXPECT_NE(lines[line].front(), ' ');
                EXPECT_NE(lines[line].back(), ' ');
            }
        }
    }
}

TEST_F(HaikuTest, PreferenceOffGivesThePlainTextEveryTime)
{
    sHaikuPreference = false;
    for (const ErrorCase& c : kErrors) {
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(c.get(), c.plain);
    }
}

TEST_F(HaikuTest, EachHaikuOwnsItsShareOfTheDraws)
{
    // Draw r picks haiku trunc(N * r / 2^31): haiku i owns the draws from ceil(i * 2^31 / N)
    // to ceil((i + 1) * 2^31 / N) - 1. The top bit of a draw does not count.
    const uint64 range = uint64(1) << 31;
    for (const ErrorCase& c : kErrors) {
        const auto texts = GetErrorTexts(c.error);
        const uint64 n = c.haikuCount;
        for (uint64 i = 0; i < n; ++i) {
            // Adding n - 1 before dividing rounds up. With 11 haiku, number 0 ends at draw
            // 195225786 and number 1 starts at 195225787. The products need 64 bits, since i *
            // range passes 32 bits from i = 2.
            const uint32 first = uint32((i * range + n - 1) / n);
            const uint32 last = uint32(((i + 1) * range + n - 1) / n - 1);
            SCOPED_TRACE(texts[1 + i]);
            EXPECT_EQ(ChooseErrorText(c.error, ErrorVoice::Haiku, first), texts[1 + i]);
            EXPECT_EQ(ChooseErrorText(c.error, ErrorVoice::Haiku, last), texts[1 + i]);
            EXPECT_EQ(ChooseErrorText(c.error, ErrorVoice::Haiku, last | 0x80000000u), texts[1 + i]);
        }
        // Without its top bit this draw is 0x7FFFFFFF, the highest one, which belongs to the last
        // haiku.
        EXPECT_EQ(ChooseErrorText(c.error, ErrorVoice::Haiku, 0xFFFFFFFFu), texts[n]);
        EXPECT_EQ(ChooseErrorText(c.error, ErrorVoice::Plain, 0xFFFFFFFFu), texts[0]);
    }
}

TEST_F(HaikuTest, SeededGeneratorChoosesReproduciblyAndReachesEveryHaiku)
{
    const auto texts = GetErrorTexts(NetErrorText::UnknownHost);
    const std::set<const char*> haiku(texts.begin() + 1, texts.end());
    std::vector<const char*> firstRun;
    std::set<const char*> reached;
    for (int i = 0; i < 2000; ++i) {
        const char* text = GetErrorUnknownHost();
        ASSERT_EQ(haiku.count(text), 1u);
        reached.insert(text);
        if (i < 100)
            firstRun.push_back(text);
    }
    EXPECT_EQ(reached.size(), haiku.size());

    // Same seed as SetUp, so the generator replays the draws from the start of the loop above and
    // the first 100 choices must repeat.
    sGenerator.seed(20240611);
    for (const char* expected : firstRun)
        EXPECT_EQ(GetErrorUnknownHost(), expected);
}

TEST_F(HaikuTest, SingleHaikuErrorsNeverVaryAndTheOthersDo)
{
    for (const ErrorCase& c : kErrors) {
        std::set<const char*> chosen;
        for (int i = 0; i < 200; ++i)
            chosen.insert(c.get());
        if (c.haikuCount == 1)
            EXPECT_EQ(chosen, std::set<const char*>{GetErrorTexts(c.error)[1]}) << c.plain;
        else
            EXPECT_GT(chosen.size(), 1u) << c.plain;
    }
}

TEST_F(HaikuTest, WithoutHooksTheDefaultPreferenceAndTheCLibraryDecide)
{
    // Undoes the hooks SetUp installed. Only membership is checked below, as the sequence rand()
    // gives for a seed differs between C libraries.
    SetHaikuPreferenceReader(nullptr);
    SetRandomBitsSource(nullptr);
    std::srand(7);
    const auto texts = GetErrorTexts(NetErrorText::Refused);
    const std::set<const char*> haiku(texts.begin() + 1, texts.end());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(haiku.count(GetErrorRefused()), 1u);
}

TEST_F(HaikuTest, ChosenTextFillsWithTheAddress)
{
    char buffer[512];
    snprintf(buffer, sizeof buffer, GetErrorFileNotFound(), "/missing.html");
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(std::string(buffer).rfind("/missing.html\n\n", 0), 0u) << buffer;
    // Changed between two calls of one getter, so the preference must be read on every call.
    sHaikuPreference = false;
    snprintf(buffer, sizeof buffer, GetErrorFileNotFound(), "/missing.html");
    EXPECT_STREQ(buffer, "The file /missing.html was not found.");
}

}  // namespace
