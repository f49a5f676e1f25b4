// Finding text in a page's text pool: case, where a search starts, the one wrap to the top,
// and matches that must lie wholly within the pool.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/TextFinder.h"

namespace {

struct FindRow {
    const char* name;
    std::string pool;
    int32 poolLength;  // -1: the whole pool
    const char* text;
    int32 from;
    TextMatch expected;
};

TEST(TextFinderTest, FindsTheFirstWholeMatchFromAPlaceIgnoringCase)
{
    const FindRow rows[] = {
        {"case ignored both ways", "Hello World", -1, "wORLD", 0, {6, 5}},
        {"first of several", "abc ABC abc", -1, "abc", 0, {0, 3}},
        {"after the start", "abc ABC abc", -1, "abc", 1, {4, 3}},
        {"from the last", "abc ABC abc", -1, "abc", 5, {8, 3}},
        {"a start inside a match skips it", "aaaa", -1, "aa", 3, {}},
        {"overlapping tries", "aab", -1, "ab", 0, {1, 2}},
        {"nowhere", "Hello World", -1, "xyz", 0, {}},
        {"only a prefix at the end", "xxab", -1, "abc", 0, {}},
        {"never past the pool's length", "Hello World", 8, "World", 0, {}},
        {"text longer than the pool", "ab", -1, "abcdef", 0, {}},
        {"empty text", "Hello", -1, "", 0, {}},
        {"empty pool", "", -1, "a", 0, {}},
        {"start past the end", "Hello", -1, "H", 5, {}},
        {"negative start", "Hello", -1, "H", -1, {}},
        {"Latin-1 letters", "Kein \xC3\x84rger", -1, "\xC3\xA4RGER", 0, {5, 6}},
        {"Cyrillic letters", "\xD0\x9F\xD1\x80\xD0\xB8", -1, "\xD0\xBF\xD0\xA0\xD0\x98", 0, {0, 6}},
        {"Latin Extended-A pairs", "\xC5\x81\xC3\xB3" "d\xC5\xBA", -1, "\xC5\x82\xC3\x93" "D\xC5\xB9", 0, {0, 7}},
        {"a multiplication sign is no letter", "\xC3\x97", -1, "\xC3\xB7", 0, {}},
        {"spaces and punctuation as they are", "a, b", -1, "A, B", 0, {0, 4}},
    };
    for (const FindRow& row : rows) {
        int32 length = row.poolLength < 0 ? int32(row.pool.size()) : row.poolLength;
        EXPECT_EQ(row.expected, TextFinder::FindFrom(row.pool.c_str(), length, row.text, row.from)) << row.name;
    }
    EXPECT_FALSE(TextFinder::FindFrom(nullptr, 4, "a", 0).Found());
    EXPECT_FALSE(TextFinder::FindFrom("abcd", 4, nullptr, 0).Found());
}

// Each step searches from the match the step before found, as Find Again does.
TEST(TextFinderTest, EachSearchFindsTheNextAndWrapsOnceToTheTop)
{
    const std::string pool = "one Two three two four TWO";
    const int32 length = int32(pool.size());
    struct Step {
        TextMatch expected;
        bool wrapped;
    };
    const Step steps[] = {{{4, 3}, false}, {{14, 3}, false}, {{23, 3}, false}, {{4, 3}, true}, {{14, 3}, false}};
    TextMatch current;
    for (const Step& step : steps) {
        TextFinder::Result result = TextFinder::Search(pool.c_str(), length, "two", current);
        EXPECT_EQ(step.expected, result.match) << "after " << current.start;
        EXPECT_EQ(step.wrapped, result.wrapped) << "after " << current.start;
        current = result.match;
    }
    // The only occurrence found again by wrapping; text that is nowhere is not found either
    // way, after a match or without one.
    TextFinder::Result again = TextFinder::Search(pool.c_str(), length, "four", {18, 4});
    EXPECT_EQ((TextMatch{18, 4}), again.match);
    EXPECT_TRUE(again.wrapped);
    EXPECT_FALSE(TextFinder::Search(pool.c_str(), length, "five", {4, 3}).match.Found());
    EXPECT_FALSE(TextFinder::Search(pool.c_str(), length, "five", {}).match.Found());
}

}  // namespace
