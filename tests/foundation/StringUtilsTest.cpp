/*
 * Checks SetStr, which swaps one heap-allocated string for a copy of another, and the two
 * functions that crop white space from one end of a ZString in place. SetStr takes over the old
 * pointer and returns the one to use from then on, so the tests chain each result into the next
 * call and free the last one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "foundation/StringUtils.h"

namespace {

TEST(SetStrTest, ReplacesTheOldCopyWithANewOne)
{
    char* text = SetStr(nullptr, "first");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "first");
    char* replaced = SetStr(text, "second");
    EXPECT_STREQ(replaced, "second");
    // Empty text still yields an allocated string, unlike null text, so the caller has something
    // to free.
    char* empty = SetStr(replaced, "");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    free(empty);
}

TEST(SetStrTest, NullTextFreesTheOldCopyAndGivesNull)
{
    // The inner copy is released by the outer call, which returns null, so nothing is left to
    // free.
    EXPECT_EQ(SetStr(SetStr(nullptr, "old"), nullptr), nullptr);
    EXPECT_EQ(SetStr(nullptr, nullptr), nullptr);
}

TEST(SetStrTest, TextInsideTheOldCopyIsCopiedBeforeItIsFreed)
{
    char* text = SetStr(nullptr, "Location: here");
    // "Location: " is 10 characters long, so the new text points at "here" inside the block being
    // replaced. Freeing that block before copying would read released memory.
    text = SetStr(text, text + 10);
    EXPECT_STREQ(text, "here");
    text = SetStr(text, text);
    EXPECT_STREQ(text, "here");
    free(text);
}

struct CropCase {
    const char* input;
    const char* trailing;  // after CropTrailingSpace
    const char* leading;   // after CropLeadingSpace
};

TEST(CropSpaceTest, RemovesTheSixWhiteSpaceCharactersAtOneEnd)
{
    // The strings are split after \x1f because a hex escape takes as many hex digits as follow,
    // and the "a" would become part of it. 0x1F is a control character but not one of the six that
    // are cropped.
    const CropCase cases[] = {
        {"", "", ""},
        {"abc", "abc", "abc"},
        {" \t\n\v\f\r", "", ""},
        {" a b ", " a b", "a b "},
        {"\r\nline\r\n", "\r\nline", "line\r\n"},
        {"\tx\t", "\tx", "x\t"},
        {"a\xa0", "a\xa0", "a\xa0"},  // a non-ASCII byte is no white space
        {"\x1f" "a", "\x1f" "a", "\x1f" "a"},
        {"  caf\xc3\xa9  ", "  caf\xc3\xa9", "caf\xc3\xa9  "},
    };
    for (const CropCase& c : cases) {
        // Cropping changes the string in place, so each end gets its own fresh copy of the input.
        ZString trailing(c.input);
        CropTrailingSpace(trailing);
        EXPECT_STREQ(trailing.String(), c.trailing) << '"' << c.input << '"';
        // The length is checked besides the text, since a stale length would not show up in a C
        // string comparison.
        EXPECT_EQ(trailing.Length(), int32(strlen(c.trailing)));
        ZString leading(c.input);
        CropLeadingSpace(leading);
        EXPECT_STREQ(leading.String(), c.leading) << '"' << c.input << '"';
        EXPECT_EQ(leading.Length(), int32(strlen(c.leading)));
    }
}

TEST(CropSpaceTest, AnAllZeroStringStaysEmpty)
{
    // A default-constructed string has no text at all, and cropping must cope with that as well as
    // with "".
    ZString string;
    CropTrailingSpace(string);
    CropLeadingSpace(string);
    EXPECT_TRUE(string.IsEmpty());
}

}  // namespace
